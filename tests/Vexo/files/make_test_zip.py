#!/usr/bin/python3
"""Writes zip archives for the zip file system tests with Python's zipfile.

    make_test_zip.py tree OUT.zip ROOT     every file and folder under ROOT/media,
                                           *.png stored, the rest deflated
    make_test_zip.py streamed OUT.zip ROOT the same, written as a stream (general
                                           purpose bit 3: sizes only after the data)
    make_test_zip.py odd OUT.zip           entries the file system must not serve:
                                           upper-case names, a bzip2 entry, a duplicate
    make_test_zip.py single OUT.zip stored|deflated
                                           one entry, media/one.txt (SINGLE_TEXT), for
                                           tests that damage its header or data
"""
import io
import os
import sys
import warnings
import zipfile

# The odd archive holds a duplicate name on purpose.
warnings.filterwarnings("ignore", "Duplicate name")


class Unseekable(io.RawIOBase):
    """A write-only stream, so zipfile has to put data descriptors after the data."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)

    def flush(self):
        self.target.flush()


# A fixed time stamp keeps the output the same from run to run.
STAMP = (2024, 1, 2, 3, 4, 6)


def entry(name, method=zipfile.ZIP_STORED):
    info = zipfile.ZipInfo(name, date_time=STAMP)
    info.compress_type = method
    return info


def method_for(name):
    return zipfile.ZIP_STORED if name.endswith(".png") else zipfile.ZIP_DEFLATED


def add_tree(archive, root):
    """Adds ROOT/media with names relative to ROOT (media/ui/a.png)."""
    for folder, dirs, files in os.walk(os.path.join(root, "media")):
        dirs.sort()
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        archive.writestr(entry(relative + "/"), b"")
        for name in sorted(files):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            archive.writestr(entry(relative + "/" + name, method_for(name)), data)


def add_entries(archive, entries):
    """entries: (name, bytes, method) triples, in order."""
    for name, data, method in entries:
        archive.writestr(entry(name, method), data)


def write_zip(path, fill, streamed=False):
    with open(path, "wb") as out:
        target = Unseekable(out) if streamed else out
        with zipfile.ZipFile(target, "w") as archive:
            fill(archive)


ODD_ENTRIES = [
    ("media/UI/B.PNG", b"upper-case name\n", zipfile.ZIP_STORED),
    ("media/bz/c.txt", b"bzip2 is not served\n" * 20, zipfile.ZIP_BZIP2),
    ("media/dup.txt", b"first\n", zipfile.ZIP_STORED),
    ("media/dup.txt", b"second\n", zipfile.ZIP_DEFLATED),
    ("media/ok.txt", b"plain entry\n", zipfile.ZIP_DEFLATED),
]


SINGLE_TEXT = b"".join(b"line %d of the single entry\n" % i for i in range(200))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    variant, out = argv[1], argv[2]
    if variant in ("tree", "streamed") and len(argv) == 4:
        write_zip(out, lambda archive: add_tree(archive, argv[3]), streamed=variant == "streamed")
    elif variant == "odd":
        write_zip(out, lambda archive: add_entries(archive, ODD_ENTRIES))
    elif variant == "single" and len(argv) == 4 and argv[3] in ("stored", "deflated"):
        method = zipfile.ZIP_STORED if argv[3] == "stored" else zipfile.ZIP_DEFLATED
        write_zip(out, lambda archive: add_entries(archive, [("media/one.txt", SINGLE_TEXT, method)]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
