#pragma once
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/dxvertexbuffer.h"
#include "engine/device/matrix.h"

class DcGeometry;

// One pose of a geometry's vertices: positions (and normals) with bounds.
// The first target of a geometry with one target writes straight into the
// drawable buffer; with more targets each has a buffer of its own for the
// device's vertex tweening, and the first also feeds the drawable buffer.
class DcMorphTarget {
public:
    explicit DcMorphTarget(DcGeometry* owner) : owner_(owner) {}
    ~DcMorphTarget();
    DcMorphTarget(const DcMorphTarget&) = delete;
    DcMorphTarget& operator=(const DcMorphTarget&) = delete;

    // Editable copies (three floats per vertex): zero-filled on creation,
    // then read from the buffer when the target is locked at that moment.
    // Normals only with the geometry's normal flag.
    float* GetPositions();
    float* GetNormals();
    bool HasPositions() const { return !positions_.empty(); }
    void ReleaseCopies();

    bool Lock(bool readOnly);
    void Unlock();
    bool IsLocked() const { return data_ != nullptr; }

    void ComputeBoundingBox();
    void ComputeBoundingSphere();
    // Bounds of the positions moved by matrix (the reader's skinned bounds).
    void ComputeBoundsTransformed(const Matrix& matrix);
    void SetBoundingBox(const BoundingBox& box) { box_ = box; }
    void SetBoundingSphere(const BoundingSphere& sphere) { sphere_ = sphere; }
    const BoundingBox& GetBoundingBox() const { return box_; }
    const BoundingSphere& GetBoundingSphere() const { return sphere_; }

    DxVertexBuffer* GetVertexBuffer() const { return buffer_.Get(); }
    int GetStride() const { return stride_; }

private:
    friend class DcGeometry;
    void ReadCopy(std::vector<float>& copy, int offset);
    void WriteCopy(const std::vector<float>& copy, uint8_t* data, int stride, int offset) const;

    DcGeometry* owner_;
    std::vector<float> positions_;
    std::vector<float> normals_;
    RefPtr<DxVertexBuffer> buffer_;
    uint8_t* data_ = nullptr;
    bool borrowed_ = false;  // the geometry's buffer was already locked by it
    bool shared_ = false;    // buffer_ is the geometry's drawable buffer
    int stride_ = 0;
    BoundingSphere sphere_;
    BoundingBox box_;
    bool readOnly_ = false;
};
