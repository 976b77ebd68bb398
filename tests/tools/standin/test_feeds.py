"""The feeds: WebSocket and STOMP codecs, and one feed connection end to end."""

import base64
import json
import struct
import unittest
import urllib.request
import zlib

from standin_case import CLIENT_TIMEOUT, ServerCase, tool

ws = tool("websocketwire")
stomp = tool("stompwire")
feeds = tool("feeds")
futuresquotes = tool("futuresquotes")
indexday = tool("indexday")
clock = tool("marketclock")
MASK = b"\x12\x34\x56\x78"


class CodecTest(unittest.TestCase):
    def test_frames_round_trip_in_every_length_form(self):
        for size in (0, 125, 126, 65535, 65536):
            payload = bytes(range(256)) * (size // 256) + bytes(size % 256)
            for mask in (None, MASK):
                data = ws.encode_frame(ws.OP_TEXT, payload, mask=mask)
                fin, opcode, body, used, masked = ws.decode_frame(bytearray(data + b"rest"))
                self.assertEqual((fin, opcode, body, used, masked),
                                 (True, ws.OP_TEXT, payload, len(data), mask is not None))
                self.assertIsNone(ws.decode_frame(bytearray(data[:-1])) if payload else None)

    def test_each_length_takes_the_shortest_form(self):
        # (payload size) -> (length code in the second byte, bytes of extended length)
        cases = [(0, 0, b""), (1, 1, b""), (124, 124, b""), (125, 125, b""),
                 (126, 126, struct.pack("!H", 126)), (65535, 126, struct.pack("!H", 65535)),
                 (65536, 127, struct.pack("!Q", 65536))]
        for size, code, extended in cases:
            for mask in (None, MASK):
                with self.subTest(size=size, masked=mask is not None):
                    data = ws.encode_frame(ws.OP_BINARY, bytes(size), mask=mask)
                    self.assertEqual(data[1] & 0x7F, code)
                    self.assertEqual(data[1] & 0x80, 0x80 if mask else 0)
                    self.assertEqual(data[2:2 + len(extended)], extended)
                    self.assertEqual(len(data), 2 + len(extended) + (4 if mask else 0) + size)

    def test_oversized_frames_are_refused(self):
        with self.assertRaises(ws.FrameError):
            ws.decode_frame(bytearray(b"\x81\x7f" + struct.pack("!Q", 1 << 32)))

    def test_heart_beat_agreement(self):
        # (CONNECT's heart-beat, the broker's offer) -> (CONNECTED's, the broker's period)
        cases = [
            (None, "10000,10000", "0,0", 0),
            ("0,0", "10000,10000", "0,0", 0),
            ("garbage", "10000,10000", "0,0", 0),
            ("10000,10000", "10000,10000", "10000,10000", 10000),
            ("10000,5000", "8000,20000", "8000,20000", 8000),
            ("10000,0", "10000,10000", "10000,10000", 0),
            ("10000,10000", "0,0", "0,0", 0),
            ("10000,10000", "", None, 0),
        ]
        for asked, offer, answer, period in cases:
            with self.subTest(asked=asked, offer=offer):
                self.assertEqual(feeds.agree_heart_beat(asked, offer), (answer, period))

    def test_accept_key_of_the_rfc_sample(self):
        self.assertEqual(ws.accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")

    def test_stomp_grammar(self):
        text = (b"\n\r\nMESSAGE\r\nk\\cey:a\\nb\ncontent-length:3\n\na\0b\0\n"
                b"CONNECT\naccept-version:1.1,1.0\nBearer:x\\cy\n\n\0")
        frames, beats = stomp.parse_frames(text)
        self.assertEqual(beats, 3)
        self.assertEqual([f.command for f in frames], ["MESSAGE", "CONNECT"])
        self.assertEqual(frames[0].headers, [("k:ey", "a\nb"), ("content-length", "3")])
        self.assertEqual(frames[0].body, b"a\0b")
        self.assertEqual(frames[1].header("Bearer"), "x\\cy")
        out = stomp.serialize("SEND", [("a:b", "c\nd")], b"x")
        self.assertEqual(out, b"SEND\na\\cb:c\\nd\n\nx\0")
        with self.assertRaises(ValueError):
            stomp.parse_frames(b"MESSAGE\ncontent-length:9\n\nab\0")


class FeedConnectionTest(ServerCase):
    plain = True

    def control(self, name, body=None, query=""):
        url = "http://127.0.0.1:%d/_standin/feed/%s%s" % (self.standin.port, name, query)
        data = None if body is None else json.dumps(body).encode()
        with urllib.request.urlopen(urllib.request.Request(url, data=data), timeout=CLIENT_TIMEOUT) as r:
            return json.loads(r.read())

    def setUp(self):
        super().setUp()
        self.control("reset", {})

    def open_feed(self):
        sock = self.raw()
        sock.sendall(b"GET /kez2-realtime/portfolio/websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                     b"Sec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        head = b""
        while b"\r\n\r\n" not in head:
            head += sock.recv(1)
        self.assertTrue(head.startswith(b"HTTP/1.1 101"))
        self.assertIn(b"Sec-WebSocket-Accept: HSmrc0sMlYUkAGmm5OPpG2HaGWk=", head)
        return sock, bytearray()

    def next_frame(self, sock, buffer):
        while True:
            decoded = ws.decode_frame(buffer)
            if decoded:
                del buffer[:decoded[3]]
                return decoded
            data = sock.recv(65536)
            self.assertTrue(data, "the server closed")
            buffer += data

    def send_text(self, sock, text):
        sock.sendall(ws.encode_frame(ws.OP_TEXT, text + b"\0", mask=MASK))

    def test_session_subscriptions_pings_messages_and_close(self):
        self.control("config", {"heart_beat": "4000,4000"})
        sock, buffer = self.open_feed()
        self.send_text(sock, b"CONNECT\naccept-version:1.1,1.0\nheart-beat:10000,10000\n\n")
        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
        frames, _ = stomp.parse_frames(payload)
        self.assertEqual(frames[0].command, "CONNECTED")
        self.assertEqual(frames[0].header("heart-beat"), "4000,4000")

        self.send_text(sock, b"SUBSCRIBE\nid:sub-17\ndestination:/topic/securitiesIndex.17\n\n")
        sock.sendall(ws.encode_frame(ws.OP_PING, b"\0", mask=MASK))
        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
        self.assertEqual((opcode, payload), (ws.OP_PONG, b"\0"))
        state = self.control("state", query="?min_subscriptions=1&wait=5")["connections"]
        self.assertEqual(state[0]["subscriptions"], [["sub-17", "/topic/securitiesIndex.17"]])
        self.assertEqual(state[0]["pings"], 1)

        # The market's first message carries the day's rows, compressed.
        self.control("market", {"enabled": True, "rate": 50})
        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
        self.control("market", {"enabled": False})
        frames, _ = stomp.parse_frames(payload)
        self.assertEqual(frames[0].header("subscription"), "sub-17")
        inner = json.loads(json.loads(frames[0].body)["content"])
        rows = zlib.decompress(base64.b64decode(inner["details"]))
        self.assertTrue(rows.startswith(b"[[") and b"],[" in rows and b", " not in rows)
        self.assertEqual(len(inner["data"].split(",")), 6)

        self.control("send", {"message": {"destination": "/topic/securitiesIndex.17", "body": "{}"},
                              "close": True})
        seen = []
        while True:
            _, opcode, payload, _, _ = self.next_frame(sock, buffer)
            seen.append(opcode)
            if opcode == ws.OP_CLOSE:
                break
        self.assertEqual(seen[-1], ws.OP_CLOSE)
        # Closed in the state as soon as the client has the close, so that the next
        # test's reset does not keep it as an open connection.
        self.assertEqual(self.control("state", query="?open=1")["connections"], [])
        sock.close()

    def test_a_message_for_subscribers_goes_only_to_the_connections_that_subscribed_it(self):
        # Two feeds open, one listening to the member's notifications.
        feeds = []
        for subscribe in (True, False):
            sock, buffer = self.open_feed()
            self.send_text(sock, b"CONNECT\naccept-version:1.1,1.0\n\n")
            self.next_frame(sock, buffer)
            if subscribe:
                self.send_text(sock, b"SUBSCRIBE\nid:sub-9\ndestination:/topic/PCPusher.M1\n\n")
            feeds.append((sock, buffer))
        self.control("state", query="?open=1&min_subscriptions=1&wait=5")
        listening = [c["id"] for c in self.control("state", query="?open=1")["connections"] if c["subscriptions"]]
        cases = [("to subscribers", {"subscribed": True}, listening),
                 ("to every open feed", {}, [c["id"] for c in self.control("state", query="?open=1")["connections"]])]
        for name, only, expected in cases:
            with self.subTest(name):
                body = dict(only, message={"destination": "/topic/PCPusher.M1", "body": "[]"})
                self.assertEqual(sorted(self.control("send", body)["connections"]), sorted(expected))
        _, _, payload, _, _ = self.next_frame(*feeds[0])
        frames, _ = stomp.parse_frames(payload)
        self.assertEqual((frames[0].command, frames[0].header("subscription")), ("MESSAGE", "sub-9"))
        for sock, _ in feeds:
            sock.close()

    def test_heart_beats_as_a_standard_broker_agrees_them(self):
        # Offered when asked, sent at max(sx, cy), refused on request.
        cases = [
            ("agreed", "200,200", b"heart-beat:0,300\n", "200,200", 300),
            ("refused", "0,0", b"heart-beat:10000,10000\n", "0,0", 0),
        ]
        for name, offer, asked, answer, period in cases:
            with self.subTest(name):
                self.control("reset", {})
                self.control("config", {"heart_beat": offer})
                sock, buffer = self.open_feed()
                self.send_text(sock, b"CONNECT\naccept-version:1.1,1.0\n" + asked + b"\n")
                _, opcode, payload, _, _ = self.next_frame(sock, buffer)
                frames, _ = stomp.parse_frames(payload)
                self.assertEqual(frames[0].header("heart-beat"), answer)
                state = self.control("state", query="?open=1")["connections"]
                self.assertEqual(state[0]["beat_ms"], period)
                if period:
                    for _ in range(2):
                        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
                        self.assertEqual((opcode, payload), (ws.OP_TEXT, b"\n"))
                # A close frame's status code is kept.
                sock.sendall(ws.encode_frame(ws.OP_CLOSE, struct.pack("!H", 1002), mask=MASK))
                while self.next_frame(sock, buffer)[1] != ws.OP_CLOSE:
                    pass
                sock.close()
                state = self.control("state")["connections"]
                self.assertEqual(state[-1]["close_code"], 1002)

    def test_server_pings_want_their_payload_back(self):
        self.control("config", {"server_ping_ms": 50, "server_ping_timeout_ms": 400})
        sock, buffer = self.open_feed()
        payloads = []
        for _ in range(2):
            _, opcode, payload, _, _ = self.next_frame(sock, buffer)
            self.assertEqual((opcode, len(payload)), (ws.OP_PING, 4))
            payloads.append(payload)
            sock.sendall(ws.encode_frame(ws.OP_PONG, payload, mask=MASK))
        self.assertNotEqual(payloads[0], payloads[1])
        # A pong with a byte added does not answer the ping: the server closes.
        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
        self.assertEqual(opcode, ws.OP_PING)
        sock.sendall(ws.encode_frame(ws.OP_PONG, payload + b"\0", mask=MASK))
        _, opcode, payload, _, _ = self.next_frame(sock, buffer)
        self.assertEqual((opcode, payload), (ws.OP_CLOSE, struct.pack("!H", 1011)))
        self.assertEqual(self.control("state", query="?open=1")["connections"], [])
        sock.close()
        state = self.control("state")["connections"]
        self.assertEqual((state[0]["pongs_echoed"], state[0]["pongs_wrong"]), (2, 1))

    def test_scripted_handshake_reply(self):
        self.control("handshake", {"path": "/kez2-realtime/portfolio/websocket",
                                   "raw": "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"})
        sock = self.raw()
        sock.sendall(b"GET /kez2-realtime/portfolio/websocket HTTP/1.1\r\nHost: x\r\n"
                     b"Upgrade: websocket\r\nSec-WebSocket-Key: a\r\n\r\n")
        self.assertTrue(self.read_until_close(sock).startswith(b"HTTP/1.1 200 OK"))


class FuturesReferenceTest(unittest.TestCase):
    def test_a_stock_future_trades_near_its_snapshot_and_the_index_futures_near_the_index(self):
        # A stock's futures quoted at the index's level would not fit the futures list;
        # the index futures' reference is their session before's close, near the index.
        cases = [("/topic/futures.current.CAA", futuresquotes.reference_of("CAA")),
                 ("/topic/futures.current.NOPE", 17000.0)]
        for destination, expected in cases:
            with self.subTest(destination=destination):
                self.assertEqual(feeds.futures_reference(destination), expected)
        for code, night in (("TXF", False), ("TXFF", True)):
            with self.subTest(destination=code):
                start = indexday._session(night, None)[0]
                self.assertEqual(feeds.futures_reference("/topic/futures.current." + code),
                                 indexday.futures_reference(night, start))
                # The close of the day session before: the index's close of that day
                # with a premium well under a percent.
                day = start.date() if night else clock.previous_trading_day(start.date())
                close = indexday.close_level("1", day.strftime("%Y%m%d"))
                self.assertLess(abs(feeds.futures_reference("/topic/futures.current." + code) / close - 1), 0.01)
        self.assertLess(feeds.futures_reference("/topic/futures.current.CAA"), 1000)
        members = futuresquotes.quote_members("CAA", "20261211")
        self.assertEqual(float(members["bullBearRefPx"].split(",")[2]), round(futuresquotes.reference_of("CAA"), 2))


if __name__ == "__main__":
    unittest.main()
