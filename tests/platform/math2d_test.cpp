/*
 * Checks the matrix and vector helpers against values worked out by hand and against products of
 * simpler matrices. Points are row vectors, so the left factor of a product acts first, and the
 * composed matrices in the affine and normal tests rely on that order. Results are compared within
 * kEps because rotations and divisions leave rounding behind. The tests share nothing but the
 * helpers and the projection table at the top.
 */
#include "platform/Math2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {

// An absolute tolerance. Floats near 21, the largest value compared here, lie about 2e-6 apart, so
// there is room for several roundings.
constexpr float kEps = 1e-4f;

void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, kEps);
    EXPECT_NEAR(got.y, want.y, kEps);
    EXPECT_NEAR(got.z, want.z, kEps);
}

// Bottom is larger than top in the cases where y runs down.
struct OrthoCase {
    const char* name;
    float left, right, bottom, top, zNear, zFar;
};

// The game's screen projection (half-dot offset, y down) and two plain ones.
const OrthoCase kOrthoCases[] = {
    {"screen 1024x768 with half-dot offset", 0.5f, 1024.5f, 768.5f, 0.5f, 0.0f, 1.0f},
    {"centred unit box", -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f},
    {"virtual screen, y down, deep", 0.0f, 1366.0f, 768.0f, 0.0f, 2.0f, 10.0f},
};

} // namespace

TEST(Math2D, OrthoOffCenterMapsCornersToClipSpaceCorners) {
    for (const OrthoCase& c : kOrthoCases) {
        SCOPED_TRACE(c.name);
        const Matrix m = MatrixOrthoOffCenterLH(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
        // Top must reach +1 even where it is the smaller number: in the screen case y 0.5 gives 1
        // and 768.5 gives -1, so the projection itself does the flip. Depth runs from 0 to 1, not
        // from -1.
        ExpectNear(Vec3TransformCoord({c.left, c.top, c.zNear}, m), {-1.0f, 1.0f, 0.0f});
        ExpectNear(Vec3TransformCoord({c.right, c.top, c.zNear}, m), {1.0f, 1.0f, 0.0f});
        ExpectNear(Vec3TransformCoord({c.left, c.bottom, c.zFar}, m), {-1.0f, -1.0f, 1.0f});
        ExpectNear(Vec3TransformCoord({c.right, c.bottom, c.zFar}, m), {1.0f, -1.0f, 1.0f});
        // The middle shows that the mapping is linear, which corners alone cannot. For depths 2 to
        // 10, z 6 gives (6 - 2) / 8 = 0.5.
        const float midX = (c.left + c.right) / 2, midY = (c.bottom + c.top) / 2;
        ExpectNear(Vec3TransformCoord({midX, midY, (c.zNear + c.zFar) / 2}, m), {0.0f, 0.0f, 0.5f});
    }
}

TEST(Math2D, AffineTransform2DScalesThenRotatesAboutCentreThenTranslates) {
    const Vector2 centre{1.0f, 0.0f};
    const Vector2 move{10.0f, 20.0f};
    const float angle = std::numbers::pi_v<float> / 2;
    const Matrix m = MatrixAffineTransformation2D(2.0f, &centre, angle, &move);
    // The centre serves the rotation only. Scaling comes first and works about the origin, so the
    // centre point itself moves.
    const Matrix composed = MatrixScaling(2.0f, 2.0f, 1.0f) * MatrixTranslation(-1.0f, 0.0f, 0.0f) *
                            MatrixRotationZ(angle) * MatrixTranslation(1.0f, 0.0f, 0.0f) *
                            MatrixTranslation(10.0f, 20.0f, 0.0f);
    // Comparing all sixteen entries also covers the z and w parts, which a single point at z 0
    // would not show.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), composed(r, c), kEps) << r << "," << c;

    // (1, 0) scales to (2, 0), turns a quarter about (1, 0) to (1, 1) (y down:
    // clockwise on screen), then moves by (10, 20).
    ExpectNear(Vec3TransformCoord({1.0f, 0.0f, 0.0f}, m), {11.0f, 21.0f, 0.0f});
}

TEST(Math2D, AffineTransform2DWithoutCentreOrTranslationRotatesAboutOrigin) {
    const Matrix m = MatrixAffineTransformation2D(1.0f, nullptr, std::numbers::pi_v<float>, nullptr);
    ExpectNear(Vec3TransformCoord({3.0f, 4.0f, 0.0f}, m), {-3.0f, -4.0f, 0.0f});
}

TEST(Math2D, ProductAppliesLeftMatrixFirst) {
    const Matrix a = MatrixTranslation(5.0f, 0.0f, 0.0f);
    const Matrix b = MatrixScaling(2.0f, 2.0f, 1.0f);
    // (1 + 5) * 2 = 12 when the move comes first, 1 * 2 + 5 = 7 when the scaling does.
    ExpectNear(Vec3TransformCoord({1.0f, 1.0f, 0.0f}, a * b), {12.0f, 2.0f, 0.0f});
    ExpectNear(Vec3TransformCoord({1.0f, 1.0f, 0.0f}, b * a), {7.0f, 2.0f, 0.0f});
}

TEST(Math2D, TransformNormalIgnoresTranslation) {
    // A point would land on (303, 51) here; a direction must keep only the scaling.
    const Matrix m = MatrixTranslation(100.0f, 50.0f, 0.0f) * MatrixScaling(3.0f, 1.0f, 1.0f);
    ExpectNear(Vec3TransformNormal({1.0f, 1.0f, 0.0f}, m), {3.0f, 1.0f, 0.0f});
    const Vector2 n = Vec2TransformNormal({1.0f, 1.0f}, m);
    EXPECT_NEAR(n.x, 3.0f, kEps);
    EXPECT_NEAR(n.y, 1.0f, kEps);
}

TEST(Math2D, InverseUndoesTransformAndRefusesSingularMatrix) {
    const Vector2 c{3.0f, -2.0f}, t{7.0f, 9.0f};
    const Matrix m = MatrixAffineTransformation2D(1.5f, &c, 0.7f, &t);
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(m, inv));
    const Matrix id = m * inv;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(id(r, col), r == col ? 1.0f : 0.0f, kEps);
    // A zero y scale flattens the plane, so no inverse exists and the call must report it.
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1.0f, 0.0f, 1.0f), inv));
}

TEST(Math2D, HermiteStartsAndEndsAtItsPointsAndFollowsTangents) {
    const Vector2 p1{2.0f, -1.0f}, t1{5.0f, 0.0f}, p2{-3.0f, 4.0f}, t2{0.0f, 7.0f};
    const Vector2 a = Vec2Hermite(p1, t1, p2, t2, 0.0f);
    const Vector2 b = Vec2Hermite(p1, t1, p2, t2, 1.0f);
    EXPECT_NEAR(a.x, p1.x, kEps);
    EXPECT_NEAR(a.y, p1.y, kEps);
    EXPECT_NEAR(b.x, p2.x, kEps);
    EXPECT_NEAR(b.y, p2.y, kEps);
    // The slope at the start is the first tangent.
    const float h = 1e-3f;
    const Vector2 c = Vec2Hermite(p1, t1, p2, t2, h);
    // A forward difference is off by about h / 2 times the second derivative. In x that derivative
    // is -50, an error of 0.025, hence the wider tolerance.
    EXPECT_NEAR((c.x - a.x) / h, t1.x, 0.05f);
    EXPECT_NEAR((c.y - a.y) / h, t1.y, 0.05f);
    // From (0, 0) to (1, 1) with flat tangents the curve is 3s^2 - 2s^3.
    for (float s : {0.25f, 0.5f, 0.8f}) {
        const Vector3 v = Vec3Hermite({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, s);
        EXPECT_NEAR(v.x, 3 * s * s - 2 * s * s * s, kEps);
        EXPECT_NEAR(v.z, 3 * s * s - 2 * s * s * s, kEps);
    }
}

TEST(Math2D, NormalizeKeepsZeroVectorZero) {
    // Dividing by the zero length would give NaN, which fails an equality check.
    const Vector2 z = Vec2Normalize({0.0f, 0.0f});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    const Vector2 n = Vec2Normalize({3.0f, 4.0f});
    EXPECT_NEAR(n.x, 0.6f, kEps);
    EXPECT_NEAR(n.y, 0.8f, kEps);
    EXPECT_NEAR(Vec3Length(Vec3Normalize({1.0f, 2.0f, 2.0f})), 1.0f, kEps);
}
