"""The market's clock held still: every feed message and every reply stays that of the
held moment, so that two looks at it agree (the random walks of the feeds included);
released, the market runs on."""

import collections
import json
import threading
import time
import unittest

from standin_case import LiveMarketCase, tool

clock = tool("marketclock")
feeds = tool("feeds")
ws = tool("websocketwire")
stomp = tool("stompwire")
MASK = b"\x12\x34\x56\x78"
MONDAY = "2026/12/14"
DEADLINE = 30.0


class Subscriber:
    """A feed connection as the market sees it: its subscriptions, and what it got."""

    def __init__(self, destinations):
        self.lock = threading.Lock()
        self.subscriptions = collections.OrderedDict(("sub-%d" % n, d) for n, d in enumerate(destinations))
        self.published = set()
        self.last_bodies = {}
        self.held_served = {}
        self.got = []

    def send_message(self, destination, body, subscription=None):
        self.got.append((destination, body))

    def bodies(self, destination):
        return [body for d, body in self.got if d == destination]


class HeldMarketTest(unittest.TestCase):
    """The market's rounds driven by hand, on the quiet market's random walks (each
    message a new step of its walk unless the clock is held)."""

    # Stock quote, order book, index futures, minute bars, index-like topic.
    DESTINATIONS = ("/topic/stock.2330", "/topic/fivePrice.2330", "/topic/futures.current.TXF",
                    "/topic/mk1.2330", "/topic/securitiesIndex.mk1.17", "/topic/codeTable.2330")

    def setUp(self):
        self.hub = feeds.FeedHub(None)
        self.connections = []
        self.hub.open_connections = lambda path=None: list(self.connections)
        self.market = self.hub.market
        self.addCleanup(clock.set_now, None)

    def rounds(self, count):
        for _ in range(count):
            self.market._publish(False)

    @staticmethod
    def figures(body):
        """A message's figures: its content's members, or its bars."""
        content = json.loads(body)
        content = content.get("content", content) if isinstance(content, dict) else content
        return json.loads(content) if isinstance(content, str) else content

    def test_a_held_clock_stands_the_feeds_still_and_a_release_runs_them_on(self):
        clock.set_now(MONDAY + " 10:30:00")
        first = Subscriber(self.DESTINATIONS)
        self.connections.append(first)
        self.rounds(2)
        clock.set_now(MONDAY + " 10:30:05", held=True)
        self.rounds(1)
        held = {d: first.bodies(d)[-1] for d in self.DESTINATIONS}
        got = len(first.got)
        self.assertEqual(got, 2 * len(self.DESTINATIONS) + 1 + len(self.DESTINATIONS))
        # Rounds at the held moment send nothing new to the subscriptions served.
        self.rounds(5)
        self.assertEqual(len(first.got), got, first.got[got:])
        # Later looks at the moment (a page shown again subscribes anew) read the
        # same figures, however many rounds lie between them.
        looks = []
        for _ in range(2):
            look = Subscriber(self.DESTINATIONS)
            self.connections.append(look)
            self.market._publish(True)
            self.rounds(3)
            looks.append(look)
        for destination in self.DESTINATIONS:
            with self.subTest(destination=destination):
                bodies = looks[0].bodies(destination)
                self.assertEqual(looks[1].bodies(destination), bodies)
                # The futures: the session's bars, then the quote the first look has.
                self.assertEqual(len(bodies), 2 if destination.startswith("/topic/futures.") else 1, bodies)
                now, before = self.figures(bodies[-1]), self.figures(held[destination])
                if isinstance(now, dict):
                    shared = set(now) & set(before)
                    self.assertTrue(shared)
                    self.assertEqual({k: now[k] for k in shared}, {k: before[k] for k in shared})
                else:
                    self.assertEqual(now, before)
        self.assertEqual(len(first.got), got)
        # Released, every walk moves again from where it stood.
        clock.set_now(MONDAY + " 10:30:06")
        self.rounds(2)
        for destination in self.DESTINATIONS:
            with self.subTest(destination=destination, released=True):
                # Two rounds before the hold (the futures' first with their bars), the held
                # moment's message, two rounds after.
                futures = destination.startswith("/topic/futures.")
                self.assertEqual(len(first.bodies(destination)), (3 if futures else 2) + 1 + 2)
                self.assertNotEqual(first.bodies(destination)[-1], held[destination])

    def test_holding_another_moment_makes_that_moments_messages(self):
        clock.set_now(MONDAY + " 10:30:00", held=True)
        first = Subscriber(self.DESTINATIONS[:1])
        self.connections.append(first)
        self.rounds(3)
        self.assertEqual(len(first.got), 1)
        clock.set_now(MONDAY + " 10:31:00", held=True)
        self.rounds(3)
        self.assertEqual(len(first.got), 2)
        self.assertNotEqual(first.got[0], first.got[1])


    def test_a_subscription_made_again_at_a_held_moment_gets_that_moments_messages(self):
        # A page hidden and shown again: its subscriptions end and are made again
        # under the same ids while the clock stands. Each gets the held moment's
        # message at once, the one the first subscription got, and nothing more.
        clock.set_now(MONDAY + " 10:30:00")
        page = Subscriber(self.DESTINATIONS)
        self.connections.append(page)
        self.rounds(2)
        clock.set_now(MONDAY + " 10:30:05", held=True)
        self.rounds(2)
        held = {d: page.bodies(d)[-1] for d in self.DESTINATIONS}
        for again in range(2):
            got = len(page.got)
            ids = list(page.subscriptions.items())
            for sub_id, _ in ids:
                self.market.unsubscribed(page, sub_id)
            self.assertEqual(dict(page.subscriptions), {})
            self.rounds(2)
            self.assertEqual(len(page.got), got, "messages after the subscriptions ended")
            for sub_id, destination in ids:
                self.market.subscribed(page, sub_id, destination)
            self.market._publish(True)
            for destination in self.DESTINATIONS:
                with self.subTest(again=again, destination=destination):
                    # A first message may carry more (the futures' bars before it, an
                    # index's day): the figures both carry agree.
                    now, before = self.figures(page.bodies(destination)[-1]), self.figures(held[destination])
                    if isinstance(now, dict):
                        shared = set(now) & set(before)
                        self.assertTrue(shared)
                        self.assertEqual({k: now[k] for k in shared}, {k: before[k] for k in shared})
                    else:
                        self.assertEqual(now, before)
            self.rounds(3)
            futures = sum(1 for d in self.DESTINATIONS if d.startswith("/topic/futures."))
            self.assertEqual(len(page.got), got + len(self.DESTINATIONS) + futures, page.got[got:])


    def test_a_new_look_at_a_held_moment_gets_the_trade_after_the_bars(self):
        # Whatever the walk's count stood at when the clock was held, a new subscriber
        # of a futures topic gets the session's bars and then the moment's trade:
        # nothing more comes while the clock is held, so a bar in its place would
        # leave the page without a last price.
        stock_future = sorted(feeds._stock_futures())[0]
        cases = [("day index future, 10:30", "/topic/futures.current.TXF", "10:30:05", False),
                 ("night index future, 15:02", "/topic/futures.current.TXFF", "15:02:10", False),
                 ("day index future, live", "/topic/futures.current.TXF", "10:30:05", True),
                 ("night index future, live", "/topic/futures.current.TXFF", "15:02:10", True),
                 ("stock future, live", "/topic/futures.current." + stock_future, "10:30:05", True)]
        for name, destination, now, live in cases:
            for count in range(5):
                with self.subTest(case=name, count=count):
                    market = feeds.FeedHub(None).market
                    market.live = live
                    market.serials[destination] = count
                    clock.set_now(MONDAY + " " + now, held=True)
                    look = Subscriber([destination])
                    market._serve(look, "sub-0", destination, True, market._held())
                    bodies = look.bodies(destination)
                    self.assertEqual(len(bodies), 2, bodies)
                    self.assertIsInstance(self.figures(bodies[0]), list)
                    trade = self.figures(bodies[1])
                    self.assertIsInstance(trade, dict, trade)
                    self.assertIn("match", trade)


class HeldServicesTest(LiveMarketCase):
    """The live market's services, as the journey holds them."""

    server_args = ("--live-market", "--now", MONDAY + " 10:30:00")

    # What the screens subscribe: quotes, the order book, an index, the index futures
    # (day and night), minute bars, the School's per-stock figures, lists and pools.
    DESTINATIONS = ("/topic/stock.2330", "/topic/fivePrice.2330", "/topic/securitiesIndex.21",
                    "/topic/futures.current.TXF", "/topic/futures.current.TXFF", "/topic/mk1.2330",
                    "/topic/battery.2330", "/topic/codeTable.2330", "/topic/amountOfYesterday.2330",
                    "/topic/pool.1", "/topic/raise.1", "/topic/poolV5.1")
    REPLIES = ("api/stock/mk/2330", "api/stock/matchDetails/2330", "api/stock/sellBuy/2330",
               "api/realtime/priceVolumeSum/2330")

    def tearDown(self):
        self.standin.control("POST", "market/clock", {"now": None})
        self.standin.control("POST", "feed/market", {"enabled": True, "rate": 1.0})
        super().tearDown()

    def open_feed(self):
        sock = self.raw()
        sock.sendall(("GET /kez2-realtime/portfolio/websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += sock.recv(1)
        self.assertTrue(head.startswith(b"HTTP/1.1 101"))
        sock.settimeout(DEADLINE)
        sock.sendall(ws.encode_frame(ws.OP_TEXT, b"CONNECT\naccept-version:1.1\n\n\0", mask=MASK))
        for n, destination in enumerate(self.DESTINATIONS):
            frame = "SUBSCRIBE\nid:sub-%d\ndestination:%s\n\n\0" % (n, destination)
            sock.sendall(ws.encode_frame(ws.OP_TEXT, frame.encode(), mask=MASK))
        self.addCleanup(sock.close)
        return sock, bytearray()

    def messages(self, sock, buffer):
        """MESSAGE frames as they come: (destination, body)."""
        while True:
            decoded = ws.decode_frame(buffer)
            if decoded is None:
                data = sock.recv(65536)
                self.assertTrue(data, "the server closed")
                buffer += data
                continue
            del buffer[:decoded[3]]
            frames, _ = stomp.parse_frames(decoded[2])
            for frame in frames:
                if frame.command == "MESSAGE":
                    yield frame.header("destination"), frame.body.decode("utf-8")

    def first_looks(self, feed):
        """Each destination's first messages (the futures: their bars, then a quote)."""
        wanted = {d: 2 if d.startswith("/topic/futures.current.") else 1 for d in self.DESTINATIONS}
        got = collections.defaultdict(list)
        for destination, body in self.messages(*feed):
            got[destination].append(body)
            if all(len(got[d]) >= n for d, n in wanted.items()):
                break
        return {d: got[d][:n] for d, n in wanted.items()}

    def test_two_looks_at_a_held_moment_agree_and_a_release_runs_on(self):
        # A fast market, so that many rounds pass between the two looks.
        self.standin.control("POST", "feed/market", {"enabled": True, "rate": 20.0})
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:02", "held": True})
        replies = {path: self.api(path) for path in self.REPLIES}
        one = self.open_feed()
        seen = self.first_looks(one)
        # The second look, after the first one's rounds (at least a second of them).
        started = time.monotonic()
        while time.monotonic() - started < 1.0:
            self.assertEqual({path: self.api(path) for path in self.REPLIES}, replies)
        two = self.open_feed()
        again = self.first_looks(two)
        for destination in self.DESTINATIONS:
            with self.subTest(destination=destination):
                self.assertEqual(again[destination], seen[destination])
        state = self.standin.control("GET", "feed/state", query={"open": "1"})
        sent = {c["id"]: c["messages_sent"] for c in state["connections"]}
        self.assertEqual(sorted(sent.values()), [14, 14], sent)
        # Released, the market runs on: the day session's futures trade every message,
        # the stock every five seconds.
        self.standin.control("POST", "market/clock", {"now": MONDAY + " 10:30:02"})
        moved = set()
        deadline = time.monotonic() + DEADLINE
        for destination, body in self.messages(*one):
            if body not in seen.get(destination, ()):
                moved.add(destination)
            if {"/topic/futures.current.TXF", "/topic/stock.2330"} <= moved or time.monotonic() > deadline:
                break
        self.assertLessEqual({"/topic/futures.current.TXF", "/topic/stock.2330"}, moved)


if __name__ == "__main__":
    unittest.main()
