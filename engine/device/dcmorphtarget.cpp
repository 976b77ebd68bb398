/*
 * Moves one pose's vertices between editable float copies and a vertex buffer. Lock picks the
 * buffer: the geometry's drawable one when it has fewer than two targets, else a buffer this pose
 * creates for itself. While locked, GetPositions and GetNormals fill their copies from it on first
 * use, and Unlock writes the copies back and marks the geometry for rebuilding where its drawable
 * vertices are concerned. The bounds are computed from the position copy, so the usual order is
 * Lock, get, edit, compute bounds, Unlock.
 */
#include "engine/device/dcmorphtarget.h"

#include <cstring>

#include "engine/device/dcgeometry.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"

DcMorphTarget::~DcMorphTarget()
{
    // A borrowed lock belongs to the geometry, so only a lock this target took itself is released
    // here.
    if (data_ && !borrowed_ && buffer_)
        buffer_->Unlock();
}

void DcMorphTarget::ReadCopy(std::vector<float>& copy, int offset)
{
    // Without a lock the copy keeps the zeros its caller filled in; a negative offset means the
    // buffer has no such element.
    if (!data_ || offset < 0)
        return;
    const int n = owner_->GetVertexCount();
    for (int v = 0; v < n; ++v)
        std::memcpy(&copy[static_cast<size_t>(v) * 3], data_ + static_cast<size_t>(v) * stride_ + offset, 12);
}

void DcMorphTarget::WriteCopy(const std::vector<float>& copy, uint8_t* data, int stride, int offset) const
{
    // An empty copy was never asked for, so the buffer keeps its own values for that element.
    if (!data || copy.empty() || offset < 0)
        return;
    const int n = owner_->GetVertexCount();
    for (int v = 0; v < n; ++v)
        std::memcpy(data + static_cast<size_t>(v) * stride + offset, &copy[static_cast<size_t>(v) * 3], 12);
}

float* DcMorphTarget::GetPositions()
{
    if (owner_->GetVertexCount() <= 0)
        return nullptr;
    if (positions_.empty()) {
        positions_.assign(static_cast<size_t>(owner_->GetVertexCount()) * 3, 0.0f);
        ReadCopy(positions_, 0);
    }
    return positions_.data();
}

float* DcMorphTarget::GetNormals()
{
    if (owner_->GetVertexCount() <= 0 || !(owner_->GetFormatFlags() & DcGeometry::kNormals))
        return nullptr;
    if (normals_.empty()) {
        normals_.assign(static_cast<size_t>(owner_->GetVertexCount()) * 3, 0.0f);
        // A buffer of the pose's own holds the position in bytes 0 to 11 and the normal in 12 to
        // 23; the drawable buffer has the geometry's layout.
        ReadCopy(normals_, shared_ ? owner_->GetNormalOffset() : 12);
    }
    return normals_.data();
}

void DcMorphTarget::ReleaseCopies()
{
    // Pointers handed out earlier die here, and edits not yet written by Unlock are lost.
    positions_.clear();
    positions_.shrink_to_fit();
    normals_.clear();
    normals_.shrink_to_fit();
}

bool DcMorphTarget::Lock(bool readOnly)
{
    if (data_)
        return false;
    SysMemMesh* mesh = owner_->GetMesh();
    if (!mesh)
        return false;
    if (!buffer_) {
        if (owner_->GetMorphTargetCount() < 2) {
            buffer_ = mesh->GetVertexBuffer();
            stride_ = mesh->GetStride();
            shared_ = true;
        } else {
            DxDevice* device = DxDevice::Get();
            const bool normals = (owner_->GetFormatFlags() & DcGeometry::kNormals) != 0;
            const VertexElement withNormals[] = {{kUsagePosition, kTypeFloat3}, {kUsageNormal, kTypeFloat3}, {255, 0}};
            const VertexElement positionsOnly[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};
            stride_ = normals ? 24 : 12;
            // Multiplied in 64 bits so that a large vertex count cannot wrap before the range
            // check below; 1000 vertices with normals give 24000 bytes.
            const long long size = static_cast<long long>(owner_->GetVertexCount()) * stride_;
            auto buffer = device ? RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer()) : RefPtr<DxVertexBuffer>();
            std::vector<uint8_t> zeros(static_cast<size_t>(size > 0 && size < INT32_MAX ? size : 0), 0);
            // buffer_ is set only after Create succeeds, so a failed attempt is repeated at the
            // next Lock.
            if (!buffer || zeros.empty() ||
                !buffer->Create(zeros.data(), static_cast<int>(size), normals ? withNormals : positionsOnly, false))
                return false;
            buffer_ = buffer;
            shared_ = false;
        }
    }
    if (!buffer_)
        return false;
    readOnly_ = readOnly;
    // The geometry already holds its vertices locked, so its pointer is used and Unlock must leave
    // that lock in place.
    if (shared_ && owner_->lockedVertices_) {
        data_ = owner_->lockedVertices_;
        borrowed_ = true;
        return true;
    }
    void* p = nullptr;
    if (!buffer_->Lock(&p, 0, 0, readOnly ? kLockReadOnly : kLockWrite)) {
        if (shared_) {
            buffer_ = nullptr;
            shared_ = false;
        }
        return false;
    }
    data_ = static_cast<uint8_t*>(p);
    borrowed_ = false;
    return true;
}

void DcMorphTarget::Unlock()
{
    if (!data_)
        return;
    // After a read-only lock edits stay in the copies alone, and a later writing lock puts them
    // into the buffer.
    if (!readOnly_) {
        const int normalOffset = shared_ ? owner_->GetNormalOffset() : 12;
        WriteCopy(positions_, data_, stride_, 0);
        if (normalOffset != DcGeometry::kAbsent)
            WriteCopy(normals_, data_, stride_, normalOffset);
        if (shared_) {
            owner_->rebuild_ = true;
        } else if (owner_->GetMorphTarget(0) == this) {
            // The first pose is also the drawable one.
            bool lockedHere = false;
            uint8_t* vertices = owner_->AcquireVertices(&lockedHere);
            if (vertices) {
                const int stride = owner_->GetStride();
                WriteCopy(positions_, vertices, stride, 0);
                if (owner_->GetNormalOffset() != DcGeometry::kAbsent)
                    WriteCopy(normals_, vertices, stride, owner_->GetNormalOffset());
                owner_->ReleaseVertices(lockedHere);
            }
            owner_->rebuild_ = true;
        }
    }
    if (!borrowed_)
        buffer_->Unlock();
    data_ = nullptr;
    borrowed_ = false;
    if (shared_) {
        buffer_ = nullptr;  // taken anew at the next lock
        shared_ = false;
    }
}

void DcMorphTarget::ComputeBoundingBox()
{
    // Fetching the positions may create the copy: without a lock at that moment the bounds would
    // be taken from zeros.
    const float* p = GetPositions();
    if (p)
        box_.FromPoints(p, static_cast<size_t>(owner_->GetVertexCount()), 12);
}

void DcMorphTarget::ComputeBoundingSphere()
{
    const float* p = GetPositions();
    if (p)
        sphere_.FromPoints(p, static_cast<size_t>(owner_->GetVertexCount()), 12);
}

void DcMorphTarget::ComputeBoundsTransformed(const Matrix& matrix)
{
    const float* p = GetPositions();
    if (!p)
        return;
    const size_t n = static_cast<size_t>(owner_->GetVertexCount());
    // The moved points go to a scratch array, so the editable copy keeps the untransformed pose.
    std::vector<Vec3> moved(n);
    for (size_t v = 0; v < n; ++v)
        matrix.TransformCoord(moved[v], Vec3{p[v * 3], p[v * 3 + 1], p[v * 3 + 2]});
    box_.FromPoints(moved.data(), n, sizeof(Vec3));
    sphere_.FromPoints(moved.data(), n, sizeof(Vec3));
}
