/*
 * Measures vertex layouts given as element lists and counts the vertices a draw needs. Sizes and
 * offsets both come from TypeSize, with elements packed in list order without gaps.
 */
#include "engine/device/vertexdeclaration.h"

#include "engine/device/devicetypes.h"

int VertexDeclaration::TypeSize(uint32_t type)
{
    static const int kSizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? kSizes[type] : 0;
}

int VertexDeclaration::GetCount(const VertexElement* declaration)
{
    if (!declaration)
        return 0;
    int n = 0;
    // The limit stops the scan when a list has no end marker.
    while (n < kMaxElements && declaration[n].usage != kUsageEnd)
        ++n;
    return n;
}

int VertexDeclaration::GetSize(const VertexElement* declaration)
{
    const int n = GetCount(declaration);
    int size = 0;
    for (int i = 0; i < n; ++i) {
        const int s = TypeSize(declaration[i].type);
        // One unknown type makes the whole size 0, so callers can tell a bad declaration.
        if (s == 0)
            return 0;
        size += s;
    }
    return size;
}

bool VertexDeclaration::FindElement(const VertexElement* declaration, int usage, int* index, int* offset, int first)
{
    const int n = GetCount(declaration);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // Elements before first are skipped as matches but still add to the offset: after two
        // 12-byte elements the third lies at 24.
        if (i >= first && declaration[i].usage == usage) {
            if (index)
                *index = i;
            if (offset)
                *offset = at;
            return true;
        }
        at += TypeSize(declaration[i].type);
    }
    return false;
}

long long PrimitiveVertexCount(int type, int count)
{
    if (count < 0)
        return 0;
    switch (type) {
    case kPtPointList: return count;
    // The long long factor widens the product before it can overflow an int.
    case kPtLineList: return 2LL * count;
    case kPtLineStrip: return count + 1LL;
    case kPtTriangleList: return 3LL * count;
    case kPtTriangleStrip:
    case kPtTriangleFan: return count + 2LL;
    default: return 0;
    }
}
