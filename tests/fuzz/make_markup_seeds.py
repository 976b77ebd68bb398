#!/usr/bin/python3
"""Writes the seed files of fuzz_nodebin: small binary node files, whole and
damaged. Run from anywhere; the files land in corpus/fuzz_nodebin/."""
import struct

from seedfiles import write_seeds


def string(text, utf8=False):
    data = text.encode("utf-8") if isinstance(text, str) else text
    return struct.pack("<I", len(data) | (0xFF000000 if utf8 else 0)) + data


def node(name, value="", comment="", children=(), utf8=False):
    out = string(name, utf8) + string(value, utf8) + string(comment, utf8)
    out += struct.pack("<I", len(children))
    for child in children:
        out += child
    return out


def cesu(text):
    """UTF-8 with every UTF-16 unit written by itself, as the writer does."""
    units = text.encode("utf-16-le")
    out = b""
    for i in range(0, len(units), 2):
        u = units[i] | units[i + 1] << 8
        if u < 0x80:
            out += bytes([u])
        elif u < 0x800:
            out += bytes([0xC0 | u >> 6, 0x80 | u & 0x3F])
        else:
            out += bytes([0xE0 | u >> 12, 0x80 | (u >> 6) & 0x3F, 0x80 | u & 0x3F])
    return out


def main():
    layout = node("YRProject", comment="layout", children=[
        node("Object", children=[node("Name", "OkButton"), node("Type", "3"),
                                 node("Caption", "確定")]),
        node("Object", children=[node("Name", "Title"), node("Type", "1")]),
    ])
    seeds = {
        "root.bin": b"\xFF\xFF" + node("r"),
        "root-utf8.bin": b"\xFF\xFF" + node("r", utf8=True),
        "layout.bin": b"\xFF\xFF" + layout,
        "emoji-utf8.bin": string(cesu("星河電 😀"), True) + string(b"v", True) + string(b"", True)
        + struct.pack("<I", 0),
        "cut-short.bin": layout[:-7],
        "lying-count.bin": node("r")[:-4] + struct.pack("<I", 0xFFFFFFFF) + node("a"),
        "lying-length.bin": struct.pack("<I", 0x00FFFFFF) + b"abc",
        "bad-utf8.bin": string(b"\xFF\xFE\xC3", True) + string("") + string("") + struct.pack("<I", 0),
        "deep.bin": b"".join(string("d") + string("") + string("") + struct.pack("<I", 1)
                             for _ in range(40)) + node("leaf"),
    }
    write_seeds("fuzz_nodebin", seeds)


if __name__ == "__main__":
    main()
