#pragma once
#include <cstdint>

// One element of a vertex: what it is for (VertexUsage) and its data type
// (VertexType). A declaration is an array of them ended by usage 255.
struct VertexElement {
    int32_t usage;
    uint32_t type;
};

// Operations on an end-marked element array. Elements lie packed in a vertex
// in declaration order.
class VertexDeclaration {
public:
    // The stride: the sum of the element sizes; 0 when a type is unknown
    // (above 7) or the declaration is null.
    static int GetSize(const VertexElement* declaration);
    static int GetCount(const VertexElement* declaration);
    // First element of that usage at or after index first, with its byte
    // offset inside the vertex.
    static bool FindElement(const VertexElement* declaration, int usage, int* index, int* offset, int first = 0);
    // Bytes and components of a type; 0 when unknown.
    static int TypeSize(uint32_t type);

    // Declarations longer than this are treated as unterminated.
    static constexpr int kMaxElements = 64;
};
