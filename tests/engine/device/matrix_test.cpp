/*
 * Checks matrix and quaternion arithmetic against results worked out by hand, or against
 * identities such as m x inverse = 1. Points are row vectors: translation sits in row 3, and in a
 * product the left operand acts first. MatrixMultiply takes its output as the middle argument,
 * between the two operands. The depth convention is a global flag read by the view and projection
 * builders, so the fixture sets it back to 1 after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexo/base/random15.h"
#include "engine/device/matrix.h"

namespace {

constexpr float kPi = 3.14159265f;

// Reports each differing element by row and column. A NaN also fails, since it is within no
// tolerance.
void ExpectNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "element " << r << "," << c;
}

// Restores the convention flag a test changes.
class DepthConventionTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed assertion, so convention 0 cannot leak into the next
    // test.
    void TearDown() override { SetDepthConvention(1); }
};

using MatrixTest = DepthConventionTest;

TEST_F(MatrixTest, InverseSwapsRowsWhenTheFirstPivotIsZero)
{
    // First column (0, 0, 5, 0): row 2 holds the pivot and must come first.
    const Matrix m(0, 1, 0, 0,  //
                   0, 0, 1, 0,  //
                   5, 0, 0, 0,  //
                   0, 0, 0, 1);
    Matrix inverse;
    MatrixInverse(m, inverse);
    ASSERT_TRUE(inverse.IsFinite());
    // Each 1 moves to its mirrored place and the 5 at (2, 0) becomes 1 / 5 at (0, 2).
    const Matrix expected(0, 0, 0.2f, 0,  //
                          1, 0, 0, 0,     //
                          0, 1, 0, 0,     //
                          0, 0, 0, 1);
    ExpectNear(inverse, expected);
    Matrix product;
    MatrixMultiply(m, product, inverse);
    // A default Matrix is the identity.
    ExpectNear(product, Matrix());
}

TEST_F(MatrixTest, InverseOfSeededMatricesGivesIdentity)
{
    // The fixed seed gives the same matrices on each run, so the number in a failure message
    // identifies one.
    Random15 random(20261212);
    // Centres the draws on zero: 0 gives -4, 16384 gives 0 and 20480 gives 1.
    auto value = [&] { return (random.Next() - 16384) / 4096.0f; };
    int checked = 0;
    for (int n = 0; n < 1000; ++n) {
        Matrix m;
        for (int i = 0; i < 16; ++i)
            m.Data()[i] = value();
        // Keep it well conditioned: a strong diagonal.
        for (int d = 0; d < 4; ++d)
            m(d, d) += (random.Next() & 1) ? 12.0f : -12.0f;
        Matrix inverse, product;
        MatrixInverse(m, inverse);
        MatrixMultiply(m, product, inverse);
        // One order of the product is enough, because a right inverse of a square matrix is also
        // its left inverse. The tolerance is wider than in ExpectNear's default to allow for
        // rounding in the elimination.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << "matrix " << n;
        ++checked;
    }
    EXPECT_EQ(checked, 1000);
}

TEST_F(MatrixTest, SingularInverseIsNotFinite)
{
    Matrix zero;
    // A new Matrix starts as the identity, so all 16 elements have to be cleared.
    for (int i = 0; i < 16; ++i)
        zero.Data()[i] = 0;
    Matrix inverse;
    MatrixInverse(zero, inverse);
    // A singular input shows itself through non-finite elements, and IsFinite is how a caller can
    // tell.
    EXPECT_FALSE(inverse.IsFinite());
}

TEST_F(MatrixTest, ProductsAndInPlaceForms)
{
    Matrix t;
    t.PostTranslate(Vec3(1, 2, 3));
    Matrix s;
    s.ScaleRows(Vec3(2, 2, 2));
    // S then T: (1, 1, 1) -> (2, 2, 2) -> (3, 4, 5).
    Matrix st;
    MatrixMultiply(s, st, t);
    Vec3 p;
    st.TransformCoord(p, Vec3(1, 1, 1));
    EXPECT_EQ(p, Vec3(3, 4, 5));
    // out may alias either operand.
    Matrix a = s;
    // The product must not read elements it has already overwritten, whichever operand the output
    // shares.
    MatrixMultiply(a, a, t);
    ExpectNear(a, st);
    Matrix b = t;
    MatrixMultiply(s, b, b);
    ExpectNear(b, st);
    Matrix c = s;
    c.MultiplyInPlace(t);
    ExpectNear(c, st);

    // PreTranslate = T x this; PostScale = this x S.
    Matrix pre = s;
    // T acts first: the origin moves to (1, 0, 0) and is then doubled to (2, 0, 0). The other
    // order would give (1, 0, 0).
    pre.PreTranslate(Vec3(1, 0, 0));
    pre.TransformCoord(p, Vec3(0, 0, 0));
    EXPECT_EQ(p, Vec3(2, 0, 0));
    Matrix post = t;
    // The scale comes after the move and so stretches the translation too: (1, 2, 3) becomes (2,
    // 6, 12).
    post.PostScale(Vec3(2, 3, 4));
    post.TransformCoord(p, Vec3(0, 0, 0));
    EXPECT_EQ(p, Vec3(2, 6, 12));

    Matrix tr;
    st.Transpose(tr);
    // The x translation moves from row 3 to column 3.
    EXPECT_EQ(tr(0, 3), st(3, 0));
    Matrix sum;
    s.Add(t, sum);
    EXPECT_EQ(sum(0, 0), 3.0f);
    sum.Subtract(t);
    ExpectNear(sum, s);
    Matrix neg;
    s.Negate(neg);
    EXPECT_EQ(neg(1, 1), -2.0f);
    Matrix half = s;
    half.Divide(2);
    EXPECT_EQ(half(0, 0), 1.0f);
    // Divide works on all 16 elements, the corner included, so 1 becomes 0.5.
    EXPECT_EQ(half(3, 3), 0.5f);
    const Matrix twice = 2.0f * half;
    ExpectNear(twice, s);

    Vec4 h;
    t.Transform(h, Vec3(1, 1, 1));
    // The point counts as having w = 1, so the translation is added and w stays 1.
    EXPECT_EQ(h, Vec4(2, 3, 4, 1));
    Vec3 n;
    t.TransformNormal(n, Vec3(0, 1, 0));
    // A direction ignores row 3, so the translation leaves it unchanged.
    EXPECT_EQ(n, Vec3(0, 1, 0));
}

TEST_F(MatrixTest, RotationCases)
{
    struct Case {
        const char* name;
        Matrix m;
        Quaternion expected;
    };
    Matrix y180;
    // Angles are in degrees here, unlike the field of view in ProjectionCases, which is in
    // radians.
    y180.RotationAxis(Vec3(0, 1, 0), 180);
    Matrix y180Scaled = y180;
    // GetRotation has to take the scale out first, so a scaled matrix must give the same
    // quaternion as the plain one.
    y180Scaled.ScaleRows(Vec3(3, 3, 3));
    Matrix z90;
    z90.RotationAxis(Vec3(0, 0, 1), 90);
    Matrix z90Scaled = z90;
    z90Scaled.ScaleRows(Vec3(3, 3, 3));
    // A quaternion holds the half angle: for 90 degrees, sin 45 = cos 45 = 0.7071.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"identity", Matrix(), Quaternion(0, 0, 0, 1)},
        // Trace below 1: the second branch with i = 1.
        {"180 about y", y180, Quaternion(0, 1, 0, 0)},
        {"180 about y, scaled by 3", y180Scaled, Quaternion(0, 1, 0, 0)},
        {"90 about z", z90, Quaternion(0, 0, h, h)},
        {"90 about z, scaled by 3", z90Scaled, Quaternion(0, 0, h, h)},
    };
    for (const Case& c : cases) {
        Quaternion q;
        c.m.GetRotation(q);
        // q and -q are the same rotation.
        const float sign = (q.x * c.expected.x + q.y * c.expected.y + q.z * c.expected.z + q.w * c.expected.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * q.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(sign * q.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(sign * q.z, c.expected.z, 1e-4f) << c.name;
        EXPECT_NEAR(sign * q.w, c.expected.w, 1e-4f) << c.name;
        // And back.
        Matrix back;
        back.FromQuaternion(q);
        Vec3 a, b;
        // Three different components make a swapped or mirrored axis show up.
        back.TransformNormal(a, Vec3(0.3f, 0.5f, 0.7f));
        Matrix unscaled = c.m;
        Vec3 rows[3] = {Vec3(unscaled(0, 0), unscaled(0, 1), unscaled(0, 2)), Vec3(unscaled(1, 0), unscaled(1, 1), unscaled(1, 2)),
                        Vec3(unscaled(2, 0), unscaled(2, 1), unscaled(2, 2))};
        for (int r = 0; r < 3; ++r) {
            // Dividing each row by its length leaves the pure rotation: a row of length 3 goes
            // back to length 1. The lengths come from the copies in rows, not from the matrix
            // being changed.
            const float len = std::sqrt(rows[r].x * rows[r].x + rows[r].y * rows[r].y + rows[r].z * rows[r].z);
            for (int k = 0; k < 3; ++k)
                unscaled(r, k) /= len;
        }
        unscaled.TransformNormal(b, Vec3(0.3f, 0.5f, 0.7f));
        EXPECT_NEAR(a.x, b.x, 1e-4f) << c.name;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << c.name;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << c.name;
    }
}

TEST_F(MatrixTest, FromZeroQuaternionWritesIdentityPart)
{
    // The fill values show what gets written: the 9s must be replaced, while the 7s in column 3
    // and the 5s in row 3 must survive.
    Matrix m(9, 9, 9, 7, 9, 9, 9, 7, 9, 9, 9, 7, 5, 5, 5, 5);
    m.FromQuaternion(Quaternion(0, 0, 0, 0));
    const Matrix expected(1, 0, 0, 7, 0, 1, 0, 7, 0, 0, 1, 7, 5, 5, 5, 5);
    EXPECT_EQ(m, expected);
}

TEST_F(MatrixTest, RotationAxisZ90MapsXToY)
{
    Matrix m;
    m.RotationAxis(Vec3(0, 0, 1), 90);
    Vec3 p;
    m.TransformCoord(p, Vec3(1, 0, 0));
    EXPECT_NEAR(p.x, 0, 1e-6f);
    // Fixes the direction of turn: +x goes to +y, not to -y.
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);
}

TEST_F(MatrixTest, LookAtCases)
{
    Matrix m;
    // With eye and target equal there is no view direction to normalise.
    m.LookAt(Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0, 1, 0));
    EXPECT_EQ(m, Matrix()) << "eye = target gives identity";

    // Up parallel to the view: x falls back to (1, 0, 0).
    m.LookAt(Vec3(0, 0, 0), Vec3(0, 5, 0), Vec3(0, 1, 0));
    // Column 0 holds the view's x axis, so these three elements are the fallback (1, 0, 0).
    EXPECT_EQ(m(0, 0), 1.0f);
    EXPECT_EQ(m(1, 0), 0.0f);
    EXPECT_EQ(m(2, 0), 0.0f);

    // Left-handed: a point in front of the eye lands on +z.
    m.LookAt(Vec3(0, 0, -10), Vec3(0, 0, 0), Vec3(0, 1, 0));
    Vec3 p;
    m.TransformCoord(p, Vec3(0, 0, 0));
    EXPECT_NEAR(p.z, 10, 1e-5f);
    // This point lies one unit to the side of the eye, which tests the sign of x on its own.
    m.TransformCoord(p, Vec3(1, 0, -10));
    EXPECT_NEAR(p.x, 1, 1e-5f);

    // Right-handed: in front is -z, x mirrored.
    SetDepthConvention(0);
    // The matrix has to be built again after the flag changes, since LookAt applies the convention
    // as it builds.
    m.LookAt(Vec3(0, 0, -10), Vec3(0, 0, 0), Vec3(0, 1, 0));
    m.TransformCoord(p, Vec3(0, 0, 0));
    EXPECT_NEAR(p.z, -10, 1e-5f);
    m.TransformCoord(p, Vec3(1, 0, -10));
    EXPECT_NEAR(p.x, -1, 1e-5f);
}

TEST_F(MatrixTest, ProjectionCases)
{
    struct Case {
        const char* name;
        unsigned char flag;
        int builder;  // 0 PerspectiveFov, 1 Ortho, 2 OrthoOffCenter, 3 PerspectiveOffCenter
        int r, c;
        float expected;
    };
    // With near 1 and far 100, convention 1 maps depth to 0..1: at z = 1, 100/99 - 100/99 = 0, and
    // at z = 100, 9900/99 divided by w = 100 is 1. Convention 0 looks down -z and maps to -1..1:
    // at z = -1, 101/99 - 200/99 = -1.
    const Case cases[] = {
        {"fov m00", 1, 0, 0, 0, 1},
        {"fov m11", 1, 0, 1, 1, 1},
        {"fov m22", 1, 0, 2, 2, 100.0f / 99},
        {"fov m23", 1, 0, 2, 3, 1},
        {"fov m32", 1, 0, 3, 2, -100.0f / 99},
        {"fov m33", 1, 0, 3, 3, 0},
        {"fov gl m22", 0, 0, 2, 2, -101.0f / 99},
        {"fov gl m23", 0, 0, 2, 3, -1},
        {"fov gl m32", 0, 0, 3, 2, -200.0f / 99},
        {"ortho m00", 1, 1, 0, 0, 2.0f / 8},
        {"ortho m22", 1, 1, 2, 2, 1.0f / 99},
        {"ortho m32", 1, 1, 3, 2, -1.0f / 99},
        {"ortho gl m22", 0, 1, 2, 2, -2.0f / 99},
        {"ortho gl m32", 0, 1, 3, 2, -101.0f / 99},
        {"offcentre ortho m30", 1, 2, 3, 0, -1},
        {"offcentre ortho m31", 1, 2, 3, 1, -1},
        {"offcentre perspective m20", 1, 3, 2, 0, -1},
        {"offcentre perspective gl m20", 0, 3, 2, 0, 1},
        {"offcentre perspective m00", 1, 3, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SetDepthConvention(c.flag);
        Matrix m;
        switch (c.builder) {
        // A field of view of 90 degrees gives 1 / tan 45 = 1, hence m00 and m11.
        case 0: m.PerspectiveFov(kPi / 2, 1, 1, 100); break;
        case 1: m.Ortho(8, 4, 1, 100); break;
        // Spans x 0..4 and y 0..2, so the centre is off the axis: -(4 + 0) / (4 - 0) = -1 for m30.
        case 2: m.OrthoOffCenter(0, 4, 0, 2, 1, 100); break;
        default: m.PerspectiveOffCenter(0, 4, 0, 2, 1, 100); break;
        }
        EXPECT_NEAR(m(c.r, c.c), c.expected, 1e-5f) << c.name;
    }
}

}  // namespace
