#!/usr/bin/python3
"""Writes the engine's binary fixture files from the file formats' byte
layouts, independently of the program's own writers, so that the readers are
checked against files the program did not make.

Formats so far: the chunk container every engine file uses (root chunk with
its version text, nested chunks), the legacy PVR texture file (52-byte
header, PVRTC levels filled with counting bytes), model files (a textured
cube with two materials and two morph targets, a two-bone skinned strip,
quads with vertex alpha or three and four morph targets, a cube whose root
frame leans 30 degrees), world files (a floor of two vertex tanks in a
three-sector tree, also under a ".bsp" name), terrain descriptions with
their height, alpha and auxiliary DIB maps and chunk records, GRS grass blade
files, entity XML over those models, the strip's skeleton animation and the
floor, scene files over the floor with a template library beside them;
navigation meshes (a 4 x 4 grid with and without its lookup tree, two
overlapping floors), waypoint graphs, and a demo scene (ground world,
walkable ramp, blocking wall, walking main entity, follow camera, navigation
mesh and waypoints).

    make_engine_fixtures.py           write tests/engine/fixtures/ and the fuzz seeds
    make_engine_fixtures.py --check   exit 1 when a checked-in file differs from a fresh run
"""
import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FIXTURES = os.path.join(ROOT, "tests", "engine", "fixtures")
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")

# ------------------------------------------------------------------ chunks
# Little-endian throughout, no padding. A chunk: u16 id, u32 size of what
# follows the header (nested chunks included). A string: u16 length, bytes.

ROOT_MODEL = 0x1001
ROOT_SKELETON = 0x2001
ROOT_UV = 0x3001
ROOT_WORLD = 0x4001


def string(text):
    data = text.encode("latin-1")
    return struct.pack("<H", len(data)) + data


def chunk(chunk_id, content, size=None):
    """size overrides the true content length (for damaged files)."""
    return struct.pack("<HI", chunk_id, len(content) if size is None else size) + content


def root(root_id, version):
    # The root's size is the version text's length + 1, never the body's.
    return struct.pack("<HI", root_id, len(version) + 1) + string(version)


# The body the chunk tests read with their small test serializer (root
# 0x1001, version "1.1"):
#   0x0100 "value":   u32 7, then 5 bytes a newer writer added (skipped)
#   0x0200 "name":    string "abc", string "" (two zero bytes)
#   0x0300 "group":   nested 0x0301 (u16 2, floats 1.5 -2.25) and an unknown 0x0399
#   0x0400 "vectors": Vec3 (1, 2, 3), Vec4 (4, 5, 6, 7)
def body_chunks():
    value = chunk(0x0100, struct.pack("<I", 7) + bytes([0xEE, 1, 2, 3, 4]))
    name = chunk(0x0200, string("abc") + string(""))
    floats = chunk(0x0301, struct.pack("<Hff", 2, 1.5, -2.25))
    unknown = chunk(0x0399, b"\x55" * 9)
    group = chunk(0x0300, floats + unknown)
    vectors = chunk(0x0400, struct.pack("<7f", 1, 2, 3, 4, 5, 6, 7))
    return value + name + group + vectors


def chunk_files():
    body = body_chunks()
    floats = chunk(0x0301, struct.pack("<Hff", 2, 1.5, -2.25))
    return {
        "chunk_root_model.bin": root(ROOT_MODEL, "1.1"),
        "chunk_body.bin": root(ROOT_MODEL, "1.1") + body,
        "chunk_version_10.bin": root(ROOT_MODEL, "1.0") + body,
        "chunk_version_blank.bin": root(ROOT_MODEL, "1.1 ") + body,
        "chunk_other_root.bin": root(ROOT_SKELETON, "1.1") + body,
        "chunk_world_root.bin": root(ROOT_WORLD, "1.0"),
        # The group claims more than the file holds.
        "chunk_past_end.bin": root(ROOT_MODEL, "1.1") + chunk(0x0300, floats, size=1000),
        # The nested chunk claims more than its parent holds.
        "chunk_past_parent.bin": root(ROOT_MODEL, "1.1")
        + chunk(0x0300, chunk(0x0301, struct.pack("<Hff", 2, 1.5, -2.25), size=40) + b"\0" * 4)
        + chunk(0x0400, struct.pack("<7f", 1, 2, 3, 4, 5, 6, 7)),
        # The string's length runs past the data.
        "chunk_string_past_end.bin": root(ROOT_MODEL, "1.1") + chunk(0x0200, struct.pack("<H", 500) + b"ab"),
        "chunk_empty.bin": b"",
    }


# ------------------------------------------------------------------ PVR
# Header (52 bytes, u32 each): header size, height, width, mip count,
# pixel-format flags (low byte 24 = PVRTC 2 bpp, 25 = 4 bpp), data size, bit
# count, red, green, blue and alpha masks, tag "PVR!", surface count.
# Then every level: max(w * h * bpp / 8, 32) bytes; sides halve per level.

def pvr_level_size(w, h, bpp):
    return max(w * h * bpp // 8, 32)


def filler(level, size):
    return bytes((level * 31 + j) & 0xFF for j in range(size))


def pvr(width, height, levels, pixel_type, alpha_mask=0, tag=b"PVR!", first=52, stored_levels=None,
        cut=None):
    bpp = 2 if pixel_type == 24 else 4
    header = struct.pack("<IIIIIIIIIII", first, height, width, levels, pixel_type, 0, bpp, 0, 0, 0,
                         alpha_mask) + tag + struct.pack("<I", 1)
    data = b""
    w, h = width, height
    for level in range(levels if stored_levels is None else stored_levels):
        data += filler(level, pvr_level_size(w, h, bpp))
        w >>= 1
        h >>= 1
    out = header + data
    return out if cut is None else out[:cut]


def pvr_files():
    return {
        # 4 bpp without alpha: format 11; levels 16, 8, 4, 2, 1 = 128, 32, 32, 32, 32 bytes.
        "pvr_4bpp_16.pvr": pvr(16, 16, 5, 25),
        # 2 bpp with an alpha mask: format 10; 64, 32, 32, 32, 32 bytes.
        "pvr_2bpp_alpha_16.pvr": pvr(16, 16, 5, 24, alpha_mask=0xFF000000),
        # 4 bpp with alpha, one level, 8 x 4: 32 bytes.
        "pvr_4bpp_alpha_8x4.pvr": pvr(8, 4, 1, 25, alpha_mask=1),
        "pvr_v3_magic.pvr": b"PVR\x03" + pvr(16, 16, 1, 25)[4:],
        "pvr_v3_magic_swapped.pvr": b"\x03RVP" + pvr(16, 16, 1, 25)[4:],
        "pvr_bad_tag.pvr": pvr(16, 16, 1, 25, tag=b"PVR?"),
        "pvr_pixel_type_13.pvr": pvr(16, 16, 1, 25)[:16] + bytes([13]) + pvr(16, 16, 1, 25)[17:],
        "pvr_mips_0.pvr": pvr(16, 16, 0, 25, stored_levels=1),
        "pvr_mips_2e31.pvr": pvr(16, 16, 1 << 31, 25, stored_levels=5),
        "pvr_levels_short.pvr": pvr(16, 16, 5, 25, cut=52 + 128 + 32 + 10),
        "pvr_header_short.pvr": pvr(16, 16, 1, 25, cut=40),
        # Sides a GL ES device could hold whose level-0 bytes (2^31) overflow an int.
        "pvr_level_overflow.pvr": struct.pack("<IIIIIIIIIII", 52, 65536, 65536, 1, 25, 0, 4, 0, 0, 0, 0)
        + b"PVR!" + struct.pack("<I", 1) + b"\0" * 64,
        # Sides far past anything a device holds.
        "pvr_huge_sides.pvr": struct.pack("<IIIIIIIIIII", 52, 0xFFFFFFFF, 0xFFFFFFFF, 1, 25, 0, 4, 0, 0, 0, 0)
        + b"PVR!" + struct.pack("<I", 1) + b"\0" * 64,
    }



# ------------------------------------------------------------------ models
# Model files (root 0x1001, "1.1"): a clump chunk holding the root frame
# chunk (frames nest their sibling and child chunks), a u16 atomic count and
# the atomic chunks; an atomic holds its frame name, a u16 frame id and its
# geometry chunk with the material set, faces, texture coordinates, morph
# targets (each with sphere and box chunks) and skin sub-chunks.

IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def translation(x, y, z):
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1)


def frame(frame_id, name, local=IDENTITY, sibling=b"", child=b""):
    flags = (1 if sibling else 0) | (2 if child else 0)
    body = struct.pack("<H", frame_id) + string(name) + struct.pack("<16f", *local) + bytes([flags])
    return chunk(0x1004, body + sibling + child)


def diffuse_map(name, u=1, v=1, tex_set=0, transform=(1, 0, 0, 1, 0, 0)):
    return chunk(0x1015, string(name) + bytes([u, v, tex_set]) + struct.pack("<6f", *transform))


def material(diffuse, maps=b"", specular=(0, 0, 0), power=0, ambient=(0, 0, 0), emissive=(0, 0, 0)):
    values = tuple(diffuse) + tuple(specular) + (power,) + tuple(ambient) + tuple(emissive)
    return chunk(0x1006, struct.pack("<14f", *values) + maps)


def material_set(materials):
    return chunk(0x1005, struct.pack("<H", len(materials)) + b"".join(materials))


def faces(materials, corners, wide=False):
    body = struct.pack("<IB", len(materials), 1 if wide else 0) + struct.pack("<%dI" % len(materials), *materials)
    flat = [i for face in corners for i in face]
    body += struct.pack("<%d%s" % (len(flat), "I" if wide else "H"), *flat)
    return chunk(0x1008, body)


def tex_coords(sets):
    body = bytes([len(sets)])
    for coords in sets:
        body += b"".join(struct.pack("<2f", *uv) for uv in coords)
    return chunk(0x100A, body)


def bounds_of(points):
    lo = [min(p[i] for p in points) for i in range(3)]
    hi = [max(p[i] for p in points) for i in range(3)]
    centre = [sum(p[i] for p in points) / len(points) for i in range(3)]
    radius = max(sum((p[i] - centre[i]) ** 2 for i in range(3)) ** 0.5 for p in points)
    sphere = chunk(0x1014, struct.pack("<4f", *centre, radius))
    box = chunk(0x1013, struct.pack("<6f", *lo, *hi))
    return sphere, box


def morph_target(positions, normals=None, with_bounds=True):
    body = bytes([1 if normals else 0]) + b"".join(struct.pack("<3f", *p) for p in positions)
    if normals:
        body += b"".join(struct.pack("<3f", *n) for n in normals)
    if with_bounds:
        sphere, box = bounds_of(positions)
        body += sphere + box
    return chunk(0x100E, body)


def morph_target_set(targets):
    return chunk(0x100D, struct.pack("<H", len(targets)) + b"".join(targets))


def bone(name, influences, offset=IDENTITY):
    body = string(name) + struct.pack("<I", len(influences))
    body += b"".join(struct.pack("<I", v) for v, _ in influences)
    body += b"".join(struct.pack("<f", w) for _, w in influences)
    return chunk(0x1012, body + struct.pack("<16f", *offset))


def skin(bones):
    return chunk(0x1011, struct.pack("<H", len(bones)) + b"".join(bones))


def geometry(vertex_count, face_count, flags, parts):
    return chunk(0x1007, struct.pack("<IIH", vertex_count, face_count, flags) + b"".join(parts))


def atomic(frame_name, geometry_chunk, frame_id=0):
    return chunk(0x1003, string(frame_name) + struct.pack("<H", frame_id) + geometry_chunk)


def clump(root_frame, atomics):
    return chunk(0x1002, root_frame + struct.pack("<H", len(atomics)) + b"".join(atomics))


def model_file(root_frame, atomics, version="1.1"):
    return root(ROOT_MODEL, version) + clump(root_frame, atomics)


# The cube: 24 vertices (four per face, each face its own normal), 12
# triangles wound clockwise seen from outside (the engine is left-handed).
# Faces -z, +z, -y, +y use material 0 (red, untextured); -x, +x material 1
# (white, textured by "cube_green"). Face materials are interleaved so that
# the reader's sort has work to do. A second morph target is the cube at
# twice the size.
CUBE_FACES = [
    # normal, the four corners seen from outside, clockwise from bottom left
    ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)], 0),
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)], 1),
    ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)], 0),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)], 1),
    ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)], 0),
    ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)], 0),
]


def cube_parts():
    positions, normals, uvs, materials, corners = [], [], [], [], []
    for normal, quad, mat in CUBE_FACES:
        base = len(positions)
        positions += quad
        normals += [normal] * 4
        uvs += [(0, 1), (0, 0), (1, 0), (1, 1)]
        materials += [mat, mat]
        corners += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return positions, normals, uvs, materials, corners


def cube_model():
    positions, normals, uvs, materials, corners = cube_parts()
    mats = material_set([
        material((1, 0, 0, 1)),
        material((1, 1, 1, 1), maps=diffuse_map("cube_green", u=1, v=1)),
    ])
    big = [(2 * x, 2 * y, 2 * z) for x, y, z in positions]
    geo = geometry(24, 12, 0x2 | 0x4 | 0x10, [
        mats,
        faces(materials, corners),
        tex_coords([uvs]),
        morph_target_set([morph_target(positions, normals), morph_target(big, normals)]),
    ])
    return model_file(frame(0, "Cube"), [atomic("Cube", geo)])


# The strip: six vertices along x (x = 0, 1, 2 at y = -0.5 and 0.5), four
# triangles, on frames Root > Bone1 > Bone2 (Bone2 one unit along x). Bone1
# moves x = 0 fully and x = 1 by half; Bone2 moves x = 1 by half and x = 2
# fully. Bone2's offset takes the mesh into its space (one unit back).
def strip_model():
    positions = [(0, -0.5, 0), (0, 0.5, 0), (1, -0.5, 0), (1, 0.5, 0), (2, -0.5, 0), (2, 0.5, 0)]
    normals = [(0, 0, -1)] * 6
    corners = [(0, 1, 3), (0, 3, 2), (2, 3, 5), (2, 5, 4)]
    geo = geometry(6, 4, 0x2, [
        material_set([material((1, 1, 1, 1))]),
        faces([0, 0, 0, 0], corners),
        morph_target_set([morph_target(positions, normals)]),
        skin([
            bone("Bone1", [(0, 1.0), (1, 1.0), (2, 0.5), (3, 0.5)]),
            bone("Bone2", [(2, 0.5), (3, 0.5), (4, 1.0), (5, 1.0)], offset=translation(-1, 0, 0)),
        ]),
    ])
    bones = frame(1, "Bone1", child=frame(2, "Bone2", local=translation(1, 0, 0)))
    return model_file(frame(0, "Root", child=bones), [atomic("Root", geo)])


# The strip again, 2,500 columns long (5,000 vertices) with weights sliding
# from Bone1 to Bone2 along x: the benchmarks' skinned model.
def long_strip_model(columns=2500):
    xs = [2.0 * c / (columns - 1) for c in range(columns)]
    positions = [(x, y, 0) for x in xs for y in (-0.5, 0.5)]
    corners = []
    for c in range(columns - 1):
        a, b, d, e = 2 * c, 2 * c + 1, 2 * c + 2, 2 * c + 3
        corners += [(a, b, e), (a, e, d)]
    second = [(i, positions[i][0] / 2) for i in range(len(positions))]
    first = [(i, 1 - w) for i, w in second]
    geo = geometry(len(positions), len(corners), 0x2, [
        material_set([material((1, 1, 1, 1))]),
        faces([0] * len(corners), corners),
        morph_target_set([morph_target(positions, [(0, 0, -1)] * len(positions))]),
        skin([bone("Bone1", first), bone("Bone2", second, offset=translation(-1, 0, 0))]),
    ])
    bones = frame(1, "Bone1", child=frame(2, "Bone2", local=translation(1, 0, 0)))
    return model_file(frame(0, "Root", child=bones), [atomic("Root", geo)])


def png(width, height, rgba_rows):
    """A minimal RGBA PNG (colour type 6) from rows of (r, g, b, a) tuples."""
    def png_chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"".join(bytes(px) for px in row) for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


# The quad: (-1, -1) to (1, 1) at z = 0 facing -z, two triangles, one
# opaque white material. With colours, every vertex is opaque white but the
# last, whose alpha byte is 0xFE; the morph variants carry 3 or 4 targets,
# target k the quad scaled by k + 1.
QUAD = [(-1, -1, 0), (-1, 1, 0), (1, 1, 0), (1, -1, 0)]
QUAD_CORNERS = [(0, 1, 2), (0, 2, 3)]


def quad_model(colors=None, targets=1):
    normals = [(0, 0, -1)] * 4
    flags = 0x2 | (0x1 if colors else 0)
    parts = [material_set([material((1, 1, 1, 1))]), faces([0, 0], QUAD_CORNERS)]
    if colors:
        parts.append(chunk(0x1009, struct.pack("<4I", *colors)))
    scaled = [[(x * (k + 1), y * (k + 1), z) for x, y, z in QUAD] for k in range(targets)]
    parts.append(morph_target_set([morph_target(p, normals) for p in scaled]))
    return model_file(frame(0, "Quad"), [atomic("Quad", geometry(4, 2, flags, parts))])


# The cube on a root frame turned 30 degrees about z: its up axis leans.
LEAN = (0.8660254, 0.5, 0, 0, -0.5, 0.8660254, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def lean_cube_model():
    positions, normals, uvs, materials, corners = cube_parts()
    geo = geometry(24, 12, 0x2 | 0x10, [
        material_set([material((1, 0, 0, 1)), material((0, 0, 1, 1))]),
        faces(materials, corners),
        morph_target_set([morph_target(positions, normals)]),
    ])
    return model_file(frame(0, "Cube", local=LEAN), [atomic("Cube", geo)])


# A footprint: the quad laid flat (y = 0, facing up), open at its edges, as
# a blocking or walkable mesh is.
def footprint_model():
    flat = [(x, 0, y) for x, y, _ in QUAD]
    geo = geometry(4, 2, 0x2, [material_set([material((1, 1, 1, 1))]), faces([0, 0], QUAD_CORNERS),
                               morph_target_set([morph_target(flat, [(0, 1, 0)] * 4)])])
    return model_file(frame(0, "Footprint"), [atomic("Footprint", geo)])


def model_files():
    return {
        "model_lean.mdl": lean_cube_model(),
        "model_footprint.mdl": footprint_model(),
        "model_strip_5000.mdl": long_strip_model(),
        "model_cube.mdl": cube_model(),
        "model_strip.mdl": strip_model(),
        "model_quad_alpha.mdl": quad_model(colors=[0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFFFFFF]),
        "model_quad_morph3.mdl": quad_model(targets=3),
        "model_quad_morph4.mdl": quad_model(targets=4),
        "cube_green.png": png(2, 2, [[(0, 255, 0, 255)] * 2] * 2),
    }


# ------------------------------------------------------------------ worlds
# World files (root 0x4001, "1.0"): a world chunk 0x4002 holding the material
# set (model-file material chunks), the vertex-tank set 0x4004 (u16 count, u16
# format flags; tanks 0x4005: u16 vertex count, u16 material, positions,
# normals 0x02, u32 colours 0x01, uv#0 0x10|0x20, uv#1 0x20) and the root
# sector 0x4003 (u8 split axis, u8 child flags, box 0x4008, face-tank set
# 0x4006 of face tanks 0x4007: u16 tank, u16 face count, u16 indices; then
# the child sectors nested inside).

WORLD_FLAGS = 0x01 | 0x02 | 0x10


def world_tank(material_index, positions, flags=WORLD_FLAGS, size=None):
    n = len(positions)
    body = struct.pack("<HH", n, material_index) + b"".join(struct.pack("<3f", *p) for p in positions)
    if flags & 0x02:
        body += struct.pack("<3f", 0, 1, 0) * n
    if flags & 0x01:
        body += b"".join(struct.pack("<I", 0xFF000000 | (i * 0x10101)) for i in range(n))
    if flags & 0x30:
        body += b"".join(struct.pack("<2f", p[0] / 10, p[2] / 10) for p in positions)
    if flags & 0x20:
        body += b"".join(struct.pack("<2f", p[2] / 10, p[0] / 10) for p in positions)
    return chunk(0x4005, body, size)


def world_tank_set(tanks, flags=WORLD_FLAGS):
    return chunk(0x4004, struct.pack("<HH", len(tanks), flags) + b"".join(tanks))


def face_tank(tank_index, triangles):
    flat = [i for t in triangles for i in t]
    return chunk(0x4007, struct.pack("<HH", tank_index, len(triangles)) + struct.pack("<%dH" % len(flat), *flat))


def sector(axis, lo, hi, face_tanks, first=b"", second=b""):
    flags = (1 if first else 0) | (2 if second else 0)
    box = chunk(0x4008, struct.pack("<6f", *lo, *hi))
    faces = chunk(0x4006, struct.pack("<H", len(face_tanks)) + b"".join(face_tanks))
    return chunk(0x4003, bytes([axis, flags]) + box + faces + first + second)


def world_file(parts):
    return root(ROOT_WORLD, "1.0") + chunk(0x4002, b"".join(parts))


# A floor of 10 x 10 on y = 0 in two tanks, split along z at 5: the first
# child holds the near half (tank 0), the second the far half (tank 1, and one
# triangle of tank 0 that reaches across). Materials: plain red; "cube_green"
# moved by half a texture along u; a dual material of three maps; an
# environment-mapped one without bump map. Address modes belong to the
# texture, so every use of one texture names the same modes.
def world_materials():
    return material_set([
        material((1, 0, 0, 1)),
        material((1, 1, 1, 1), maps=diffuse_map("cube_green", u=1, v=0, transform=(1, 0, 0, 1, 0.5, 0))),
        material((1, 1, 1, 0.5), maps=diffuse_map("cube_green", u=1, v=0)
                 + diffuse_map("world_blue", u=0, v=2, tex_set=1) + diffuse_map("cube_green", u=1, v=0, tex_set=1),
                 specular=(0.5, 0.5, 0.5), power=8),
        material((0.5, 0.5, 0.5, 1), maps=chunk(0x1016, string("cube_green") + string("")),
                 ambient=(0.2, 0.2, 0.2), emissive=(0.1, 0, 0)),
    ])


NEAR = [(0, 0, 0), (10, 0, 0), (10, 0, 5), (0, 0, 5)]
FAR = [(0, 0, 5), (10, 0, 5), (10, 0, 10), (0, 0, 10)]


def world_tree():
    near = sector(0, (0, 0, 0), (10, 0, 5), [face_tank(0, [(0, 3, 2), (0, 2, 1)])])
    far = sector(0, (0, 0, 5), (10, 0, 10), [face_tank(1, [(0, 3, 2), (0, 2, 1)]), face_tank(0, [(3, 2, 1)])])
    return sector(2, (0, 0, 0), (10, 0, 10), [], near, far)


def world_files():
    tanks = world_tank_set([world_tank(0, NEAR), world_tank(1, FAR)])
    unknown = chunk(0x4999, b"a newer writer's chunk")
    # Declared to end inside the colours: positions and normals fit.
    short = world_tank_set([world_tank(0, NEAR, size=4 + 4 * 12 + 4 * 12 + 8)])
    return {
        "world_floor.wld": world_file([world_materials(), tanks, world_tree()]),
        "world_unknown_chunk.wld": world_file([world_materials(), unknown, tanks, world_tree()]),
        "world_tank_short.wld": world_file([world_materials(), short]),
        "world_blue.png": png(2, 2, [[(0, 0, 255, 255)] * 2] * 2),
    }


# ------------------------------------------------------------------ animations
# Skeleton file: root 0x2001 "1.1", chunk 0x2002 (f32 duration, u16 tracks),
# tracks 0x2003 (string bone name, u16 bone id, u32 keys, 44-byte keys:
# time, rotation xyzw, scale xyz, translation xyz).
# UV file: root 0x3001 "1.2", chunk 0x3002 (f32 duration, u16 tracks),
# tracks 0x3003 (u16 atomic, u16 material, u8 stage, u8 hold, u32 keys,
# 36-byte keys: time, rotation xyzw, scale uv, offset uv).

def skeleton_track(name, bone_id, keys, count=None):
    body = string(name) + struct.pack("<HI", bone_id, len(keys) if count is None else count)
    for time, rotation, scale, move in keys:
        body += struct.pack("<11f", time, *rotation, *scale, *move)
    return chunk(0x2003, body)


def skeleton_file(duration, tracks):
    return root(ROOT_SKELETON, "1.1") + chunk(0x2002, struct.pack("<fH", duration, len(tracks)) + b"".join(tracks))


def uv_track(atomic_index, material_index, stage, hold, keys):
    body = struct.pack("<HHBBI", atomic_index, material_index, stage, hold, len(keys))
    for time, rotation, scale, offset in keys:
        body += struct.pack("<9f", time, *rotation, *scale, *offset)
    return chunk(0x3003, body)


def uv_file(duration, tracks):
    return root(ROOT_UV, "1.2") + chunk(0x3002, struct.pack("<fH", duration, len(tracks)) + b"".join(tracks))


TURN = (0, 0.7071067690849304, 0, 0.7071067690849304)
STILL = (0, 0, 0, 1)


def walk_tracks():
    hip = skeleton_track("Hip", 1, [(0, STILL, (1, 1, 1), (0, 1, 0)),
                                     (0.5, TURN, (1, 1, 1), (0, 1.25, 0.5)),
                                     (1, STILL, (1, 1, 1), (0, 1, 1))])
    knee = skeleton_track("Knee", 2, [(0, STILL, (1, 1, 1), (0, -0.5, 0)),
                                       (1, TURN, (1, 2, 1), (0, -0.5, 0))])
    return hip, knee


def animation_files():
    hip, knee = walk_tracks()
    scroll = uv_track(0, 0, 0, 0, [(0, STILL, (1, 1), (0, 0)), (2, STILL, (1, 1), (1, 0.5))])
    blink = uv_track(1, 2, 1, 1, [(0, STILL, (2, 2), (0, 0)), (1, STILL, (2, 2), (0.5, 0))])
    return {
        "anim_walk.ska": skeleton_file(1, [hip, knee]),
        # The knee's track has no keys: it stays empty, the hip loads.
        "anim_zero_keys.ska": skeleton_file(1, [hip, skeleton_track("Knee", 2, [])]),
        "anim_zero_duration.ska": skeleton_file(0, [hip]),
        "anim_scroll.uva": uv_file(2, [scroll, blink]),
        # The strip's second bone held one unit up: the strip bends.
        "anim_strip_bend.ska": skeleton_file(1, [skeleton_track("Bone2", 2, [(0, STILL, (1, 1, 1), (1, 1, 0)),
                                                                            (1, STILL, (1, 1, 1), (1, 1, 0))])]),
    }


# ------------------------------------------------------------------ emitters
# Seeds of the emitter fuzz target: u32 length, a model file (written as
# "m.mdl" beside the document), then an Emitter's XML naming it.

EMITTER_XML = (
    "<Emitter><EmitRate>40</EmitRate><LifeSpan>1</LifeSpan><Speed>2</Speed>"
    "<IsBillboardMesh>{billboard}</IsBillboardMesh><UseMeshNormalAsVelocity>{normals}</UseMeshNormalAsVelocity>"
    "<MeshObject>m.mdl</MeshObject>{extra}<Modifiers>"
    "<Attractor><Position>0 1 0</Position><InnerRadius>0.5</InnerRadius><Force>2</Force></Attractor>"
    "<Deflector><PlaneNormal>0 1 0</PlaneNormal><Elasticity>0.5</Elasticity></Deflector>"
    "<Sprite></Sprite></Modifiers></Emitter>")


def emitter_seed(model, billboard=1, normals=1, extra=""):
    text = EMITTER_XML.format(billboard=billboard, normals=normals, extra=extra).encode()
    return struct.pack("<I", len(model)) + model + text


def emitter_seeds():
    cube = cube_model()
    return {
        "cube_normals.bin": emitter_seed(cube),
        "cube_cone_objects.bin": emitter_seed(cube, billboard=0, normals=0,
                                              extra="<EmitObject><Dummy></Dummy></EmitObject>"),
        "strip.bin": emitter_seed(strip_model()),
        "no_model.bin": emitter_seed(b""),
    }


# ------------------------------------------------------------------ material sets
# Material-set XML: every key, every flag bit, two overrides of one material,
# tracks animating the colour, hostile numbers.

def material_set_seeds():
    def leaf(name, value):
        return "<%s>%s</%s>" % (name, value, name)

    def material(*children):
        return "<Material>" + "".join(children) + "</Material>"

    colour_tracks = ("<Tracks>" + leaf("Duration", "1") + leaf("Loopable", "1")
                     + "<Track>" + leaf("Name", "Color") + leaf("Type", "3") + leaf("Key", "0 0 0 0")
                     + leaf("Key", "1 1 0.5 0") + "</Track>"
                     + "<Track>" + leaf("Name", "uvOffset0") + leaf("Type", "2") + leaf("Key", "0 0 0")
                     + leaf("Key", "1 1 1") + "</Track></Tracks>")
    return {
        "full.xml": "<MaterialSet>" + material(
            leaf("Name", "skin"), leaf("RefMaterial", "1"), leaf("Flags", "1023"),
            "<Texture0><FileName>cube_green.png</FileName><AddressMode>2</AddressMode></Texture0>",
            leaf("Texture1", "world_blue"), leaf("AlphaTestThreshold", "0.5"), leaf("Color", "0.5 0.25 1"),
            leaf("Opacity", "0.75"), leaf("uvOffset0", "0.5 0.5"), leaf("uvOffset1", "0.25 0"),
            leaf("BlendFactor", "0.5")) + material(leaf("RefMaterial", "0"), leaf("Color", "0 1 0")) + "</MaterialSet>",
        "tracks.xml": "<MaterialSet>" + material(leaf("Flags", "8"), colour_tracks) + "</MaterialSet>",
        "hostile.xml": "<MaterialSet>" + material(leaf("RefMaterial", "2147483648"), leaf("Flags", "-1"),
                                                  leaf("AlphaTestThreshold", "1e39"), leaf("Color", "nan inf -inf"))
                       + material(leaf("RefMaterial", "-7"), leaf("uvOffset1", "1e38")) + "</MaterialSet>",
    }


# ------------------------------------------------------------------ animation sets
# Animation-set XML: loops, a locked entry, a delta layer, a NextAnim cycle
# (a -> b -> a), events across the wrap, root motion, a missing file, a
# duplicate name, an entry without MorphRange.

def animation_set_seeds():
    def leaf(name, value):
        return "<%s>%s</%s>" % (name, value, name)

    def entry(name, *children):
        return "<Animation>" + leaf("Name", name) + "".join(children) + "</Animation>"

    morph = leaf("MorphRange", "0 3")
    events = ("<Events><Event>" + leaf("Time", "0.95") + leaf("Name", "late") + "</Event><Event>"
              + leaf("Time", "0.1") + leaf("Name", "early") + leaf("Data", "x") + "</Event></Events>")
    return {
        "states.xml": "<AnimationSet>" + leaf("BlendDuration", "0.3") + leaf("PlaySpeed", "1")
        + entry("idle", morph, leaf("NextAnim", "idle"), leaf("Duration", "1"), events,
                leaf("PositionKey", "0 0 0 0"), leaf("PositionKey", "1 1 0 2"))
        + entry("attack", morph, leaf("Locked", "1"), leaf("NextAnim", "idle"), leaf("FinishEvent", "1"), events)
        + entry("wave", morph, leaf("Delta", "1"), leaf("Duration", "0.5"))
        + entry("blink", morph, leaf("Duration", "0.0005"), leaf("NextAnim", "idle"), leaf("RandomStart", "1"))
        + leaf("CurrentAnim", "attack") + "</AnimationSet>",
        "cycle.xml": "<AnimationSet>" + entry("a", morph, leaf("NextAnim", "b"), leaf("Duration", "0.2"))
        + entry("b", morph, leaf("NextAnim", "a"), leaf("Duration", "0"))
        + entry("a", morph, leaf("Locked", "1")) + entry("nomorph") + leaf("CurrentAnim", "a") + "</AnimationSet>",
        "hostile.xml": "<AnimationSet>" + leaf("PlaySpeed", "-1e39")
        + entry("f", leaf("ANM", "missing.ska"), leaf("NextAnim", "f"))
        + entry("m", leaf("MorphRange", "2147483647 -2147483648"), leaf("Duration", "nan"),
                leaf("PositionKey", "inf 1 2 3"), leaf("PositionKey", "nan"))
        + leaf("CurrentAnim", "f") + "</AnimationSet>",
    }


# ------------------------------------------------------------------ entities
# Entity XML (type "Entity"): the skinned strip with its bend animation, two
# joints on its bones, a material override, a shadow, the cube as blocking
# mesh and the quad as walkable mesh; paths relative to the fixture folder,
# where the floor world lies too. Damaged variants name missing files, a
# shadow without "Size", duplicate names, a NextAnim cycle, absent bones and
# RefMaterial 2^31.

def entity_files():
    def leaf(name, value):
        return "<%s>%s</%s>" % (name, value, name)

    def joint(name, *children):
        return "<Joint>" + leaf("Name", name) + "".join(children) + "</Joint>"

    def anim(name, *children):
        return "<Animation>" + leaf("Name", name) + "".join(children) + "</Animation>"

    animations = ("<AnimationSet>" + leaf("BlendDuration", "0")
                  + anim("bend", leaf("ANM", "anim_strip_bend.ska"), leaf("NextAnim", "bend"))
                  + leaf("CurrentAnim", "bend") + "</AnimationSet>")
    joints = ("<JointSet>" + joint("tip", leaf("BoneName", "Bone2"), leaf("Offset", "1 0 0"))
              + joint("base", leaf("BoneIndex", "0"), leaf("AxisX", "-x"), leaf("AxisY", "Y"), leaf("Scale", "2"),
                      leaf("BoneRotation", "0 90 0"))
              + "</JointSet>")
    materials = ("<MaterialSet><Material>" + leaf("RefMaterial", "0") + leaf("Flags", "0")
                 + leaf("Color", "1 0.5 0.25") + "</Material></MaterialSet>")
    shadow = "<Shadow>" + leaf("Size", "64") + leaf("BlurPass", "2") + leaf("Opacity", "0.8") + leaf("KeepFresh", "0") + "</Shadow>"
    full = ("<Entity>" + leaf("Name", "strip") + leaf("P2M", "model_strip.mdl") + leaf("SeeThrough", "1")
            + leaf("CameraCollidable", "1") + leaf("EnableViewTest", "0") + leaf("ShadowReceiver", "1")
            + animations + joints + materials + shadow
            + leaf("BlockingMesh", "model_footprint.mdl") + leaf("WalkableMesh", "model_footprint.mdl")
            + leaf("Position", "1 2 3") + leaf("Scale", "2") + leaf("Direction", "-90") + leaf("Walkable", "1")
            + leaf("Selectable", "1") + leaf("Opacity", "0.5") + "</Entity>")
    broken = ("<Entity>" + leaf("P2M", "missing.mdl") + leaf("P2U", "missing.uva")
              + "<AnimationSet>" + anim("a", leaf("MorphRange", "0 1"), leaf("NextAnim", "b"))
              + anim("b", leaf("MorphRange", "0 1"), leaf("NextAnim", "a")) + anim("a", leaf("MorphRange", "0 1"))
              + anim("m", leaf("ANM", "missing.ska")) + leaf("CurrentAnim", "a") + "</AnimationSet>"
              + "<JointSet>" + joint("j", leaf("BoneName", "NoSuchBone")) + joint("j", leaf("BoneIndex", "99"))
              + joint("k", leaf("AxisZ", "w")) + "</JointSet>"
              + "<MaterialSet><Material>" + leaf("RefMaterial", "2147483648") + "</Material></MaterialSet>"
              + "<Shadow>" + leaf("BlurPass", "3") + "</Shadow>"
              + leaf("BlockingMesh", "missing.mdl") + leaf("WalkableMesh", "")
              + leaf("LightmapName", "missing.png") + leaf("Scale", "0 -1 nan") + "</Entity>")
    lean = ("<Entity>" + leaf("P2M", "model_lean.mdl") + "<Shadow>" + leaf("Size", "300") + "</Shadow>"
            + leaf("Direction", "45") + "</Entity>")
    scrolling = ("<Entity>" + leaf("Name", "sign") + leaf("P2M", "model_cube.mdl") + leaf("P2U", "anim_scroll.uva")
                 + leaf("AlignToGround", "1") + leaf("RenderChildFirst", "1") + "</Entity>")
    return {
        "entity_strip.xml": full,
        "entity_scrolling.xml": scrolling,
        "entity_broken.xml": broken,
        "entity_lean.xml": lean,
    }



# ------------------------------------------------------------------ terrain
# A ".terrain.xml" description and its data files in tests/engine/fixtures/
# terrain/. The DIBs are the terrain's own form, not standard pictures:
# 54-byte header, grey palette for 1, 4 and 8 bits, rows of width x bits / 8
# bytes without padding, row 0 first (one-bit maps: most significant bit
# first, bits running on across rows, the last row stored first).

def dib(width, height, bits, pixels, claim=None):
    entries = {1: 2, 4: 16, 8: 256}.get(bits, 0)
    palette = b"".join(bytes([i, i, i, 255]) for i in range(entries))
    offset = 54 + len(palette)
    header = struct.pack("<HIIIIIIHHIIIIII", 19778, offset + len(pixels), 0, offset, 40,
                         width, height if claim is None else claim, 1, bits, 0, 0, 2834, 2834, 0, 0)
    return header + palette + pixels


def heights16(width, height, fn):
    return b"".join(struct.pack("<H", fn(x, z)) for z in range(height) for x in range(width))


def bits1(width, height, set_cells):
    """set_cells: (x, row) pairs, row 0 first; stored from the last row."""
    data = bytearray((width * height + 7) // 8)
    for x, row in set_cells:
        bit = (height - 1 - row) * width + x
        data[bit >> 3] |= 0x80 >> (bit & 7)
    return bytes(data)


def chunk_record(lo, hi, error, layers):
    ids = list(layers) + [255] * (32 - len(layers))
    return struct.pack("<fffI", lo, hi, error, len(layers)) + bytes(ids)


def terrain_xml(name, size="32 32", chunk=16, layers=(), aux=(), extra="", scale="2 256 2", position="0 0 0"):
    def layer(texture, scale_uv="1 1"):
        return ("<Layer><Name>%s</Name><TextureFile>%s</TextureFile><Scale>%s</Scale><Pan>0 0</Pan>"
                "<AlphaRatio>2</AlphaRatio><Alphamap/></Layer>" % (texture.split(".")[0], texture, scale_uv))
    text = "<Terrain>\r\n"
    text += "<Name>%s</Name><DataFolder>.</DataFolder>\r\n" % name
    text += "<Position>%s</Position><Scale>%s</Scale>\r\n" % (position, scale)
    text += "<HeightmapSize>%s</HeightmapSize><MeshQuality>20</MeshQuality><SkirtHeight>0.1</SkirtHeight>\r\n" % size
    text += "<ChunkSize>%d</ChunkSize>\r\n" % chunk
    if layers:
        text += "<Layers>" + "".join(layer(t) for t in layers) + "</Layers>\r\n"
    text += "<ShadowColor>2130706432</ShadowColor>\r\n"
    if aux:
        text += "<AuxLayers>" + "".join("<Layer><Name>%s</Name></Layer>" % a for a in aux) + "</AuxLayers>\r\n"
    text += extra
    text += "</Terrain>\r\n"
    return text.encode()


AUX_NAMES = ["NAV_LAYER", "SETUP_LAYER"] + ["WEATHER_LAYER%d" % i for i in range(1, 9)] + [
    "LIGHTMAP_LAYER", "WATER_LAYER"]

RIVER = ("<River><GridSize>50</GridSize><Height>3</Height>"
         "<Layer1><Texture>world_blue.png</Texture><Opacity>0.5</Opacity><UV>2 1</UV><UV_Speed>0.5 0</UV_Speed></Layer1>"
         "<Layer2><Texture>missing_water.png</Texture><Opacity>0.25</Opacity><UV>1 1</UV><UV_Speed>0 0.1</UV_Speed></Layer2>"
         "</River>\r\n")
WATER = ("<WaterEffect><WaveHeight>2</WaveHeight><Opacity>0.5</Opacity><Reflectivity>0.75</Reflectivity>"
         "<WaterLevel>3</WaterLevel><uvMoveDir>0.5 0.25</uvMoveDir></WaterEffect>\r\n")


def terrain_files():
    files = {}
    half = lambda x, z: 0x8000
    ramp = lambda x, z: min(65535, x * 2048)
    # "flat": every sample at half height, no layers; navigation all 64.
    files["flat.terrain.xml"] = terrain_xml("flat", aux=AUX_NAMES[:1])
    files["flat.heightmap.dib"] = dib(32, 32, 16, heights16(32, 32, half))
    files["flat.auxmap0.dib"] = dib(64, 64, 8, bytes([64]) * 64 * 64)
    # "ramp": heights rise along x; two layers (the first everywhere, the
    # second at 128 over the left half); navigation blocked in columns 40..43;
    # a light map; a water map with one cell; a river and a water effect.
    files["ramp.terrain.xml"] = terrain_xml(
        "ramp", layers=("world_blue.png", "cube_green.png"), aux=AUX_NAMES, extra=RIVER + WATER)
    files["ramp.heightmap.dib"] = dib(32, 32, 16, heights16(32, 32, ramp))
    files["ramp.alphamap0.dib"] = dib(64, 64, 8, bytes([255]) * 64 * 64)
    files["ramp.alphamap1.dib"] = dib(64, 64, 8, bytes(([128] * 32 + [0] * 32) * 64))
    nav = bytearray([64]) * (64 * 64)
    for z in range(64):
        for x in range(40, 44):
            nav[z * 64 + x] = 1
    files["ramp.auxmap0.dib"] = dib(64, 64, 8, bytes(nav))
    files["ramp.auxmap10.dib"] = dib(8, 8, 8, bytes([200]) * 64)
    files["ramp.auxmap11.dib"] = dib(8, 2, 1, bits1(8, 2, [(0, 1)]))
    # "oblong": 64 x 32 samples, chunk size 16, with its 21 chunk records.
    files["oblong.terrain.xml"] = terrain_xml("oblong", size="64 32", chunk=16, layers=("world_blue.png",))
    files["oblong.heightmap.dib"] = dib(64, 32, 16, heights16(64, 32, half))
    files["oblong.alphamap0.dib"] = dib(128, 64, 8, bytes([255]) * 128 * 64)
    files["oblong.chunk"] = b"".join(chunk_record(0.5, 0.5, 0.01 * i, [0]) for i in range(21))
    # Damaged sets: each refused as a whole.
    files["short.terrain.xml"] = terrain_xml("short")
    files["short.heightmap.dib"] = dib(32, 32, 16, heights16(32, 16, half), claim=32)
    files["smallmap.terrain.xml"] = terrain_xml("smallmap")
    files["smallmap.heightmap.dib"] = dib(16, 16, 16, heights16(16, 16, half))
    files["shortchunk.terrain.xml"] = terrain_xml("shortchunk", size="64 32")
    files["shortchunk.heightmap.dib"] = dib(64, 32, 16, heights16(64, 32, half))
    files["shortchunk.chunk"] = b"".join(chunk_record(0, 1, 0, []) for i in range(20))
    files["nochunk.terrain.xml"] = terrain_xml("flat", chunk=0)
    files["bigchunk.terrain.xml"] = terrain_xml("flat", chunk=300)
    files["huge.terrain.xml"] = terrain_xml("flat", size="32768 32768", chunk=16)
    files["nanscale.terrain.xml"] = terrain_xml("flat", scale="nan 256 2")
    files["missing.terrain.xml"] = terrain_xml("nothere")
    # 33 layers (the first 32 are taken) and 11 auxiliary children.
    files["many.terrain.xml"] = terrain_xml("flat", layers=("world_blue.png",) * 33, aux=AUX_NAMES[:11])
    # A water map of an odd width.
    files["oddwater.terrain.xml"] = terrain_xml("oddwater", aux=AUX_NAMES, extra=RIVER)
    files["oddwater.heightmap.dib"] = dib(32, 32, 16, heights16(32, 32, half))
    files["oddwater.auxmap11.dib"] = dib(5, 3, 1, bits1(5, 3, [(4, 0), (0, 2)]))
    return files


def dib_seeds():
    return {
        "height16.dib": dib(4, 2, 16, heights16(4, 2, lambda x, z: x * 1000 + z)),
        "alpha8.dib": dib(4, 4, 8, bytes(range(16))),
        "water1.dib": dib(8, 2, 1, bits1(8, 2, [(0, 1), (3, 0)])),
        "odd1.dib": dib(5, 3, 1, bytes([0xF0, 0x0F])),
        "claims_more.dib": dib(8, 8, 8, bytes(16), claim=8),
    }



# ------------------------------------------------------------------ grass
# GRS blade files: a u32 count, then one 4 x 4 float matrix (64 bytes) per
# blade, rows X, Y, Z, position.

def blade_matrix(x, y, z, scale=1.0):
    return struct.pack("<16f", scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1)


def grass_files():
    blades = [blade_matrix(8 + 16 * i, 0, 8 + 16 * j) for j in range(4) for i in range(4)]
    return {
        "grass_16.grs": struct.pack("<I", 16) + b"".join(blades),
        "grass_one.grs": struct.pack("<I", 1) + blade_matrix(0, 0, 0),
        "grass_count0.grs": struct.pack("<I", 0) + blade_matrix(0, 0, 0),
        # count x 64 is below the size, but the last record is 3 bytes short.
        "grass_short.grs": struct.pack("<I", 2) + blade_matrix(0, 0, 0) + blade_matrix(1, 0, 1)[:61],
        "grass_2e31.grs": struct.pack("<I", 1 << 31) + blade_matrix(0, 0, 0),
        "grass_4e9.grs": struct.pack("<I", (1 << 26) + 1) + blade_matrix(0, 0, 0) * 2,
        # Opaque green on the left, alpha 64 on the right.
        "grass_blade.png": png(2, 1, [[(0, 255, 0, 255), (0, 255, 0, 64)]]),
    }


# ------------------------------------------------------------------ scenes
# Scene files (XML type "Area") over the floor world and a template library
# beside them; every path is relative to the scene file's folder. The floor
# world is also written under a ".bsp" name, the other extension a scene
# names its world by ("BSP" instead of "P2W").

def scene_files():
    def leaf(name, value):
        return "<%s>%s</%s>" % (name, value, name)

    templates = ("<Templates><Objects>"
                 + "<Dummy>" + leaf("Name", "marker") + leaf("Scale", "2") + "</Dummy>"
                 + "<Camera>" + leaf("Name", "cam") + leaf("FollowDistance", "300") + leaf("TiltAngle", "30") + "</Camera>"
                 + "<Light>" + leaf("Name", "sun") + leaf("Type", "0") + leaf("Direction", "0 -1 0") + "</Light>"
                 + "<Light>" + leaf("Name", "lamp") + leaf("Type", "1") + leaf("Radius", "4")
                 + leaf("Position", "5 1 5") + "</Light>"
                 + "</Objects></Templates>")

    def scene(name, world_key, world_file):
        return ("<Area>" + leaf("Name", name) + leaf(world_key, world_file)
                + leaf("Templates", "scene_templates.xml")
                + leaf("Ambient", "0.5 0.25 1") + leaf("FogColor", "1 1 1") + leaf("FogNear", "10")
                + leaf("FogFar", "90") + leaf("FogDensity", "0.5") + leaf("DrawBackground", "1")
                + leaf("BackgroundColor", "0 0 1") + leaf("EstimatedOpenFiles", "99")
                + leaf("MainCamera", "cam") + leaf("MainLight", "sun")
                + "<Objects>"
                + "<Dummy>" + leaf("Name", "near") + leaf("Template", "marker") + leaf("Position", "2 0 2") + "</Dummy>"
                + "<Dummy>" + leaf("Name", "far") + leaf("Template", "marker") + leaf("Position", "8 0 8")
                + leaf("Scale", "3") + "</Dummy>"
                + "<Light>" + leaf("Name", "lamp") + leaf("Template", "lamp") + "</Light>"
                + "<Dummy>" + leaf("Name", "untemplated") + "</Dummy>"
                + "</Objects></Area>")

    return {
        "scene_templates.xml": templates,
        "scene_floor.xml": scene("floor", "P2W", "world_floor.wld"),
        "scene_bsp.xml": scene("bsp", "BSP", "world_floor.bsp"),
        "scene_missing_world.xml": scene("missing", "P2W", "no_such_world.wld"),
    }


# ------------------------------------------------------------------ navigation
# Navigation mesh (no header): u32 n, n triangles of three (x, y, z) floats,
# n x 3 u32 neighbour indices across AB, BC, CA (0xFFFFFFFF: a wall), u8 tree
# flag, then the tree depth-first: u32 k, k u32 triangle indices, u8
# has-left (left subtree follows), u8 has-right (right subtree follows). The
# boxes are implied: the root is the mesh bounds, halved along z, then x.
# Waypoint graph (no header): u32 N, u32 E, N x (i32 id, f32 x, f32 z),
# E x (u32 from, u32 to).

WALL = 0xFFFFFFFF


def nav_file(triangles, neighbours, tree=None, flag=True):
    out = struct.pack("<I", len(triangles))
    for t in triangles:
        out += b"".join(struct.pack("<3f", *v) for v in t)
    for n in neighbours:
        out += struct.pack("<3I", *n)
    if tree is not None:
        out += b"\x01" + tree
    elif flag:
        out += b"\x00"
    return out


def nav_node(indices, left=None, right=None):
    out = struct.pack("<I", len(indices)) + b"".join(struct.pack("<I", i) for i in indices)
    out += (b"\x01" + left) if left is not None else b"\x00"
    out += (b"\x01" + right) if right is not None else b"\x00"
    return out


# A 4 x 4 grid of 10-unit cells on y = 0 over x, z in [0, 40], two
# triangles a cell wound upward: cell (i, j) holds triangles 2 (4 j + i)
# (corners (x0, z0), (x0, z1), (x1, z0)) and the next one ((x1, z0),
# (x0, z1), (x1, z1)); their shared diagonal, and the grid's outer edges as
# walls.
def nav_grid(cells=4, size=10.0):
    triangles, neighbours = [], []

    def index(i, j, upper):
        if 0 <= i < cells and 0 <= j < cells:
            return 2 * (j * cells + i) + upper
        return WALL

    for j in range(cells):
        for i in range(cells):
            x0, z0, x1, z1 = i * size, j * size, (i + 1) * size, (j + 1) * size
            triangles.append(((x0, 0, z0), (x0, 0, z1), (x1, 0, z0)))
            neighbours.append((index(i - 1, j, 1), index(i, j, 1), index(i, j - 1, 1)))
            triangles.append(((x1, 0, z0), (x0, 0, z1), (x1, 0, z1)))
            neighbours.append((index(i, j, 0), index(i, j + 1, 0), index(i + 1, j, 0)))
    return triangles, neighbours


# The grid's tree: z halves, then x halves; each leaf lists its quadrant's
# triangles upper-first, so that a point on a cell's diagonal is found in
# the upper triangle through the tree and the lower one without it.
def nav_grid_tree(cells=4):
    def leaf(qx, qz):
        half = cells // 2
        listed = []
        for j in range(qz * half, (qz + 1) * half):
            for i in range(qx * half, (qx + 1) * half):
                base = 2 * (j * cells + i)
                listed += [base + 1, base]
        return nav_node(listed)

    return nav_node([], nav_node([], leaf(0, 0), leaf(1, 0)), nav_node([], leaf(0, 1), leaf(1, 1)))


# Two floors over [0, 10] x [0, 10], the lower at y = 0 listed first, the
# upper at y = 10; no links between them.
def nav_floors():
    def floor(y):
        return [((0, y, 0), (0, y, 10), (10, y, 0)), ((10, y, 0), (0, y, 10), (10, y, 10))]

    triangles = floor(0) + floor(10)
    neighbours = [(WALL, 1, WALL), (0, WALL, WALL), (WALL, 3, WALL), (2, WALL, WALL)]
    return triangles, neighbours


def nav_graph(nodes, edges, count=None, edge_count=None):
    n = len(nodes) if count is None else count
    e = len(edges) if edge_count is None else edge_count
    out = struct.pack("<II", n & 0xFFFFFFFF, e & 0xFFFFFFFF)
    out += b"".join(struct.pack("<iff", *node) for node in nodes)
    out += b"".join(struct.pack("<II", *edge) for edge in edges)
    return out


def nav_files():
    grid = nav_grid()
    floors = nav_floors()
    chain = [(0, 0, 0), (1, 10, 0), (2, 20, 0)]
    ring = [(0, 5, 5), (1, 25, 5), (2, 25, 25), (3, 5, 25)]
    ring_edges = [(0, 1), (0, 3), (1, 0), (1, 2), (2, 1), (2, 3), (3, 2), (3, 0)]
    return {
        "nav_grid_tree.nav": nav_file(*grid, tree=nav_grid_tree()),
        "nav_grid.nav": nav_file(*grid),
        "nav_floors.nav": nav_file(*floors),
        "nav_floors_tree.nav": nav_file(*floors, tree=nav_node([0, 1, 2, 3])),
        "navgraph_chain.ngr": nav_graph(chain, [(0, 1), (1, 2)]),
        "navgraph_bad_edge.ngr": nav_graph(chain, [(0, 1), (0, 3)]),
        "navgraph_twice.ngr": nav_graph(chain, [(0, 1), (0, 1), (1, 2)]),
        "navgraph_negative.ngr": nav_graph([], [], count=-1),
        "navgraph_demo.ngr": nav_graph(ring, ring_edges),
    }


# ------------------------------------------------------------------ demo scene
# A scene that runs by itself: a 40 x 40 ground world with a wall standing
# at x = 30 (a world quad 10 high), a walkable ramp rising from y = 0 at
# x = 10 to y = 2 at x = 20 over z in [10, 20], the wall's footprint as a
# blocking mesh, a walking main entity (the cube) followed by a collidable
# camera whose XML asks for SpringConst 3, the grid as navigation mesh and a
# ring of four waypoints.

def flat_model(name, corners):
    geo = geometry(4, 2, 0x2, [material_set([material((1, 1, 1, 1))]), faces([0, 0], QUAD_CORNERS),
                               morph_target_set([morph_target(corners, [(0, 1, 0)] * 4)])])
    return model_file(frame(0, name), [atomic(name, geo)])


def demo_ground():
    floor = [(0, 0, 0), (40, 0, 0), (40, 0, 40), (0, 0, 40)]
    wall = [(30, 0, 0), (30, 10, 0), (30, 10, 40), (30, 0, 40)]
    tanks = world_tank_set([world_tank(0, floor), world_tank(0, wall)])
    tree = sector(0, (0, 0, 0), (40, 10, 40), [face_tank(0, [(0, 3, 2), (0, 2, 1)]),
                                               face_tank(1, [(0, 1, 2), (0, 2, 3)])])
    return world_file([world_materials(), tanks, tree])


DEMO_TEMPLATES = """<?xml version='1.0'?>
<Templates><Objects>
<Entity><Name>walker</Name><P2M>model_cube.mdl</P2M><Walkable>1</Walkable><Selectable>1</Selectable><AlignToGround>1</AlignToGround></Entity>
<Entity><Name>ramp</Name><P2M>model_ramp.mdl</P2M><WalkableMesh>model_ramp.mdl</WalkableMesh></Entity>
<Entity><Name>wall</Name><P2M>model_wall.mdl</P2M><BlockingMesh>model_wall.mdl</BlockingMesh></Entity>
<Camera><Name>followcam</Name><Collidable>1</Collidable><SpringConst>3</SpringConst><FollowDistance>8</FollowDistance><MinDistance>1</MinDistance><ZNear>0.5</ZNear><ZFar>1000</ZFar></Camera>
</Objects></Templates>
"""

DEMO_SCENE = """<?xml version='1.0'?>
<Area><Name>demo</Name><P2W>demo_ground.wld</P2W><NAV>nav_grid.nav</NAV><NavGraph>navgraph_demo.ngr</NavGraph>
<Templates>demo_templates.xml</Templates>
<Objects>
<Entity><Name>walker</Name><Template>walker</Template><Position>5 0 5</Position></Entity>
<Entity><Name>ramp</Name><Template>ramp</Template></Entity>
<Entity><Name>wall</Name><Template>wall</Template></Entity>
</Objects>
<MainCamera>followcam</MainCamera><MainEntity>walker</MainEntity></Area>
"""


# The demo's walker and meshes over the "ramp" terrain instead of a ground
# world and a navigation mesh: the ramp raised to y 50..52 (above the
# terrain where x < 12.6, under it beyond), a second ramp as a bridge over
# the terrain's blocking band (x 40..50, under the terrain), the wall raised
# off the terrain's lowest level (the scene's vertical probes end there).
TERRAIN_SCENE = """<?xml version='1.0'?>
<Area><Name>hills</Name><Terrain>terrain/ramp.terrain.xml</Terrain>
<Templates>demo_templates.xml</Templates>
<Objects>
<Entity><Name>walker</Name><Template>walker</Template><Position>5 0 5</Position></Entity>
<Entity><Name>ramp</Name><Template>ramp</Template><Position>0 50 0</Position></Entity>
<Entity><Name>bridge</Name><Template>ramp</Template><Position>30 0 0</Position></Entity>
<Entity><Name>wall</Name><Template>wall</Template><Position>0 1 0</Position></Entity>
</Objects>
<MainCamera>followcam</MainCamera><MainEntity>walker</MainEntity></Area>
"""


def demo_files():
    return {
        "terrain_scene.xml": TERRAIN_SCENE.encode(),
        "model_ramp.mdl": flat_model("Ramp", [(10, 0, 10), (10, 0, 20), (20, 2, 20), (20, 2, 10)]),
        "model_wall.mdl": flat_model("Wall", [(29.5, 0, 0), (29.5, 0, 40), (30.5, 0, 40), (30.5, 0, 0)]),
        "demo_ground.wld": demo_ground(),
        "demo_templates.xml": DEMO_TEMPLATES.encode(),
        "demo_scene.xml": DEMO_SCENE.encode(),
    }


# ------------------------------------------------------------------ output

def outputs():
    files = {}
    for name, data in chunk_files().items():
        files[os.path.join(FIXTURES, name)] = data
    for name, data in pvr_files().items():
        files[os.path.join(FIXTURES, name)] = data
    for name, data in model_files().items():
        files[os.path.join(FIXTURES, name)] = data
    # Fuzz seeds: the well-formed files and a few damaged ones.
    for name in ("chunk_root_model.bin", "chunk_body.bin", "chunk_past_parent.bin", "chunk_string_past_end.bin"):
        files[os.path.join(CORPUS, "fuzz_chunkfile", name)] = chunk_files()[name]
    for name in ("pvr_4bpp_16.pvr", "pvr_2bpp_alpha_16.pvr", "pvr_levels_short.pvr", "pvr_mips_2e31.pvr"):
        files[os.path.join(CORPUS, "fuzz_pvr", name)] = pvr_files()[name]
    for name in ("model_cube.mdl", "model_strip.mdl"):
        files[os.path.join(CORPUS, "fuzz_modelfile", name)] = model_files()[name]
    for name in ("model_cube.mdl", "model_strip.mdl", "model_quad_alpha.mdl", "model_quad_morph3.mdl"):
        files[os.path.join(CORPUS, "fuzz_entitymodel", name)] = model_files()[name]
    for name, data in animation_files().items():
        files[os.path.join(FIXTURES, name)] = data
        files[os.path.join(CORPUS, "fuzz_animfile", name)] = data
    for name, data in emitter_seeds().items():
        files[os.path.join(CORPUS, "fuzz_emitter", name)] = data
    for name, data in animation_set_seeds().items():
        files[os.path.join(CORPUS, "fuzz_animationset", name)] = data.encode()
    for name, data in material_set_seeds().items():
        files[os.path.join(CORPUS, "fuzz_materialset", name)] = data.encode()
    for name, data in entity_files().items():
        files[os.path.join(FIXTURES, name)] = data.encode()
        files[os.path.join(CORPUS, "fuzz_entity", name)] = data.encode()
    for name, data in world_files().items():
        files[os.path.join(FIXTURES, name)] = data
        if name.endswith(".wld"):
            files[os.path.join(CORPUS, "fuzz_worldfile", name)] = data
    for name, data in terrain_files().items():
        files[os.path.join(FIXTURES, "terrain", name)] = data
    for name, data in grass_files().items():
        files[os.path.join(FIXTURES, "terrain", name)] = data
        if name.endswith(".grs"):
            files[os.path.join(CORPUS, "fuzz_grassfile", name)] = data
    for name, data in dib_seeds().items():
        files[os.path.join(CORPUS, "fuzz_terrainmaps", name)] = data
    files[os.path.join(FIXTURES, "world_floor.bsp")] = world_files()["world_floor.wld"]
    for name, data in scene_files().items():
        files[os.path.join(FIXTURES, name)] = data.encode()
    files[os.path.join(CORPUS, "fuzz_scenefile", "scene_floor.xml")] = scene_files()["scene_floor.xml"].encode()
    for name, data in nav_files().items():
        files[os.path.join(FIXTURES, name)] = data
        target = "fuzz_navmesh" if name.endswith(".nav") else "fuzz_navgraph"
        files[os.path.join(CORPUS, target, name)] = data
    for name, data in demo_files().items():
        files[os.path.join(FIXTURES, name)] = data
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with the checked-in files")
    args = parser.parse_args()
    stale = []
    for path, data in sorted(outputs().items()):
        if args.check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date (run tools/enginefixtures/make_engine_fixtures.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
