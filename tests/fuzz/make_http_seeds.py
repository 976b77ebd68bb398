#!/usr/bin/python3
"""Writes the seeds of fuzz_userprofile and fuzz_httpreply into tests/fuzz/corpus/.

    /usr/bin/python3 tests/fuzz/make_http_seeds.py
"""

import struct
import zlib

from seedfiles import write_seeds


def png(width, height, rgba):
    """A PNG of one repeated pixel."""
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def bmp(width, height):
    """A 24-bit BMP of grey pixels."""
    row = (b"\x80\x80\x80" * width).ljust((width * 3 + 3) // 4 * 4, b"\0")
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def profile(children):
    return ("<?xml version='1.0'?>\r\n<Profile>\r\n%s</Profile>\r\n" % children).encode("utf-8")


PROFILES = {
    "showfx.xml": profile("  <ShowFX>0</ShowFX>\r\n"),
    "full.xml": profile("<ReadEULA>1</ReadEULA><SaveAccount>1</SaveAccount><SavePassword>0</SavePassword>"
                        "<AlreadyLaunched>1</AlreadyLaunched><ShowNotif>0</ShowNotif><ShowFX>1</ShowFX>"
                        "<ShowBrowseNum>6</ShowBrowseNum><Account>dXNlcg</Account><Password>cA==</Password>"
                        "<LastUpdateTime>2024/01/02 03:04:05</LastUpdateTime>"
                        "<LastBrokersUpdateTime>x</LastBrokersUpdateTime>"
                        "<SearchHistory>,6A01,,6A02%2C,</SearchHistory><SearchBrokerHistory>a</SearchBrokerHistory>"
                        "<FavoriteBrokers>9A00,1020</FavoriteBrokers>"),
    "bom.xml": b"\xef\xbb\xbf" + profile("<ShowBrowseNum>-3</ShowBrowseNum>"),
    "utf16.xml": b"\xff\xfe" + profile("<Account>4pyT</Account>").decode().encode("utf-16-le"),
    "cut.xml": profile("<ShowFX>0</ShowFX>")[:40],
    "nested.xml": profile("<A><B><C>1</C></B></A>" * 3),
}

REPLIES = {
    "text": b"\0text/plain; charset=UTF-8\nhello",
    "textnul": b"\0text/html\nab\0cd",
    "json": b"\0application/json; charset=UTF-8\n{\"a\":\"1\"}",
    "raw": b"\1image/png\nnot a picture",
    "png": b"\0image/png\n" + png(3, 2, (255, 0, 0, 128)),
    "bmp": b"\0image/bmp\n" + bmp(2, 3),
    "jpegbad": b"\0image/jpeg\n\xff\xd8\xff\xe0garbage",
    "gifbad": b"\0image/gif\nGIF89a\x01\x00\x01\x00",
    "webp": b"\0image/webp\nRIFF",
    "empty": b"\0application/octet-stream\n",
    "url": b"\2https://host.example:8443/path?q=a b\nhttps://",
}


def main():
    write_seeds("fuzz_userprofile", PROFILES)
    write_seeds("fuzz_httpreply", REPLIES)


if __name__ == "__main__":
    main()
