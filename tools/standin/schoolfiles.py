"""The pictures of the School's notes on the file route, made on request.

    GET /files/school/p<W>x<H>.png   a PNG of W x H pixels (1..20000 each), a stripe a row
    GET /files/school/c<W>x<H>.png   a PNG of W x H pixels (16..2000 each): a day's price line
                                     and volume bars on a chart's dark ground, the picture a
                                     daily report carries
    GET /files/school/j<W>x<H>.jpg   a grey baseline JPEG (W and H rounded up to 8)
    GET /files/school/n<W>x<H>       the PNG under a name without an extension
    GET /files/school/corrupt.png    bytes that are no picture
    GET /files/school/huge.png       a PNG whose header says 20000 x 20000 (one row of data)
    anything else under the folder   404

Control API (never recorded):

    GET  /_standin/schoolfiles/state   {"max_concurrent": N, "active": N,
                                        "served": [names in arrival order]}
    POST /_standin/schoolfiles/config  {"delay": seconds each answer waits}
    POST /_standin/schoolfiles/reset   counters, log and delay back to zero

The delay makes overlapping downloads visible in "max_concurrent".
"""

import json
import re
import struct
import threading
import time
import zlib

from httpwire import Reply

PREFIX = "/files/school/"
CONTROL = "/_standin/schoolfiles/"
MAX_SIDE = 20000
_SIZED = re.compile(r"^([pjnc])(\d+)x(\d+)(\.png|\.jpg)?$")
CHART_SIDES = (16, 2000)


def _png_of(width, height, rows):
    """An RGB PNG of the rows given (bytes of width x 3 each), as many as there are."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    compressor = zlib.compressobj(9)
    parts = [compressor.compress(b"\0" + bytes(row)) for row in rows]
    parts.append(compressor.flush())
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b"")


def png(width, height, rows=None):
    """An RGB PNG whose rows are one colour each (compresses to little); with rows,
    only that many rows of data follow the header."""
    return _png_of(width, height, (bytes(((y * 7) & 255, 90, 200)) * width
                                   for y in range(height if rows is None else rows)))


GROUND, GRID, RISE, FALL, VOLUME = (21, 22, 30), (52, 54, 66), (255, 62, 39), (49, 169, 49), (119, 122, 255)


def chart_png(width, height):
    """A day's chart as a daily report shows one: on a dark ground with a grid, a price
    line (red above the day's first price, green below) over the upper three quarters
    and volume bars under it; the same picture for the same size."""
    import math
    rows = [bytearray(GROUND * width) for _ in range(height)]

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            rows[y][3 * x:3 * x + 3] = bytes(colour)
    price_bottom = height * 3 // 4
    for k in range(1, 4):
        for x in range(width):
            put(x, price_bottom * k // 4, GRID)
        for y in range(height):
            put(width * k // 4, y, GRID)
    # A walk of the day: two waves and a drift, from the middle of the price area.
    import random
    rng = random.Random("chart")
    points, wander = [], 0.0
    for x in range(width):
        t = x / max(1, width - 1)
        wander = 0.9 * wander + rng.gauss(0, 0.012)
        value = 0.5 + 0.25 * math.sin(t * 7.0) * (1 - t / 2) + 0.05 * math.sin(t * 41.0) - 0.2 * t + wander
        points.append(int((1 - max(0.05, min(0.95, value))) * (price_bottom - 1)))
    first = points[0]
    for x, y in enumerate(points):
        previous = points[x - 1] if x else y
        colour = RISE if y <= first else FALL
        for yy in range(min(y, previous), max(y, previous) + 1):
            put(x, yy, colour)
            put(x, yy + 1, colour)
    for x in range(0, width, 4):
        bar = int((height - price_bottom - 2) * (0.3 + 0.7 * abs(math.sin(x * 0.37))))
        for y in range(height - bar, height):
            put(x, y, VOLUME)
            put(x + 1, y, VOLUME)
    return _png_of(width, height, rows)


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, code, length):
        for i in range(length - 1, -1, -1):
            self.value = (self.value << 1) | ((code >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.value)
                if self.value == 0xFF:
                    self.out.append(0)
                self.value = 0
                self.count = 0

    def finish(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def jpeg(width, height, grey=200):
    """A one-component baseline JPEG of flat grey: every block has only its DC
    value (the first one coded, the rest unchanged) and an end of block."""
    width = (width + 7) // 8 * 8
    height = (height + 7) // 8 * 8
    dc = 8 * (grey - 128)
    category = dc.bit_length()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data
    quant = segment(0xDB, b"\x00" + b"\x01" * 64)
    frame = segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    # DC table: "0" is category 0, "10" the first block's category.
    dc_table = segment(0xC4, b"\x00" + bytes([1, 1] + [0] * 14) + bytes([0, category]))
    # AC table: "0" is the end of block.
    ac_table = segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    scan = segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    bits = _Bits()
    for block in range((width // 8) * (height // 8)):
        if block == 0:
            bits.put(0b10, 2)
            bits.put(dc, category)
        else:
            bits.put(0, 1)
        bits.put(0, 1)
    return b"\xff\xd8" + quant + frame + dc_table + ac_table + scan + bits.finish() + b"\xff\xd9"


class SchoolFiles:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with getattr(self, "lock", threading.Lock()):
            self.delay = 0.0
            self.active = 0
            self.max_concurrent = 0
            self.served = []

    def picture(self, name):
        if name == "corrupt.png":
            return b"this is not a picture\n" * 4
        if name == "huge.png":
            return png(MAX_SIDE, MAX_SIDE, rows=1)
        match = _SIZED.match(name)
        if not match:
            return None
        kind, width, height, extension = match.group(1), int(match.group(2)), int(match.group(3)), match.group(4)
        if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
            return None
        expected = {"p": ".png", "j": ".jpg", "n": None, "c": ".png"}[kind]
        if extension != expected:
            return None
        if kind == "c":
            low, high = CHART_SIDES
            return chart_png(width, height) if low <= width <= high and low <= height <= high else None
        return jpeg(width, height) if kind == "j" else png(width, height)

    def handle(self, request, connection):
        name = request.path[len(PREFIX):]
        with self.lock:
            self.active += 1
            self.max_concurrent = max(self.max_concurrent, self.active)
            self.served.append(name)
            delay = self.delay
        try:
            if delay:
                time.sleep(delay)
            body = self.picture(name) if request.method in ("GET", "HEAD") else None
        finally:
            with self.lock:
                self.active -= 1
        if body is None:
            return Reply(404, "no such file\n", [("Content-Type", "text/plain")])
        return Reply(200, body if request.method == "GET" else b"", [("Content-Type", "application/octet-stream")])

    def control(self, request, connection):
        name = request.path[len(CONTROL):]
        if name == "state":
            with self.lock:
                data = {"max_concurrent": self.max_concurrent, "active": self.active, "served": list(self.served)}
            return _json(data)
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        except (UnicodeDecodeError, ValueError) as error:
            return _json({"error": "body is not JSON: %s" % error}, 400)
        if name == "reset":
            self.reset()
            return _json({"ok": True})
        if name == "config" and isinstance(body, dict):
            with self.lock:
                self.delay = max(0.0, min(float(body.get("delay", 0) or 0), 10.0))
            return _json({"ok": True})
        return _json({"error": "no such control call: %s" % name}, 404)


def _json(data, status=200):
    return Reply(status, json.dumps(data).encode("utf-8"), [("Content-Type", "application/json")])


def register(table, state):
    files = SchoolFiles()
    table.add(PREFIX, files.handle)
    table.add(CONTROL, files.control)
