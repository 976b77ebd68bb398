#!/usr/bin/python3
"""Writes the seed inputs of fuzz_websocket and fuzz_stompframe into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_feed_seeds.py
fuzz_websocket reads: one byte (bit 0: masking), then segments, each a length
byte (0: the server closes) and that many bytes of server frames.
"""
import struct

from seedfiles import write_seeds


def frame(opcode, payload, fin=True, mask=None):
    head = bytearray([(0x80 if fin else 0) | opcode])
    bit = 0x80 if mask else 0
    n = len(payload)
    if n <= 125:
        head.append(bit | n)
    elif n <= 0xFFFF:
        head += bytes([bit | 126]) + struct.pack("!H", n)
    else:
        head += bytes([bit | 127]) + struct.pack("!Q", n)
    if mask:
        head += mask
        payload = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
    return bytes(head) + payload


def segments(data, size=200, first=1):
    out = bytearray([first])
    for i in range(0, len(data), size):
        piece = data[i:i + size]
        out.append(len(piece))
        out += piece
    return bytes(out)


MESSAGE = (b"MESSAGE\nsubscription:sub-2330\ndestination:/topic/fivePrice.2330\n"
           b"content-length:33\n\n{\"content\":\"{\\\"depthBuy\\\":1}\"}\0\n")
CONNECTED = b"CONNECTED\nversion:1.1\nheart-beat:10000,10000\n\n\0"

WEBSOCKET = {
    "text.bin": segments(frame(1, CONNECTED)),
    "two-frames.bin": segments(frame(1, MESSAGE) + frame(1, b"\n")),
    "fragments.bin": segments(frame(1, MESSAGE[:20], False) + frame(9, b"p") + frame(0, MESSAGE[20:])),
    "one-byte-segments.bin": segments(frame(1, MESSAGE), size=1),
    "masked.bin": segments(frame(2, b"binary\0bytes", mask=b"\1\2\3\4")),
    "ping-pong-close.bin": segments(frame(9, b"abc") + frame(10, b"\0") + frame(8, b"\x03\xe8")),
    "long-16.bin": segments(frame(1, b"x" * 300)),
    "long-64.bin": segments(frame(1, b"y" * 70000)[:2000]),
    "huge-declared.bin": segments(b"\x81\x7f" + struct.pack("!Q", 1 << 32) + b"zz"),
    "bad-opcode.bin": segments(frame(3, b"?")),
    "peer-closes.bin": segments(frame(1, b"bye")) + b"\0",
}

STOMP = {
    "message.txt": MESSAGE,
    "connected.txt": CONNECTED,
    "crlf.txt": b"MESSAGE\r\ndestination:/a\r\n\r\nbody\0",
    "heartbeat.txt": b"\n",
    "escapes.txt": b"MESSAGE\nk\\cey:a\\nb\\\\c\\rd\\q\n\n\0",
    "two.txt": MESSAGE + b"RECEIPT\nreceipt-id:9\n\n\0",
    "content-length.txt": b"MESSAGE\ncontent-length:5\n\na\0b\0c\0",
    "bad-length.txt": b"MESSAGE\ncontent-length:99\n\nshort",
    "error.txt": b"ERROR\nmessage:bad things\n\nbad things\0",
    "cut.txt": b"MESSAGE\ndestination:/a",
}


def main():
    write_seeds("fuzz_websocket", WEBSOCKET)
    write_seeds("fuzz_stompframe", STOMP)


if __name__ == "__main__":
    main()
