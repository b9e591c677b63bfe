/*
 * Builds, multiplies, compares and inverts 4x4 matrices, carries vectors through them and
 * interpolates along cubic curves. The builders start from a zero or identity matrix and fill in
 * the few cells they need; MatrixMultiply then chains them, so a caller lists the steps from left
 * to right in the order they happen. The transform functions read the finished matrix column by
 * column, and only the point versions add row 3. Nothing is kept between calls.
 */
#include "platform/Math2D.h"

#include <cmath>
#include <utility>

namespace plat {

Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }

// Compares exactly, with no tolerance: a matrix that has picked up rounding, such as a rotation by
// a full turn, need not equal the identity. 0 and -0 match, while a NaN cell makes a matrix
// unequal even to itself.
bool operator==(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

Matrix MatrixIdentity() {
    Matrix out;
    for (int i = 0; i < 4; ++i) out.m[i][i] = 1.0f;
    return out;
}

bool MatrixIsIdentity(const Matrix& m) { return m == MatrixIdentity(); }

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    // The product is built in a separate matrix, so the result may be assigned to one of the
    // operands, as MatrixAffineTransformation2D does.
    Matrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
        }
    }
    return out;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix out = MatrixIdentity();
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    out.m[3][3] = 1.0f;
    return out;
}

// A quarter turn makes row 0 about (0, 1) and row 1 about (-1, 0), so the point (1, 0) goes to (0,
// 1).
Matrix MatrixRotationZ(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix out = MatrixIdentity();
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    return out;
}

Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix out = MatrixIdentity();
    // Each pair of bounds must differ, or these divide by zero. They may run backwards: bottom 600
    // and top 0 give a scale of -1/300 and an offset of 1, so y = 0 lands on 1 and y = 600 on -1.
    out.m[0][0] = 2.0f / (right - left);
    out.m[1][1] = 2.0f / (top - bottom);
    out.m[2][2] = 1.0f / (zFar - zNear);
    out.m[3][0] = (left + right) / (left - right);
    out.m[3][1] = (top + bottom) / (bottom - top);
    out.m[3][2] = zNear / (zNear - zFar);
    return out;
}

Matrix MatrixAffineTransformation2D(float scaling, const Vector2* rotationCentre, float angle,
                                    const Vector2* translation) {
    Matrix out = MatrixScaling(scaling, scaling, 1.0f);
    if (rotationCentre) {
        // Moves the centre to the origin, turns, and moves it back. The scale has already been
        // applied, so the centre is in scaled coordinates: with scaling 2 and centre (10, 0), it
        // is the input point (5, 0) that stays at (10, 0) for every angle.
        out = out * MatrixTranslation(-rotationCentre->x, -rotationCentre->y, 0.0f) * MatrixRotationZ(angle) *
              MatrixTranslation(rotationCentre->x, rotationCentre->y, 0.0f);
    } else {
        out = out * MatrixRotationZ(angle);
    }
    if (translation) out = out * MatrixTranslation(translation->x, translation->y, 0.0f);
    return out;
}

// Row steps that turn the left half of a into the identity turn the right half into the inverse.
// The input is copied first and out is written last, so both may be the same matrix.
bool MatrixInverse(const Matrix& m, Matrix& out) {
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry left in the column limits rounding and copes with a zero on the
        // diagonal, as in a quarter turn.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The limit is absolute, not relative to the matrix's size: a scale of 1e-13 on one axis
        // counts as singular.
        if (std::fabs(a[pivot][col]) < 1e-12) {
            out = MatrixIdentity();
            return false;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Copied because the loop below clears a[r][col] while the factor is still needed.
            const double f = a[r][col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = static_cast<float>(a[r][c + 4]);
    return true;
}

Vector4 Vec3Transform(const Vector3& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m) {
    const Vector4 t = Vec3Transform(v, m);
    // No finite point exists for w = 0, so the undivided values are returned. Translations,
    // scalings and rotations leave w at 1.
    if (t.w == 0.0f) return {t.x, t.y, t.z};
    return {t.x / t.w, t.y / t.w, t.z / t.w};
}

Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Treats the point as having z = 0, so row 2 plays no part.
Vector2 Vec2TransformCoord(const Vector2& v, const Matrix& m) {
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + m.m[3][1];
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + m.m[3][3];
    if (w == 0.0f) return {x, y};
    return {x / w, y / w};
}

Vector2 Vec2TransformNormal(const Vector2& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0], v.x * m.m[0][1] + v.y * m.m[1][1]};
}

float Vec2Length(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Vec3Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector2 Vec2Normalize(const Vector2& v) {
    const float len = Vec2Length(v);
    // Without this test the division would give NaN.
    if (len == 0.0f) return {0.0f, 0.0f};
    return {v.x / len, v.y / len};
}

Vector3 Vec3Normalize(const Vector3& v) {
    const float len = Vec3Length(v);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

namespace {
struct HermiteWeights {
    float p1, t1, p2, t2;
};
// Weights of the two end points and their tangents. At s = 0.5 they are 0.5, 0.125, 0.5 and
// -0.125; the point weights add up to 1. s is not clamped, so values outside 0 to 1 run on past
// the ends.
HermiteWeights Hermite(float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return {2.0f * s3 - 3.0f * s2 + 1.0f, s3 - 2.0f * s2 + s, -2.0f * s3 + 3.0f * s2, s3 - s2};
}
} // namespace

Vector2 Vec2Hermite(const Vector2& p1, const Vector2& t1, const Vector2& p2, const Vector2& t2, float s) {
    const HermiteWeights h = Hermite(s);
    return {h.p1 * p1.x + h.t1 * t1.x + h.p2 * p2.x + h.t2 * t2.x,
            h.p1 * p1.y + h.t1 * t1.y + h.p2 * p2.y + h.t2 * t2.y};
}

Vector3 Vec3Hermite(const Vector3& p1, const Vector3& t1, const Vector3& p2, const Vector3& t2, float s) {
    const HermiteWeights h = Hermite(s);
    return {h.p1 * p1.x + h.t1 * t1.x + h.p2 * p2.x + h.t2 * t2.x,
            h.p1 * p1.y + h.t1 * t1.y + h.p2 * p2.y + h.t2 * t2.y,
            h.p1 * p1.z + h.t1 * t1.z + h.p2 * p2.z + h.t2 * t2.z};
}

} // namespace plat
