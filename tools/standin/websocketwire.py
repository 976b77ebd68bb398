"""WebSocket framing (RFC 6455) for the stand-in feeds: the server side of the
upgrade and the frame codec. No library server: pings must be answered the way
the program expects (a pong echoes the payload, whatever it holds), and the
server pings on its own only when asked to."""

import base64
import hashlib
import struct

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
MAX_FRAME = 64 << 20

OP_CONTINUATION, OP_TEXT, OP_BINARY, OP_CLOSE, OP_PING, OP_PONG = 0, 1, 2, 8, 9, 10


class FrameError(Exception):
    """A frame the server will not accept (too large, unmasked when masking is required)."""


def accept_key(key):
    return base64.b64encode(hashlib.sha1(key.encode("latin-1") + GUID).digest()).decode("ascii")


def upgrade_reply(key):
    return ("HTTP/1.1 101 Switching Protocols\r\n"
            "Upgrade: websocket\r\n"
            "Connection: Upgrade\r\n"
            "Sec-WebSocket-Accept: %s\r\n\r\n" % accept_key(key)).encode("latin-1")


def encode_frame(opcode, payload, fin=True, mask=None):
    """One frame; mask is 4 bytes to mask with (servers send unmasked)."""
    header = bytearray([(0x80 if fin else 0) | opcode])
    mask_bit = 0x80 if mask else 0
    n = len(payload)
    if n <= 125:
        header.append(mask_bit | n)
    elif n <= 0xFFFF:
        header.append(mask_bit | 126)
        header += struct.pack("!H", n)
    else:
        header.append(mask_bit | 127)
        header += struct.pack("!Q", n)
    if mask:
        header += mask
        payload = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
    return bytes(header) + payload


def decode_frame(buffer):
    """(fin, opcode, payload, used) for the first whole frame in buffer, or None."""
    if len(buffer) < 2:
        return None
    fin = bool(buffer[0] & 0x80)
    opcode = buffer[0] & 0x0F
    masked = bool(buffer[1] & 0x80)
    code = buffer[1] & 0x7F
    at = 2
    if code == 126:
        if len(buffer) < 4:
            return None
        length = struct.unpack("!H", bytes(buffer[2:4]))[0]
        at = 4
    elif code == 127:
        if len(buffer) < 10:
            return None
        length = struct.unpack("!Q", bytes(buffer[2:10]))[0]
        at = 10
    else:
        length = code
    if length > MAX_FRAME:
        raise FrameError("frame of %d bytes" % length)
    key = None
    if masked:
        if len(buffer) < at + 4:
            return None
        key = bytes(buffer[at:at + 4])
        at += 4
    if len(buffer) < at + length:
        return None
    payload = bytes(buffer[at:at + length])
    if key:
        payload = bytes(b ^ key[i & 3] for i, b in enumerate(payload))
    return fin, opcode, payload, at + length, masked
