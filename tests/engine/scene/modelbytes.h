/*
 * Builds model-file bytes in memory for tests. Small writers turn numbers and strings into byte
 * runs, the stream operators join runs, and Chunk puts an id and a byte length in front of a
 * finished run. Since a length is taken from the bytes already gathered, a file is put together
 * from the inside out: materials, faces and morph targets first, then the geometry, the atomic and
 * the clump. Some counts come from the lists passed in, others straight from the caller, who may
 * make them disagree with the data. No function here validates its arguments.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Model-file bytes built field by field, for damaged and hostile variants.
namespace modelbytes {

using Bytes = std::vector<uint8_t>;

// Copies the value's memory as it lies, which puts numbers in the byte order of the machine
// running the test.
inline void Put(Bytes& out, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
inline Bytes& operator<<(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
    return out;
}
// Serves chains that start from a temporary. The bytes are moved out by value because a returned
// reference would dangle once the full expression ends.
inline Bytes operator<<(Bytes&& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
    return std::move(out);
}
inline Bytes U8(uint8_t v) { return Bytes{v}; }
inline Bytes U16(uint16_t v)
{
    Bytes b;
    Put(b, &v, 2);
    return b;
}
inline Bytes U32(uint32_t v)
{
    Bytes b;
    Put(b, &v, 4);
    return b;
}
inline Bytes F32(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values)
        Put(b, &f, 4);
    return b;
}
// The 16-bit length counts characters without a terminator: "Root" becomes 4 in two bytes, then
// four letters. Text over 65535 bytes would wrap the length yet still be written whole.
inline Bytes Str(const std::string& text)
{
    Bytes b = U16(static_cast<uint16_t>(text.size()));
    Put(b, text.data(), text.size());
    return b;
}
// The length covers the content alone, not the six bytes of id and length before it: two bytes of
// content give a chunk of eight.
inline Bytes Chunk(uint16_t id, const Bytes& content)
{
    Bytes b = U16(id);
    b << U32(static_cast<uint32_t>(content.size())) << content;
    return b;
}
inline Bytes Identity() { return F32({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

inline Bytes Frame(uint16_t id, const std::string& name, uint8_t flags, const Bytes& nested = {})
{
    Bytes b = U16(id);
    b << Str(name) << Identity() << U8(flags) << nested;
    return Chunk(0x1004, b);
}
inline Bytes Material(float r, float g, float b, const Bytes& maps = {})
{
    Bytes c = F32({r, g, b, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    c << maps;
    return Chunk(0x1006, c);
}
inline Bytes DiffuseMap(const std::string& texture)
{
    Bytes b = Str(texture);
    b << U8(1) << U8(1) << U8(0) << F32({1, 0, 0, 1, 0, 0});
    return Chunk(0x1015, b);
}
inline Bytes MaterialSet(const std::vector<Bytes>& materials)
{
    Bytes b = U16(static_cast<uint16_t>(materials.size()));
    for (const Bytes& m : materials)
        b << m;
    return Chunk(0x1005, b);
}
// count: the face count the chunk claims; corners 16-bit.
inline Bytes Faces(uint32_t count, const std::vector<uint32_t>& materials, const std::vector<uint16_t>& corners)
{
    // Written as passed, not worked out from the corners, which lets a caller claim more faces
    // than the corners supply.
    Bytes b = U32(count);
    b << U8(0);
    for (uint32_t m : materials)
        b << U32(m);
    for (uint16_t c : corners)
        b << U16(c);
    return Chunk(0x1008, b);
}
inline Bytes MorphTarget(const std::vector<float>& positions)
{
    Bytes b = U8(0);
    for (float f : positions)
        Put(b, &f, 4);
    return Chunk(0x100E, b);
}
inline Bytes MorphTargetSet(const std::vector<Bytes>& targets)
{
    Bytes b = U16(static_cast<uint16_t>(targets.size()));
    for (const Bytes& t : targets)
        b << t;
    return Chunk(0x100D, b);
}
inline Bytes Bone(const std::string& name, const std::vector<uint32_t>& vertices, const std::vector<float>& weights)
{
    Bytes b = Str(name);
    // Only the vertices are counted. A weight list of another length shifts the matrix that
    // follows it.
    b << U32(static_cast<uint32_t>(vertices.size()));
    for (uint32_t v : vertices)
        b << U32(v);
    for (float w : weights)
        Put(b, &w, 4);
    b << Identity();
    return Chunk(0x1012, b);
}
inline Bytes Skin(const std::vector<Bytes>& bones)
{
    Bytes b = U16(static_cast<uint16_t>(bones.size()));
    for (const Bytes& bone : bones)
        b << bone;
    return Chunk(0x1011, b);
}
inline Bytes Geometry(uint32_t vertices, uint32_t faces, uint16_t flags, const std::vector<Bytes>& parts)
{
    Bytes b = U32(vertices);
    b << U32(faces) << U16(flags);
    for (const Bytes& p : parts)
        b << p;
    return Chunk(0x1007, b);
}
inline Bytes Atomic(const std::string& frame, const Bytes& geometry)
{
    Bytes b = Str(frame);
    b << U16(0) << geometry;
    return Chunk(0x1003, b);
}
inline Bytes File(const Bytes& rootFrame, const std::vector<Bytes>& atomics, const std::string& version = "1.1")
{
    Bytes clump = rootFrame;
    clump << U16(static_cast<uint16_t>(atomics.size()));
    for (const Bytes& a : atomics)
        clump << a;
    Bytes file = U16(0x1001);
    file << U32(static_cast<uint32_t>(version.size() + 1)) << Str(version) << Chunk(0x1002, clump);
    return file;
}

// One triangle on the root frame "Root", with the given extra geometry parts,
// the face count its faces chunk claims and the map chunks of its one material.
inline Bytes TriangleFile(const std::vector<Bytes>& extra = {}, uint32_t faceCount = 1, const Bytes& maps = {})
{
    std::vector<Bytes> parts = {MaterialSet({Material(1, 0, 0, maps)}), Faces(faceCount, {0}, {0, 1, 2}),
                                MorphTargetSet({MorphTarget({0, 0, 0, 0, 1, 0, 1, 0, 0})})};
    parts.insert(parts.end(), extra.begin(), extra.end());
    // The geometry header keeps 3 vertices and 1 face whatever faceCount is, so any other claim
    // contradicts both the header and the three corners.
    return File(Frame(0, "Root", 0), {Atomic("Root", Geometry(3, 1, 0, parts))});
}

}  // namespace modelbytes
