#!/usr/bin/python3
"""Writes the effect templates (fx.xml) and their particle textures.

    fxgen.py [--out FOLDER]     write into FOLDER (default: media/fx)
    fxgen.py --check FOLDER     exit 1 when FOLDER differs from what would be written

The effect scenes look at the plane z = 0 through a camera that sees about
87.3 units from the top of the window to the bottom, whatever its size, so a
pixel is roughly 87.3 / window height units. Each template is a particle
system whose emission box is one edge (the program replaces the box with the
edge it burns along and keeps the template's rate per unit of length).
Standard library only; output is byte-for-byte repeatable (PNGs use stored
deflate blocks, so no zlib version can change them).
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "media", "fx"))

# Longest edge the screens ask for, in scene units (a full-width panel on a
# wide window), and the most particles 16-bit indices can draw.
LONGEST_EDGE = 155.0
PARTICLE_LIMIT = 16383


def png_bytes(width, height, rgba_rows):
    """An RGBA PNG with stored (uncompressed) deflate blocks."""
    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)  # filter: none
        raw.extend(row)
    data = bytes(raw)
    stream = bytearray(b"\x78\x01")
    pos = 0
    while True:
        block = data[pos:pos + 65535]
        pos += len(block)
        last = pos >= len(data)
        stream.append(1 if last else 0)
        stream.extend(struct.pack("<HH", len(block), len(block) ^ 0xFFFF))
        stream.extend(block)
        if last:
            break
    stream.extend(struct.pack(">I", zlib.adler32(data) & 0xFFFFFFFF))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", bytes(stream)) +
            chunk(b"IEND", b""))


def radial(size, falloff):
    """White, alpha falling from the centre to 0 at the rim."""
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = math.hypot(x - c, y - c) / (size / 2.0)
            a = max(0.0, 1.0 - r) ** falloff
            row.extend((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))
    return png_bytes(size, size, rows)


TEXTURES = {
    # A soft flame tongue and a rounder glow; names are unique in media/.
    "img/fxflame.png": lambda: radial(32, 1.6),
    "img/fxglow.png": lambda: radial(32, 2.4),
}


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def fmt(*values):
    return " ".join("%g" % v for v in values)


def fire(name, colour, end_colour, horizontal, texture):
    # The template's box is a 100-unit edge; the rate is per that length.
    half = 50.0
    box_min = (-half, 0.0, -1.0) if horizontal else (0.0, -half, -1.0)
    box_max = (half, 0.0, -1.0) if horizontal else (0.0, half, -1.0)
    # Small, dense tongues: the software renderer pays for every blended pixel.
    rate_per_unit = 3.0
    life, life_var = 0.6, 0.2
    # Enough slots for the longest edge at the longest life.
    max_particles = int(math.ceil(rate_per_unit * LONGEST_EDGE * (life + life_var) * 1.25))
    assert 0 < max_particles <= PARTICLE_LIMIT
    props = [
        ("Name", name),
        ("BillboardType", "0"),
        ("BlendFunction", "0"),
        ("IsFogBound", "0"),
        ("Texture", "<FileName>%s</FileName><AddressMode>1</AddressMode><FilterMode>1</FilterMode>" % texture),
        ("MaxParticles", str(max_particles)),
        ("LifeSpan", fmt(life)),
        ("LifeSpanVar", fmt(life_var)),
        ("FadeInTime", fmt(0.08)),
        ("FadeOutTime", fmt(0.2)),
        ("ColorStart", fmt(*colour)),
        ("ColorEnd", fmt(*end_colour)),
        ("ColorVar", fmt(0.05, 0.05, 0.05)),
        ("AlphaStart", fmt(0.9)),
        ("AlphaMiddle", fmt(0.7)),
        ("AlphaEnd", fmt(0)),
        ("AlphaVar", fmt(0.1)),
        ("SizeStart", fmt(1.3, 1.6)),
        ("SizeEnd", fmt(0.5, 0.7)),
        ("SizeVar", fmt(0.3, 0.3)),
        ("Speed", fmt(5)),
        ("SpeedVar", fmt(0.3)),
        ("SpinStart", fmt(0)),
        ("SpinEnd", fmt(40)),
        ("SpinVar", fmt(180)),
        ("GravityStart", fmt(0, 6, 0)),
        ("GravityEnd", fmt(0, 2, 0)),
        ("BBoxMin", fmt(*box_min)),
        ("BBoxMax", fmt(*box_max)),
        ("ConeAngle", fmt(30)),
        ("EmitDir", fmt(0, 1, 0)),
        ("PreUpdateTime", fmt(0)),
        ("InLocalSpace", "0"),
        ("AlignToVelocity", "0"),
        ("EmitRate", fmt(rate_per_unit * 2 * half)),
        ("Opacity", "1"),
    ]
    body = "".join("      <%s>%s</%s>\n" % (k, v, k) for k, v in props)
    return "    <PrtSystem>\n%s    </PrtSystem>\n" % body


def templates_xml():
    red = hex_colour("ff3e27")
    green = hex_colour("31a931")
    red_end = (0.55, 0.12, 0.06)
    green_end = (0.08, 0.35, 0.1)
    objects = (fire("fire_h", red, red_end, True, "fxflame") +
               fire("fire_v", red, red_end, False, "fxflame") +
               fire("fire_gh", green, green_end, True, "fxglow") +
               fire("fire_gv", green, green_end, False, "fxglow"))
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<!-- Written by tools/fxgen/fxgen.py; edit the generator, not this file. -->\n"
            "<Templates>\n  <ImagePath>img</ImagePath>\n  <Objects>\n%s  </Objects>\n</Templates>\n" % objects)


def outputs():
    files = {"fx.xml": templates_xml().encode("utf-8")}
    for name, make in TEXTURES.items():
        files[name] = make()
    return files


def main(argv):
    check = "--check" in argv
    folder = DEFAULT_OUT
    for flag in ("--out", "--check"):
        if flag in argv:
            i = argv.index(flag)
            if i + 1 < len(argv):
                folder = argv[i + 1]
    stale = []
    for name, data in sorted(outputs().items()):
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        sys.stderr.write("fxgen: out of date in %s: %s (run tools/fxgen/fxgen.py)\n" % (folder, ", ".join(stale)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
