"""The request parser on mutated input: it either reads a request or refuses with an
HTTP error; no other exception, no hang. Deterministic (fixed seed)."""

import random
import unittest

from standin_case import tool

httpwire = tool("httpwire")

SEEDS = [
    b"GET /files/a.txt?v=1 HTTP/1.1\r\nHost: 127.0.0.1:8443\r\nAccept: */*\r\n\r\n",
    b"POST /VorlexApi/dataTrans.do HTTP/1.1\r\nHost: x\r\n"
    b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 20\r\n\r\n"
    b"txid=ZRT_O_10&data=a",
    b"POST /kez2-api/auth HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
    b"5;x=y\r\nhello\r\n0\r\nTrailer: 1\r\n\r\n",
    b"GET /kez2-realtime/portfolio/websocket HTTP/1.1\r\nUpgrade: websocket\r\n"
    b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
]
TOKENS = [b"\r\n", b"\n", b":", b" ", b"\t", b";", b"0", b"ff", b"-1", b"HTTP/1.0", b"HTTP/9.9",
          b"Content-Length: ", b"Transfer-Encoding: chunked\r\n", b"\x00", b"\xff", b"%2e%2e/"]
MAX_BODY = 4096


class SlicedSocket:
    """Hands out the input in small random pieces, then an end of stream."""

    def __init__(self, data, rng):
        self.data = data
        self.rng = rng

    def recv(self, size):
        count = min(size, self.rng.randint(1, 64))
        piece, self.data = self.data[:count], self.data[count:]
        return piece


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        where = rng.randint(0, len(data))
        choice = rng.random()
        if choice < 0.3 and data:
            del data[where:where + rng.randint(1, 8)]
        elif choice < 0.6:
            data[where:where] = rng.choice(TOKENS)
        elif choice < 0.8 and data:
            data[min(where, len(data) - 1)] = rng.randrange(256)
        else:
            data[where:where] = data[rng.randint(0, len(data)):][:rng.randint(1, 40)]
    return bytes(data)


def parse(data, rng):
    reader = httpwire.SocketReader(SlicedSocket(data, rng))
    request = httpwire.read_request_head(reader)
    framing = httpwire.body_framing(request, MAX_BODY)
    request.body = httpwire.read_body(reader, framing, MAX_BODY)
    return request


class ParserTest(unittest.TestCase):
    def test_seeds_parse(self):
        rng = random.Random(1)
        bodies = [b"", b"txid=ZRT_O_10&data=a", b"hello", b""]
        for seed, body in zip(SEEDS, bodies):
            with self.subTest(seed=seed[:30]):
                self.assertEqual(parse(seed, rng).body, body)

    def test_mutations_parse_or_are_refused(self):
        rng = random.Random(20240601)
        outcomes = {"parsed": 0, "refused": 0, "ended": 0}
        for _ in range(3000):
            data = mutate(rng.choice(SEEDS), rng)
            try:
                request = parse(data, rng)
            except httpwire.HttpError as error:
                self.assertIn(error.status, httpwire.REASONS)
                outcomes["refused"] += 1
                continue
            except httpwire.PeerClosed:
                outcomes["ended"] += 1
                continue
            self.assertTrue(request.path.startswith("/") or request.target == "*", data)
            self.assertLessEqual(len(request.body), MAX_BODY)
            outcomes["parsed"] += 1
        # Every kind of outcome happens, so the mutations reach past the first line.
        self.assertTrue(all(v > 20 for v in outcomes.values()), outcomes)


class BodyLimitTest(unittest.TestCase):
    def test_a_body_of_the_limit_is_read_and_one_byte_more_is_refused(self):
        rng = random.Random(7)
        for size in (0, 1, MAX_BODY - 1, MAX_BODY, MAX_BODY + 1):
            body = bytes(range(256)) * (size // 256) + bytes(size % 256)
            by_length = (b"POST /x HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % size) + body
            chunked = (b"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                       + (b"%x\r\n%s\r\n" % (size, body) if size else b"") + b"0\r\n\r\n")
            for form, data in (("length", by_length), ("chunked", chunked)):
                with self.subTest(size=size, form=form):
                    if size <= MAX_BODY:
                        self.assertEqual(parse(data, rng).body, body)
                    else:
                        with self.assertRaises(httpwire.HttpError) as refused:
                            parse(data, rng)
                        self.assertEqual(refused.exception.status, 413)
