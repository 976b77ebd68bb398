#!/usr/bin/python3
"""Writes the seed archives of fuzz_zip into corpus/fuzz_zip/ next to this script.

Run it again after changing it; its output is checked in. The archives are
built with the zip tests' writer (tests/Vexo/files/make_test_zip.py), then some are
damaged the ways the zip file system must survive.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Vexo", "files"))
import make_test_zip as mz  # noqa: E402
from seedfiles import corpus, write_seeds  # noqa: E402

OUT = corpus("fuzz_zip")


def letters(count, seed):
    rng = random.Random(seed)
    return bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(count))


def archive(entries, streamed=False):
    path = os.path.join(OUT, ".scratch.zip")
    mz.write_zip(path, lambda a: mz.add_entries(a, entries), streamed=streamed)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def data_offset(data):
    name_length, extra_length = struct.unpack_from("<HH", data, 26)
    return 30 + name_length + extra_length


def patched(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    stored = archive([("media/ui/a.png", b"\x89PNG not really\n" * 4, zipfile.ZIP_STORED)])
    deflated = archive([("media/one.txt", b"".join(b"line %d\n" % i for i in range(60)), zipfile.ZIP_DEFLATED)])
    seeds = {
        "stored.zip": stored,
        "deflated.zip": deflated,
        "tree.zip": archive([
            ("media/", b"", zipfile.ZIP_STORED),
            ("media/ui/", b"", zipfile.ZIP_STORED),
            ("media/ui/b.txt", b"hello\r\nworld\n\nlast", zipfile.ZIP_DEFLATED),
            ("media/empty.txt", b"", zipfile.ZIP_STORED),
            ("media/layout/deep/x.xml", b"<a><b/></a>\n" * 30, zipfile.ZIP_DEFLATED),
        ]),
        # compressed data longer than one 16 KB read
        "multichunk.zip": archive([("media/big.txt", letters(30000, 7), zipfile.ZIP_DEFLATED)]),
        "odd.zip": archive(mz.ODD_ENTRIES),
        "streamed.zip": archive([("media/s.txt", b"streamed entry\n" * 10, zipfile.ZIP_DEFLATED)], streamed=True),
        "truncated.zip": deflated[:data_offset(deflated) + 20],
        "huge_size.zip": patched(deflated, 22, "<I", 0xFFFFFFF0),
        "huge_stored_size.zip": patched(stored, 22, "<I", 0xFFFFFFF0),
        "bad_block.zip": patched(deflated, data_offset(deflated), "<B", 0x07),
        "unknown_method.zip": patched(stored, 8, "<H", 99),
        "bit3_with_sizes.zip": patched(stored, 6, "<H", 8),
    }
    seeds.update(foreign_archives())
    write_seeds("fuzz_zip", seeds)


def foreign_archives():
    """A small tree as bsdtar and Info-ZIP write it (streamed entries with
    and without descriptor signatures, zip64 headers), by the zip tests'
    script tests/Vexo/files/make_foreign_zips.sh."""
    script = os.path.join(HERE, "..", "Vexo", "files", "make_foreign_zips.sh")
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "tree", "media", "ui"))
        with open(os.path.join(folder, "tree", "media", "a.txt"), "wb") as f:
            f.write(b"".join(b"line %d\n" % i for i in range(40)))
        with open(os.path.join(folder, "tree", "media", "ui", "b.png"), "wb") as f:
            f.write(letters(300, 11))
        out = os.path.join(folder, "out")
        os.makedirs(out)
        subprocess.run(["sh", script, os.path.join(folder, "tree"), out], check=True)
        result = {}
        for name in sorted(os.listdir(out)):
            with open(os.path.join(out, name), "rb") as f:
                result["foreign_" + name] = f.read()
        return result


if __name__ == "__main__":
    main()
