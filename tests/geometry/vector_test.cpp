/*
 * Checks vector and matrix arithmetic against results worked out by hand. The tests share no
 * state, and tolerances such as 1e-12 absorb rounding where trigonometry is involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelmatrix.h"
#include "kelvector.h"

namespace {

TEST(Vector, NormaliseLeavesShortVectorsAlone) {
    // A length of 0.0005 counts as too short to divide by, and the same rule keeps the zero vector
    // free of NaN; (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    KelVector tiny(0, 0, 0.0005);
    tiny.Normalise();
    EXPECT_EQ(tiny, KelVector(0, 0, 0.0005));
    KelVector zero;
    zero.Normalise();
    EXPECT_EQ(zero, KelVector());
    KelVector v(3, 0, 4);
    v.Normalise();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
}

TEST(Vector, SignedAngleTakesItsSignFromTheNormal) {
    const KelVector z(0, 0, 1), x(1, 0, 0), y(0, 1, 0);
    EXPECT_NEAR(KelVector::SignedAngle(z, x, y), 90.0, 1e-12);
    EXPECT_NEAR(KelVector::SignedAngle(z, y, x), -90.0, 1e-12);
    EXPECT_NEAR(KelVector::SignedAngle(-z, x, y), -90.0, 1e-12);
    // Opposite vectors have a zero cross product, so the normal cannot decide the sign; +180 is
    // expected.
    EXPECT_NEAR(KelVector::SignedAngle(z, x, -x), 180.0, 1e-12);
    // A zero vector gives no angle rather than NaN.
    EXPECT_EQ(KelVector::SignedAngle(z, KelVector(), y), 0.0);
    // Nearly parallel vectors whose cosine rounds above 1 are clamped.
    EXPECT_EQ(KelVector::SignedAngle(z, KelVector(1, 1e-17, 0), KelVector(1, 0, 0)), 0.0);
}

TEST(Vector, CrossAndDot) {
    const KelVector a(1, 2, 3), b(4, 5, 6);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3; the dot product is 4 + 10 + 18
    // = 32.
    EXPECT_EQ(KelVector::Cross(a, b), KelVector(-3, 6, -3));
    EXPECT_EQ(KelVector::Dot(a, b), 32.0);
    EXPECT_EQ(KelVector::Scale(2, a), KelVector(2, 4, 6));
    EXPECT_NEAR(kel::Pi(), 3.14159265358979, 1e-14);
}

TEST(Matrix, RotationFollowsTheRightHandRule) {
    const double quarter = kel::Pi() / 2;
    const KelMatrix3 rz = KelMatrix3::Rotation(quarter, {0, 0, 5}); // axis length ignored
    const KelVector v = rz.Multiply({1, 0, 0});
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, 1, 1e-12);
    EXPECT_NEAR(v.z, 0, 1e-12);
    const KelVector w = KelMatrix3::Rotation(quarter, {1, 0, 0}).Multiply({0, 1, 0});
    EXPECT_NEAR(w.z, 1, 1e-12);
    // A third of a turn about the diagonal cycles the axes.
    const KelVector c = KelMatrix3::Rotation(2 * kel::Pi() / 3, {1, 1, 1}).Multiply({1, 0, 0});
    EXPECT_NEAR(c.y, 1, 1e-12);
    // A zero axis rotates nothing.
    EXPECT_EQ(KelMatrix3::Rotation(1.0, {}).Multiply({1, 2, 3}), KelVector(1, 2, 3));
    KelMatrix3 m = rz;
    // Clear leaves a zero matrix, not the identity, so the product vanishes.
    m.Clear();
    EXPECT_EQ(m.Multiply({1, 2, 3}), KelVector());
}

} // namespace
