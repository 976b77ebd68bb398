#pragma once
#include "Vexo/base/vec3.h"
#include "Vexo/base/vec4.h"
#include "engine/device/quaternion.h"

// A 4 x 4 float matrix in the row-vector convention: points are rows
// multiplied on the left (p' = p x M), rows 0-2 are the basis vectors and
// row 3 the translation, and A x B applies A first. Stored row by row, which
// is the column-major layout GL loads, so matrices go to GL untransposed.
struct Matrix {
    Matrix() = default;  // identity
    Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
           float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    static Matrix Identity() { return Matrix(); }

    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
    const float* Data() const { return &m[0][0]; }
    float* Data() { return &m[0][0]; }
    bool operator==(const Matrix& o) const;
    bool operator!=(const Matrix& o) const { return !(*this == o); }
    // False when an element is NaN or infinite.
    bool IsFinite() const;

    // Products and element-wise arithmetic.
    void MultiplyInPlace(const Matrix& b);
    void Transpose(Matrix& out) const;
    void Add(const Matrix& other, Matrix& out) const;
    void Add(const Matrix& other);
    void Subtract(const Matrix& other, Matrix& out) const;
    void Subtract(const Matrix& other);
    void Negate(Matrix& out) const;
    void Scale(float s, Matrix& out) const;
    void Scale(float s);
    void Divide(float s, Matrix& out) const;
    void Divide(float s);

    // Building and modifying.
    void ScaleRows(const Vec3& v);       // this = S(v) x this
    void PostScale(const Vec3& v);       // this = this x S(v)
    void PreTranslate(const Vec3& v);    // this = T(v) x this
    void PostTranslate(const Vec3& v);   // this = this x T(v)
    void FromQuaternion(const Quaternion& q);  // the 3 x 3 part only
    void GetRotation(Quaternion& out) const;
    void RotationAxis(const Vec3& axis, float degrees);
    void LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    void Ortho(float width, float height, float zn, float zf);
    void OrthoOffCenter(float l, float r, float b, float t, float zn, float zf);
    void PerspectiveFov(float fovY, float aspect, float zn, float zf);
    void PerspectiveOffCenter(float l, float r, float b, float t, float zn, float zf);

    // Transforms.
    void TransformCoord(Vec3& out, const Vec3& p) const;   // (p, 1) x M, no division by w
    void TransformNormal(Vec3& out, const Vec3& v) const;  // v x the 3 x 3 part
    void Transform(Vec4& out, const Vec3& p) const;        // (p, 1) x M

    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline Matrix operator*(float s, const Matrix& a)
{
    Matrix out;
    a.Scale(s, out);
    return out;
}

// out = a x b; out may be a or b.
void MatrixMultiply(const Matrix& a, Matrix& out, const Matrix& b);
// out = m^-1 by Gauss-Jordan elimination with partial pivoting. A singular
// matrix gives non-finite elements (callers check IsFinite when it matters).
void MatrixInverse(const Matrix& m, Matrix& out);

// The handedness and depth range that projections, look-at and the device's
// cull winding follow: 1 = left-handed, depth 0..1; 0 = right-handed, -1..1.
void SetDepthConvention(unsigned char flag);
unsigned char GetDepthConvention();
