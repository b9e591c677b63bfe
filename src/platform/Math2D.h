#pragma once
// Small vector and matrix maths for the 2-D renderer. Matrices are 4x4,
// row-major, used with row vectors (v' = v * M), so a product A * B applies A
// first. Projections are left-handed: depth runs from 0 at the near plane to 1
// at the far plane.

#include <cstdint>

namespace plat {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct Matrix {
    // m[row][column]; the translation sits in row 3.
    float m[4][4] = {};

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
};

Matrix operator*(const Matrix& a, const Matrix& b);
bool operator==(const Matrix& a, const Matrix& b);

Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotation about the z axis by angle radians; with y growing downward on the
// screen a positive angle turns clockwise.
Matrix MatrixRotationZ(float angle);
// Left-handed off-centre orthographic projection: x in [left, right] maps to
// [-1, 1], y in [bottom, top] to [-1, 1], z in [zNear, zFar] to [0, 1].
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
// Uniform scale about the origin, then a rotation by angle about
// rotationCentre (null: the origin), then a translation (null: none).
Matrix MatrixAffineTransformation2D(float scaling, const Vector2* rotationCentre, float angle,
                                    const Vector2* translation);
// The general inverse; false (and the identity) when the matrix is singular.
bool MatrixInverse(const Matrix& m, Matrix& out);

// Point transform with the divide by w (w taken as 1 on input).
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m);
// Direction transform: the translation row is ignored, no divide.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);
// Full transform with w = 1 on input, no divide.
Vector4 Vec3Transform(const Vector3& v, const Matrix& m);
Vector2 Vec2TransformCoord(const Vector2& v, const Matrix& m);
Vector2 Vec2TransformNormal(const Vector2& v, const Matrix& m);

float Vec2Length(const Vector2& v);
float Vec3Length(const Vector3& v);
// A zero vector stays zero.
Vector2 Vec2Normalize(const Vector2& v);
Vector3 Vec3Normalize(const Vector3& v);

// Cubic Hermite interpolation from p1 (tangent t1) at s = 0 to p2 (tangent t2)
// at s = 1.
Vector2 Vec2Hermite(const Vector2& p1, const Vector2& t1, const Vector2& p2, const Vector2& t2, float s);
Vector3 Vec3Hermite(const Vector3& p1, const Vector3& t1, const Vector3& p2, const Vector3& t2, float s);

} // namespace plat
