/*
 * Gives mesh tests a device that keeps a snapshot per indexed draw, plus helpers that build a
 * small mesh and a translation matrix. Accepted palette matrices gather in a pending list, and the
 * next indexed draw files that list beside the world transform, so entry i of both histories
 * describes draw i.
 */
#pragma once
#include <cstring>
#include <vector>

#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"
#include "engine/device/matrix.h"
#include "engine/device/sysmemmesh.h"
#include "support/recordingdxdevice.h"

// A recording device that also remembers the world transform in force at
// every indexed draw, and the palette matrices sent since the last draw.
class WorldRecordingDevice : public RecordingDxDevice {
public:
    bool DrawIndexedPrimitive(int type, int startIndex, int count) override
    {
        Matrix world;
        GetTransform(kTsWorld, &world);
        worlds.push_back(world);
        // Filed before the base class draws, so a draw it refuses still has its entry. Clearing
        // afterwards means a draw without new matrices records an empty list, not the previous
        // one.
        palettes.push_back(palette);
        palette.clear();
        return RecordingDxDevice::DrawIndexedPrimitive(type, startIndex, count);
    }
    bool SetPaletteMatrix(int index, const Matrix& matrix) override
    {
        const bool ok = RecordingDxDevice::SetPaletteMatrix(index, matrix);
        if (ok)
            palette.push_back({index, matrix});
        return ok;
    }

    struct Slot {
        int index;
        Matrix matrix;
    };
    std::vector<Matrix> worlds;
    std::vector<std::vector<Slot>> palettes;
    std::vector<Slot> palette;
};

// Positions and indices into a mesh of position-only (or position + normal) vertices.
inline bool FillMesh(SysMemMesh& mesh, const std::vector<float>& xyz, const std::vector<uint32_t>& indices,
                     bool normals = false)
{
    static const VertexElement kPositions[] = {{kUsagePosition, kTypeFloat3}, {255, 0}};
    static const VertexElement kWithNormals[] = {{kUsagePosition, kTypeFloat3}, {kUsageNormal, kTypeFloat3}, {255, 0}};
    const int vertices = static_cast<int>(xyz.size() / 3);
    if (!mesh.Create(static_cast<int>(indices.size() / 3), vertices, normals ? kWithNormals : kPositions))
        return false;
    {
        ScopedBufferLock<DxVertexBuffer> lock(mesh.GetVertexBuffer(), kLockWrite);
        if (!lock.Data())
            return false;
        // Copies the 12 position bytes at the start of each stride. With normals the stride is 24
        // and the other 12 bytes are not written here.
        for (int v = 0; v < vertices; ++v)
            std::memcpy(lock.Data() + v * mesh.GetStride(), &xyz[v * 3], 12);
    }
    return mesh.WriteIndices(indices);
}

// The offset goes into row 3, the layout for row vectors. The other cells rely on a default Matrix
// being the identity.
inline Matrix Translation(float x, float y, float z)
{
    Matrix m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}
