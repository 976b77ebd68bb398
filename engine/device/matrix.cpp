/*
 * Implements the 4 x 4 matrix: products, inverse, conversion to and from quaternions, view and
 * projection builders, and point transforms. The builders overwrite the matrix they are called on,
 * while the scale and translate methods modify it. LookAt and the projections read one shared
 * depth convention at the moment they run, so set it before building them and rebuild them after a
 * change. Results that may overwrite their own input are computed in a local first.
 */
#include "engine/device/matrix.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Atomic, so one thread may set it while another builds a matrix. A matrix already built does not
// follow a change.
std::atomic<unsigned char> g_depthConvention{1};

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void SetDepthConvention(unsigned char flag)
{
    g_depthConvention.store(flag);
}

unsigned char GetDepthConvention()
{
    return g_depthConvention.load();
}

Matrix::Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
               float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
{
}

// Exact comparison without tolerance: a matrix with a NaN is unequal even to itself, and 0 equals
// -0.
bool Matrix::operator==(const Matrix& o) const
{
    for (int i = 0; i < 16; ++i)
        if (Data()[i] != o.Data()[i])
            return false;
    return true;
}

bool Matrix::IsFinite() const
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(Data()[i]))
            return false;
    return true;
}

void MatrixMultiply(const Matrix& a, Matrix& out, const Matrix& b)
{
    // Built aside because out may be a or b, whose elements are still being read.
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c)
            r.m[i][c] = a.m[i][0] * b.m[0][c] + a.m[i][1] * b.m[1][c] + a.m[i][2] * b.m[2][c] + a.m[i][3] * b.m[3][c];
    }
    out = r;
}

// Row operations that turn the copy w into the identity turn o, which starts as the identity, into
// the inverse. Each step must therefore be applied to both.
void MatrixInverse(const Matrix& m, Matrix& out)
{
    Matrix w = m;
    Matrix o;
    for (int c = 0; c < 4; ++c) {
        // Takes the row with the largest absolute value in this column, from the diagonal down. A
        // zero at [0][0] with a 3 below it is swapped away instead of being divided by.
        int p = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(w.m[r][c]) > std::fabs(w.m[p][c]))
                p = r;
        }
        if (p != c) {
            for (int k = 0; k < 4; ++k) {
                std::swap(w.m[c][k], w.m[p][k]);
                std::swap(o.m[c][k], o.m[p][k]);
            }
        }
        // Kept in a local because the loop divides the pivot element itself, which becomes 1 on
        // the way; f below is saved for the same reason. In a singular matrix the pivot can be 0.
        const float pivot = w.m[c][c];
        for (int k = 0; k < 4; ++k) {
            w.m[c][k] /= pivot;
            o.m[c][k] /= pivot;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const float f = w.m[r][c];
            for (int k = 0; k < 4; ++k) {
                w.m[r][k] -= f * w.m[c][k];
                o.m[r][k] -= f * o.m[c][k];
            }
        }
    }
    out = o;
}

void Matrix::MultiplyInPlace(const Matrix& b)
{
    MatrixMultiply(*this, *this, b);
}

void Matrix::Transpose(Matrix& out) const
{
    // A local, so that out may be this matrix; writing in place would lose elements not yet
    // mirrored.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    out = r;
}

void Matrix::Add(const Matrix& other, Matrix& out) const
{
    // Each element is read before it is written, so out may be either operand. The one-argument
    // form relies on this.
    for (int i = 0; i < 16; ++i)
        out.Data()[i] = Data()[i] + other.Data()[i];
}

void Matrix::Add(const Matrix& other)
{
    Add(other, *this);
}

void Matrix::Subtract(const Matrix& other, Matrix& out) const
{
    for (int i = 0; i < 16; ++i)
        out.Data()[i] = Data()[i] - other.Data()[i];
}

void Matrix::Subtract(const Matrix& other)
{
    Subtract(other, *this);
}

void Matrix::Negate(Matrix& out) const
{
    for (int i = 0; i < 16; ++i)
        out.Data()[i] = -Data()[i];
}

void Matrix::Scale(float s, Matrix& out) const
{
    for (int i = 0; i < 16; ++i)
        out.Data()[i] = Data()[i] * s;
}

void Matrix::Scale(float s)
{
    Scale(s, *this);
}

void Matrix::Divide(float s, Matrix& out) const
{
    // Dividing by 0 gives infinities, and NaN where the element was 0.
    Scale(1.0f / s, out);
}

void Matrix::Divide(float s)
{
    Divide(s, *this);
}

// Scales the three basis rows and leaves the translation row as it is.
void Matrix::ScaleRows(const Vec3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] *= f[r];
}

// Scales columns, so the translation is scaled too: (1, 2, 3) with a factor of 2 becomes (2, 4,
// 6).
void Matrix::PostScale(const Vec3& v)
{
    for (int r = 0; r < 4; ++r) {
        m[r][0] *= v.x;
        m[r][1] *= v.y;
        m[r][2] *= v.z;
    }
}

// The offset passes through the basis rows first: with a basis scaled by 2, v = (1, 0, 0) moves
// the translation by 2.
void Matrix::PreTranslate(const Vec3& v)
{
    for (int c = 0; c < 4; ++c)
        m[3][c] += v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c];
}

// Matches the full product when the last column is 0, 0, 0, 1, as in affine matrices.
void Matrix::PostTranslate(const Vec3& v)
{
    m[3][0] += v.x;
    m[3][1] += v.y;
    m[3][2] += v.z;
}

void Matrix::FromQuaternion(const Quaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length makes unnormalised input work: (0, 0, 1, 1) has n = 2 and s =
    // 1, so row 0 becomes (0, 1, 0), a quarter turn about z. A zero quaternion gives the identity.
    const float s = n > 0 ? 2.0f / n : 0.0f;
    m[0][0] = 1 - s * (q.y * q.y + q.z * q.z);
    m[0][1] = s * (q.x * q.y + q.z * q.w);
    m[0][2] = s * (q.x * q.z - q.y * q.w);
    m[1][0] = s * (q.x * q.y - q.z * q.w);
    m[1][1] = 1 - s * (q.x * q.x + q.z * q.z);
    m[1][2] = s * (q.y * q.z + q.x * q.w);
    m[2][0] = s * (q.x * q.z + q.y * q.w);
    m[2][1] = s * (q.y * q.z - q.x * q.w);
    m[2][2] = 1 - s * (q.x * q.x + q.y * q.y);
}

void Matrix::GetRotation(Quaternion& out) const
{
    // Rows are normalised in a copy to take scale out of the rotation; a row of length 0 stays
    // zero.
    Matrix a = *this;
    for (int r = 0; r < 3; ++r) {
        const float len = Length(a.m[r][0], a.m[r][1], a.m[r][2]);
        const float inv = len > 0 ? 1.0f / len : 0.0f;
        for (int c = 0; c < 4; ++c)
            a.m[r][c] *= inv;
    }
    // With 1 in the corner, t is four times w squared, so this branch serves w of at least 0.5.
    // The identity has t = 4, s = 4 and w = 1.
    const float t = a.m[0][0] + a.m[1][1] + a.m[2][2] + a.m[3][3];
    if (t >= 1) {
        const float s = 2 * std::sqrt(t);
        out.x = (a.m[1][2] - a.m[2][1]) / s;
        out.y = (a.m[2][0] - a.m[0][2]) / s;
        out.z = (a.m[0][1] - a.m[1][0]) / s;
        out.w = s / 4;
        return;
    }
    // For small w, start from the largest diagonal element to keep the divisor s away from 0. A
    // half turn about x has diagonal 1, -1, -1: i = 0, s = 4, and x = 1.
    int i = a.m[1][1] < a.m[0][0] ? 0 : 1;
    if (a.m[2][2] > a.m[i][i])
        i = 2;
    // j and k follow i in cyclic order (2 is followed by 0 and 1), so one set of formulas serves
    // the three cases.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = 2 * std::sqrt(a.m[i][i] - a.m[j][j] - a.m[k][k] + 1);
    float q[3];
    q[i] = s / 4;
    q[j] = (a.m[j][i] + a.m[i][j]) / s;
    q[k] = (a.m[k][i] + a.m[i][k]) / s;
    out.x = q[0];
    out.y = q[1];
    out.z = q[2];
    out.w = (a.m[j][k] - a.m[k][j]) / s;
}

// The axis is used as given and must have unit length. 90 degrees about z turns x into y.
void Matrix::RotationAxis(const Vec3& axis, float degrees)
{
    const float rad = degrees * 0.017453292f;
    const float c = std::cos(rad), s = std::sin(rad), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    *this = Matrix(x * x * t + c, x * y * t + z * s, x * z * t - y * s, 0,  //
                   x * y * t - z * s, y * y * t + c, y * z * t + x * s, 0,  //
                   x * z * t + y * s, y * z * t - x * s, z * z * t + c, 0,  //
                   0, 0, 0, 1);
}

void Matrix::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    *this = Matrix();
    Vec3 z(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    const float zl = Length(z.x, z.y, z.z);
    // Eye and target at the same point leave the identity; written as a negation so that a NaN
    // length ends here too.
    if (!(zl > 0))
        return;
    z = Vec3(z.x / zl, z.y / zl, z.z / zl);
    Vec3 x = Cross(up, z);
    const float xl = Length(x.x, x.y, x.z);
    // An up vector of zero or along the view direction gives no side axis, so x stands in.
    // Otherwise up need be neither unit length nor perpendicular, as y is recomputed.
    x = xl > 0 ? Vec3(x.x / xl, x.y / xl, x.z / xl) : Vec3(1, 0, 0);
    const Vec3 y = Cross(z, x);
    // The axes fill the columns, and row 3 moves the eye to the origin. The right-handed form
    // negates x and z, so the view looks along -z.
    if (GetDepthConvention()) {
        *this = Matrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,  //
                       -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1);
    } else {
        *this = Matrix(-x.x, y.x, -z.x, 0, -x.y, y.y, -z.y, 0, -x.z, y.z, -z.z, 0,  //
                       Dot(x, eye), -Dot(y, eye), Dot(z, eye), 1);
    }
}

void Matrix::Ortho(float width, float height, float zn, float zf)
{
    *this = Matrix();
    m[0][0] = 2 / width;
    m[1][1] = 2 / height;
    // With zn = 1 and zf = 11, z = 1 maps to 0 and z = 11 to 1. In the other branch z = -1 maps to
    // -1 and z = -11 to 1.
    if (GetDepthConvention()) {
        m[2][2] = 1 / (zf - zn);
        m[3][2] = zn / (zn - zf);
    } else {
        m[2][2] = 2 / (zn - zf);
        m[3][2] = (zn + zf) / (zn - zf);
    }
}

void Matrix::OrthoOffCenter(float l, float r, float b, float t, float zn, float zf)
{
    // Taken for the depth terms; the x and y scales are replaced below. With l = 0 and r = 800, x
    // = 0 lands on -1 and x = 800 on 1.
    Ortho(2, 2, zn, zf);
    m[0][0] = 2 / (r - l);
    m[1][1] = 2 / (t - b);
    m[3][0] = (l + r) / (l - r);
    m[3][1] = (t + b) / (b - t);
}

void Matrix::PerspectiveFov(float fovY, float aspect, float zn, float zf)
{
    *this = Matrix();
    // fovY is the full vertical angle in radians, unlike the degrees of RotationAxis.
    const float h = std::tan(fovY / 2);
    m[0][0] = 1 / (h * aspect);
    m[1][1] = 1 / h;
    if (GetDepthConvention()) {
        m[2][2] = zf / (zf - zn);
        // Copies z into w for the later division. With zn = 1 and zf = 2, z = 2 gives 2 x 2 - 2 =
        // 2 over w = 2, depth 1. The right-handed form uses w = -z.
        m[2][3] = 1;
        m[3][2] = zn * zf / (zn - zf);
    } else {
        m[2][2] = (zf + zn) / (zn - zf);
        m[2][3] = -1;
        m[3][2] = 2 * zn * zf / (zn - zf);
    }
    // The identity left a 1 here, which would add to w.
    m[3][3] = 0;
}

void Matrix::PerspectiveOffCenter(float l, float r, float b, float t, float zn, float zf)
{
    *this = Matrix();
    // l, r, b and t are edges on the near plane, hence the factor zn.
    m[0][0] = 2 * zn / (r - l);
    m[1][1] = 2 * zn / (t - b);
    if (GetDepthConvention()) {
        // These terms are multiplied by z, whose sign differs between the conventions, so their
        // signs are opposite in the two branches. A centred window makes them 0.
        m[2][0] = (l + r) / (l - r);
        m[2][1] = (t + b) / (b - t);
        m[2][2] = zf / (zf - zn);
        m[2][3] = 1;
        m[3][2] = zn * zf / (zn - zf);
    } else {
        m[2][0] = (l + r) / (r - l);
        m[2][1] = (t + b) / (t - b);
        m[2][2] = (zf + zn) / (zn - zf);
        m[2][3] = -1;
        m[3][2] = 2 * zn * zf / (zn - zf);
    }
    m[3][3] = 0;
}

void Matrix::TransformCoord(Vec3& out, const Vec3& p) const
{
    // Computed in full first, so out may be the same vector as p.
    const Vec3 r(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                 p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                 p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
    out = r;
}

void Matrix::TransformNormal(Vec3& out, const Vec3& v) const
{
    const Vec3 r(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                 v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    out = r;
}

void Matrix::Transform(Vec4& out, const Vec3& p) const
{
    // w is kept for the caller to divide by; with a left-handed perspective matrix it is the view
    // depth.
    out = Vec4(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
               p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
               p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
               p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]);
}
