"""The real-time feeds: STOMP over WebSocket on the feed paths, one STOMP frame per
WebSocket message, and a market simulator publishing to subscribed destinations.

Feed paths: /kez2-realtime/portfolio/websocket, /kez2-taifex/portfolio/websocket,
/warrant-realtime/portfolio/websocket, /schoolWebSocket/chat/websocket.

Per connection: the handshake is answered 101 (or as scripted), CONNECT gets CONNECTED,
SUBSCRIBE frames are recorded, pings are answered with a pong echoing the payload, and
frames queued through the control API go out in order.

Heart-beats as a standard STOMP broker agrees them (STOMP 1.2): a CONNECT that asks
for none (no heart-beat header, or 0,0) gets heart-beat:0,0; one that asks (cx,cy)
gets the broker's offer, heart_beat (10000,10000 unless set; "0,0" refuses, "" leaves
the header out), and the broker sends an EOL every max(sx, cy) ms when both are
non-zero. send_heartbeats false keeps it silent all the same (a dead peer), and
server_heartbeat_ms, when set, sends EOLs at that period whatever was agreed.

Control API (JSON):
    POST /_standin/feed/config     {"heart_beat": "10000,10000", "send_heartbeats": true,
                                    "answer_connect": true,
                                    "answer_pings": true, "server_heartbeat_ms": 0,
                                    "frame_eol": false, "server_ping_ms": 0,
                                    "server_ping_timeout_ms": 5000}
                                   (any subset; kept until reset)
    POST /_standin/feed/handshake  {"path": P, "raw": "HTTP/1.1 200 OK\\r\\n\\r\\n"}: the next
                                   upgrade on P is answered with these bytes and closed
    POST /_standin/feed/send       {"path": P or "connection": N (default: every open
                                   connection), "subscribed": true (only those that
                                   subscribed the message's destination), then any of:
                                     "message": {"destination": D, "body": B,
                                                 "subscription": S (default: the id the
                                                 connection subscribed D with)},
                                     "frames": [STOMP text, ...]  (a zero byte is added),
                                     "raw": base64 of bytes sent as they are,
                                     "error": text (an ERROR frame), "close": true (close
                                     frame, then the connection ends), "reset": true}
    GET  /_standin/feed/state      {"connections": [...]}; query path=P, open=1 (only
                                   open ones), wait=S with min_subscriptions=N or
                                   min_connections=N (wait for that many, over the
                                   matching connections)
    POST /_standin/feed/market     {"enabled": bool, "rate": messages per second per
                                   subscribed destination}: five-level books, index rows;
                                   on the stock topics (/topic/stock.<symbol>) and the
                                   futures topics (/topic/futures.current.<code>) quotes
                                   with bull/bear/reference prices, day high/low, the
                                   trading session and a match text with a serial (every
                                   fifth futures message a K-bar array instead); on the
                                   minute K-bar topics (/topic/mk<n>.<symbol>,
                                   /topic/securitiesIndex.mk<n>.<symbol>) the current bar;
                                   "limits": {symbol: "up" | "down"} pins those stocks
                                   at exactly their limit-up or limit-down price;
                                   "day": "YYYYMMDD" gives the indexes' rows and the
                                   futures' first bars of that whole day (indexday.py)
    POST /_standin/feed/reset      defaults back, history of closed connections dropped
                                   (with --live-market the market keeps running)

A futures contract moves only while its session trades (the index futures' day
session 08:45 .. 13:45 on TXF, their night session 15:00 .. 05:00 on TXFF, other
contracts the day session) and otherwise stands at its session's last trade, the last
close of its minute bars; the index futures trade near the index (indexday.py), and a
stock's futures trade with their stock (futuresquotes.py: its bars, then its quotes).
With the server's --live-market option (livemarket.py) the market runs from the start;
stock topics and minute K-bar topics carry that market's prices on its clock, and a
stock topic sends each trade once.
A new subscription gets its first messages at once (futures: the bars and a quote),
not at the market's next round.

A connection in the state: id, path, opened (when its upgrade arrived, Unix seconds),
open, connected (CONNECT answered), headers of the upgrade request, subscriptions
[[id, destination], ...], frames received ([{"command", "headers", "body", "time"}],
the last 500; time: when the message carrying the frame arrived, Unix seconds), pings, pongs, heartbeats (EOL frames
received), beat_ms (the period of the broker's heart-beats agreed with CONNECT, 0: none),
close_code (the status code of the client's close frame; 0 without one, -1 before one),
messages_sent, and for the server's own pings pongs_echoed (pongs that carried
the ping's payload) and pongs_wrong (pongs that did not).
"""

import base64
import collections
import datetime
import functools
import json
import os
import random
import socket
import ssl
import struct
import threading
import time
import zlib

import futuresquotes
import indexday
import livemarket
import refdata
import marketclock
import stompwire
import websocketwire as ws
from httpwire import Reply

FEED_PATHS = (
    "/kez2-realtime/portfolio/websocket",
    "/kez2-taifex/portfolio/websocket",
    "/warrant-realtime/portfolio/websocket",
    "/schoolWebSocket/chat/websocket",
)
POLL = 0.005
MAX_FRAMES_KEPT = 500
MAX_CLOSED_KEPT = 200
MAX_WAIT = 60.0
DEFAULT_CONFIG = {
    "heart_beat": "10000,10000",
    "send_heartbeats": True,
    "answer_connect": True,
    "answer_pings": True,
    "server_heartbeat_ms": 0,
    "frame_eol": False,
    # Pings of the server's own, as a standard WebSocket server sends them:
    # every server_ping_ms (0: none) a ping with a fresh random payload; a
    # pong that does not echo it is counted and ignored, and a ping left
    # unanswered for server_ping_timeout_ms closes the connection.
    "server_ping_ms": 0,
    "server_ping_timeout_ms": 5000,
}

# The protocol words the program takes from media/string.txt; these are used when
# the file lacks them.
DEFAULT_TEXTS = {
    3021: "/topic/taiex.summary",
    3022: "/topic/tpex.summary",
    3102: "/topic/fivePrice.%s",
    3012: "/topic/futures.current.TXF",
    4101: "/topic/stock.",
}


def load_texts():
    """Ids 3021, 3022 and 3102 from media/string.txt (tab- or comma-separated, with a
    header row naming the columns id and TextTC), or the defaults."""
    texts = dict(DEFAULT_TEXTS)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "media", "string.txt")
    try:
        with open(path, "r", encoding="utf-8-sig") as handle:
            lines = handle.read().splitlines()
    except OSError:
        return texts
    if not lines:
        return texts
    sep = "\t" if "\t" in lines[0] else ","
    names = [n.strip().lower() for n in lines[0].split(sep)]
    if "id" not in names or "texttc" not in names:
        return texts
    id_at, text_at = names.index("id"), names.index("texttc")
    for line in lines[1:]:
        cells = line.split(sep)
        if len(cells) <= max(id_at, text_at):
            continue
        try:
            number = int(cells[id_at])
        except ValueError:
            continue
        if number in texts and cells[text_at]:
            texts[number] = cells[text_at]
    return texts


def _beat_pair(text):
    """(x, y) in ms from a heart-beat value; (0, 0) when absent or not two numbers."""
    parts = (text or "").split(",")
    if len(parts) != 2 or not all(p.strip().isdigit() for p in parts):
        return 0, 0
    return int(parts[0]), int(parts[1])


def agree_heart_beat(asked, offer):
    """The CONNECTED heart-beat value (None: no header) and the period of the broker's
    own heart-beats in ms (0: none), for a CONNECT's heart-beat and the broker's offer."""
    cx, cy = _beat_pair(asked)
    if not cx and not cy:
        return "0,0", 0
    if not offer:
        return None, 0
    sx, _ = _beat_pair(offer)
    return offer, max(sx, cy) if sx and cy else 0


class FeedConnection:
    def __init__(self, hub, connection, request):
        self.hub = hub
        self.conn = connection
        self.id = connection.id
        self.path = request.path
        self.headers = [[k, v] for k, v in request.headers]
        self.open = True
        # When the upgrade arrived (Unix seconds), as the request log times its records.
        self.opened = time.time()
        self.connected = False
        self.subscriptions = collections.OrderedDict()
        self.frames = collections.deque(maxlen=MAX_FRAMES_KEPT)
        self.pings = self.pongs = self.heartbeats = self.messages_sent = 0
        self.pongs_echoed = self.pongs_wrong = 0
        self.beat_ms = 0
        self.close_code = -1
        self.ping_payload = None
        self.ping_sent = self.last_ping = time.monotonic()
        self.outbox = collections.deque()
        self.lock = threading.Lock()
        self.message = bytearray()
        self.last_beat = time.monotonic()
        self.published = set()
        # The market's last message per subscription (the live market sends no repeats,
        # nor does any topic while the market's clock is held).
        self.last_bodies = {}
        # Per subscription, the held moment of the market's clock it was served at.
        self.held_served = {}

    def describe(self):
        with self.lock:
            return {"id": self.id, "path": self.path, "opened": self.opened, "open": self.open,
                    "connected": self.connected,
                    "headers": self.headers,
                    "subscriptions": [[k, v] for k, v in self.subscriptions.items()],
                    "frames": [f for f in self.frames], "pings": self.pings, "pongs": self.pongs,
                    "heartbeats": self.heartbeats, "messages_sent": self.messages_sent,
                    "pongs_echoed": self.pongs_echoed, "pongs_wrong": self.pongs_wrong,
                    "beat_ms": self.beat_ms, "close_code": self.close_code}

    def queue(self, item):
        self.outbox.append(item)

    def queue_text(self, data):
        self.queue(("bytes", ws.encode_frame(ws.OP_TEXT, data)))

    def subscription_id(self, destination):
        with self.lock:
            for sub_id, dest in self.subscriptions.items():
                if dest == destination:
                    return sub_id
        return None

    # --- the connection's own thread --------------------------------------------------

    def run(self, leftover):
        sock = self.conn.sock
        sock.settimeout(POLL)
        buffer = bytearray(leftover)
        try:
            while self.open and not self.hub.state.stopping.is_set():
                if not self._drain(sock):
                    return
                self._beat()
                if not self._server_ping():
                    return
                try:
                    data = sock.recv(65536)
                except (socket.timeout, ssl.SSLWantReadError):
                    data = None
                if data == b"":
                    return
                if data:
                    buffer += data
                    if not self._consume(buffer):
                        return
        except (OSError, ws.FrameError, ValueError) as error:
            self.hub.state.log("feed connection %d: %s" % (self.id, error))
        finally:
            with self.lock:
                self.open = False
            self.hub.closed(self)

    def _drain(self, sock):
        while self.outbox:
            kind, data = self.outbox.popleft()
            if kind == "bytes":
                sock.sendall(data)
            elif kind == "close":
                self._closing()
                sock.sendall(ws.encode_frame(ws.OP_CLOSE, struct.pack("!H", 1000)))
                return False
            elif kind == "reset":
                self._closing()
                self.conn._reset()
                return False
        return True

    def _closing(self):
        # Closed in the state before the peer can see the close: a reset or a state
        # query made once the peer has it must not find this connection open.
        with self.lock:
            self.open = False

    def _beat(self):
        interval = self.hub.config["server_heartbeat_ms"] or self.beat_ms
        if not self.hub.config["send_heartbeats"]:
            interval = 0
        if interval and self.connected and time.monotonic() - self.last_beat >= interval / 1000.0:
            self.last_beat = time.monotonic()
            self.queue_text(b"\n")

    def _server_ping(self):
        """False when an unanswered ping has waited past its time-out."""
        interval = self.hub.config["server_ping_ms"]
        if not interval:
            return True
        now = time.monotonic()
        if self.ping_payload is not None:
            if now - self.ping_sent >= self.hub.config["server_ping_timeout_ms"] / 1000.0:
                self.hub.state.log("feed connection %d: no pong echoed the ping" % self.id)
                self._closing()
                self.conn.sock.sendall(ws.encode_frame(ws.OP_CLOSE, struct.pack("!H", 1011)))
                return False
        elif now - self.last_ping >= interval / 1000.0:
            self.ping_payload = os.urandom(4)
            self.ping_sent = self.last_ping = now
            self.queue(("bytes", ws.encode_frame(ws.OP_PING, self.ping_payload)))
        return True

    def _consume(self, buffer):
        while True:
            decoded = ws.decode_frame(buffer)
            if decoded is None:
                return True
            fin, opcode, payload, used, masked = decoded
            del buffer[:used]
            if not masked:
                raise ValueError("unmasked frame from a client")
            if opcode == ws.OP_PING:
                with self.lock:
                    self.pings += 1
                if self.hub.config["answer_pings"]:
                    self.queue(("bytes", ws.encode_frame(ws.OP_PONG, payload)))
            elif opcode == ws.OP_PONG:
                with self.lock:
                    self.pongs += 1
                    if self.ping_payload is not None:
                        if payload == self.ping_payload:
                            self.pongs_echoed += 1
                            self.ping_payload = None
                            self.last_ping = time.monotonic()
                        else:
                            self.pongs_wrong += 1
            elif opcode == ws.OP_CLOSE:
                with self.lock:
                    self.close_code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 0
                self.queue(("close", b""))
                return True
            elif opcode in (ws.OP_TEXT, ws.OP_BINARY, ws.OP_CONTINUATION):
                self.message += payload
                if fin:
                    data = bytes(self.message)
                    self.message.clear()
                    self._stomp(data)
            else:
                raise ValueError("opcode %d" % opcode)

    def _stomp(self, data):
        frames, beats = stompwire.parse_frames(data)
        with self.lock:
            self.heartbeats += beats
            arrived = time.time()
            for frame in frames:
                record = frame.as_dict()
                record["time"] = arrived
                self.frames.append(record)
        for frame in frames:
            if frame.command in ("CONNECT", "STOMP"):
                if self.hub.config["answer_connect"]:
                    offer, beat_ms = agree_heart_beat(frame.header("heart-beat"), self.hub.config["heart_beat"])
                    headers = [("version", "1.1")]
                    if offer is not None:
                        headers.append(("heart-beat", offer))
                    self.send_frame("CONNECTED", headers + [("server", "standin")])
                    with self.lock:
                        self.connected = True
                        self.beat_ms = beat_ms
                        self.last_beat = time.monotonic()
            elif frame.command == "SUBSCRIBE":
                sub_id, destination = frame.header("id", ""), frame.header("destination", "")
                # The destination's present state goes out at once, before any
                # later message and before the frame's receipt, as a feed sends a
                # new subscriber its snapshot.
                self.hub.market.subscribed(self, sub_id, destination)
            elif frame.command == "UNSUBSCRIBE":
                self.hub.market.unsubscribed(self, frame.header("id", ""))
            elif frame.command == "DISCONNECT":
                receipt = frame.header("receipt")
                if receipt:
                    self.send_frame("RECEIPT", [("receipt-id", receipt)])
            if frame.header("receipt") and frame.command != "DISCONNECT":
                self.send_frame("RECEIPT", [("receipt-id", frame.header("receipt"))])

    def send_frame(self, command, headers, body=b""):
        end = b"\0\n" if self.hub.config["frame_eol"] else b"\0"
        self.queue_text(stompwire.serialize(command, headers, body, end))

    def send_message(self, destination, body, subscription=None):
        if subscription is None:
            subscription = self.subscription_id(destination) or ""
        with self.lock:
            self.messages_sent += 1
            number = self.messages_sent
        body = body.encode("utf-8") if isinstance(body, str) else body
        self.send_frame("MESSAGE", [("subscription", subscription), ("destination", destination),
                                    ("message-id", "%d-%d" % (self.id, number)),
                                    ("content-type", "application/json"),
                                    ("content-length", str(len(body)))], body)


def futures_reference(destination, day=None):
    """The reference price of a futures topic: the index futures' is the close of their
    session before the one on show (of the fixed day `day`, YYYYMMDD, when given; they
    trade near the index), a stock's futures' the reference its snapshot quote gives
    (futuresquotes.py)."""
    code = destination.rsplit(".", 1)[-1]
    if code in ("TXF", "TXFF") and destination.startswith("/topic/futures.current."):
        night = code == "TXFF"
        return indexday.futures_reference(night, indexday._session(night, day)[0])
    if not destination.startswith("/topic/futures.current.") or code not in _stock_futures():
        return 17000.0
    return futuresquotes.reference_of(code)


@functools.lru_cache(maxsize=1)
def _stock_futures():
    return frozenset(row["Code"] for row in refdata.read_table("future.txt") if row.get("StockNo"))


class Market:
    """Random-walk quotes, five-level books, index rows and K-bars for subscribed destinations."""

    def __init__(self, hub):
        self.hub = hub
        self.enabled = False
        self.rate = 1.0
        self.walks = {}
        # Per destination: the last serial, running volume and day high/low.
        self.serials = {}
        self.totals = {}
        self.extremes = {}
        self.thread = None
        self.wake = threading.Event()
        # Stocks pinned at a limit price: symbol -> "up" or "down".
        self.limits = {}
        # The indexes' and futures' day: None for today, else "YYYYMMDD" (whole).
        self.day = None
        # A finished futures session's last quote, by (destination, session start):
        # sent again as it is while the session does not trade.
        self.finished = {}
        # The living demo market (livemarket.py): stock quotes and minute bars from
        # its price histories, on its clock, and the market never switched off.
        self.live = False
        # The moment the market's clock stands still at (None while it runs) and the
        # messages made for it, per (destination, first); while they are made the
        # walks, serials and day totals stand still (still).
        self.held_moment = None
        self.held_bodies = {}
        self._local = threading.local()
        # One lock a destination, held while its message is made and queued: the
        # market's rounds and the snapshots of new subscriptions (on their
        # connections' threads) share its walk, serial and what each connection
        # was sent, while a slow destination holds up no other.
        self.serving = {}
        self.serving_lock = threading.Lock()

    @property
    def still(self):
        """Whether this thread is making a held moment's message (a snapshot is
        made on its connection's thread while the market's round goes on)."""
        return getattr(self._local, "still", False)

    @still.setter
    def still(self, value):
        self._local.still = value

    def configure(self, enabled, rate, limits=None, day=None):
        self.enabled = bool(enabled)
        self.rate = max(0.01, float(rate))
        self.limits = dict(limits or {})
        self.day = day
        if self.enabled and self.thread is None:
            self.thread = threading.Thread(target=self._run, name="standin-market", daemon=True)
            self.thread.start()
        self.wake.set()

    def _run(self):
        stop = self.hub.state.stopping
        while not stop.is_set():
            if not self.enabled:
                self.wake.wait(0.25)
                self.wake.clear()
                continue
            started = time.monotonic()
            self._publish(False)
            # A new subscriber is served at once (on its SUBSCRIBE, see subscribed),
            # not at the next round: a screen opened a moment ago shows its quotes. The round's
            # length follows the rate as it is now, so a faster rate set meanwhile
            # starts the next round on its time, not the slower one's.
            while self.enabled and not stop.is_set():
                left = started + 1.0 / self.rate - time.monotonic()
                if left <= 0:
                    break
                if self.wake.wait(min(left, 0.25)):
                    self.wake.clear()
                    self._publish(True)

    def subscribed(self, connection=None, sub_id=None, destination=None):
        """A connection subscribed: it is sent the destination's present state now,
        on the caller's thread (nothing while the market is off). An id subscribed
        again (a page shown again) is a new subscription: nothing the market served
        it before counts; while the clock is held, it gets the held moment's
        messages, which the first one got too."""
        if connection is not None:
            with connection.lock:
                self._forget(connection, sub_id)
                connection.subscriptions[sub_id] = destination
        if connection is None or not self.enabled:
            self.wake.set()
            return
        with self._serving(destination):
            self._serve(connection, sub_id, destination, True, self._held())

    def _serving(self, destination):
        with self.serving_lock:
            return self.serving.setdefault(destination, threading.Lock())

    def _held(self):
        held = marketclock.held_at()
        if held != self.held_moment:
            self.held_moment = held
            self.held_bodies = {}
        return held

    def unsubscribed(self, connection, sub_id):
        """A subscription ended: what the market served it goes with it."""
        with connection.lock:
            self._forget(connection, sub_id)
            connection.subscriptions.pop(sub_id, None)

    @staticmethod
    def _forget(connection, sub_id):
        connection.published = {served for served in connection.published if served[0] != sub_id}
        connection.last_bodies.pop(sub_id, None)
        connection.held_served.pop(sub_id, None)

    def _publish(self, new_only):
        """One message to every subscribed destination, or to the new ones only.

        While the market's clock is held (marketclock.held_at) the market stands still:
        each destination's messages are made once for the held moment, with the
        random walks standing where they stood; a new subscription gets its first
        messages, one served before gets the moment's message once when it differs
        from the last one it got, and nothing more comes until the clock moves. So
        every look at the moment reads the same figures. Released, the market runs on."""
        for connection in self.hub.open_connections():
            with connection.lock:
                subs = list(connection.subscriptions.items())
            for sub_id, destination in subs:
                # One subscription at a time, so a new one's snapshot never waits
                # for a whole round.
                with self._serving(destination):
                    self._serve(connection, sub_id, destination, new_only, self._held())

    def _serve(self, connection, sub_id, destination, new_only, held):
        """The subscription's message of the round (its first ones when it is new)."""
        with connection.lock:
            if connection.subscriptions.get(sub_id) != destination:
                return
        first = (sub_id, destination) not in connection.published
        if new_only and not first:
            return
        connection.published.add((sub_id, destination))
        bodies = [self._body(destination, first, held)]
        if first and bodies[0] and destination.startswith("/topic/futures.current."):
            # The session's bars come first; the quote follows them at once.
            bodies.append(self._body(destination, False, held))
        if held is not None and not first and connection.held_served.get(sub_id) == held:
            return
        for body in bodies:
            repeated = connection.last_bodies.get(sub_id) == body
            connection.last_bodies[sub_id] = body
            if repeated and self.live and destination.startswith(self.hub.texts[4101]):
                # A stock topic carries each trade once, as the exchange's
                # feed does: clients add up the volumes of what they get.
                continue
            if repeated and held is not None:
                continue
            connection.send_message(destination, body, sub_id)
        if held is not None:
            connection.held_served[sub_id] = held

    def _body(self, destination, first, held):
        """The destination's message now: while the clock is held, the one made for
        the held moment."""
        if held is None:
            return self.content(destination, first)
        key = (destination, bool(first))
        body = self.held_bodies.get(key)
        if body is None:
            self.still = True
            try:
                body = self.held_bodies[key] = self.content(destination, first)
            finally:
                self.still = False
        return body

    def _keep(self, table, key, value):
        """Keeps a destination's serial, total or extremes; not while the clock is held."""
        if not self.still:
            table[key] = value

    def _walk(self, key, base, moving=True, step=0.005):
        rng, price = self.walks.get(key, (None, None))
        if rng is None:
            rng = random.Random(key)
            price = base() if callable(base) else base
        if self.still:
            # The clock is held: the walk stands where it stood, and every message of
            # the moment draws the same figures from a copy of its generator.
            self.walks.setdefault(key, (rng, price))
            copy = random.Random()
            copy.setstate(rng.getstate())
            return copy, price
        if moving:
            price = max(1.0, price + rng.uniform(-step, step) * price)
        self.walks[key] = (rng, price)
        return rng, price

    def content(self, destination, first):
        texts = self.hub.texts
        five = texts[3102].split("%s")[0]
        brisvane = self._brisvane(destination, first)
        if brisvane is not None:
            return json.dumps({"content": brisvane})
        if destination in (texts[3021], texts[3022]):
            inner = {"upList": [["2330", "1.2", "3.4"]], "downList": [["2317", "-0.8", "-1.1"]]}
        elif five and destination.startswith(five) and self.live and livemarket.stock_row(destination[len(five):]):
            # The live market's book sits at its quote, so the ladder shows the stock's own prices.
            rng, _ = self._walk(destination, 100.0)
            inner = livemarket.five_price(destination[len(five):], rng)
        elif five and destination.startswith(five):
            rng, price = self._walk(destination, 100.0)
            buy = ",".join("%.2f,%d" % (price - 0.5 * i, rng.randint(1, 500)) for i in range(5))
            sell = ",".join("%.2f,%d" % (price + 0.5 * (i + 1), rng.randint(1, 500)) for i in range(5))
            inner = {"depthBuy": buy, "depthSell": sell}
        elif destination.startswith("/topic/securitiesIndex."):
            return json.dumps({"content": indexday.index_content(destination, first, self.day)})
        else:
            rng, price = self._walk(destination, 17000.0)
            now = marketclock.taiwan_now().strftime("%H:%M:%S")
            previous = 17000.0
            data = "%.2f,%d,%d,%.0f,%s,%.2f" % (price, rng.randint(100, 9000), rng.randint(1, 99),
                                               price * 1000, now, previous)
            inner = {"data": data, "open": "17000.00", "high": "%.2f" % max(price, 17000.0),
                     "low": "%.2f" % min(price, 17000.0), "previousClose": "%.2f" % previous}
            if first:
                rows = [["09:%02d:00" % m, "%.2f" % (previous + m), str(100 + m), "1", str(1000 * m),
                         str(m + 1)] for m in range(5)]
                packed = json.dumps(rows, separators=(",", ":")).encode()
                inner["details"] = base64.b64encode(zlib.compress(packed)).decode()
        return json.dumps({"content": json.dumps(inner)})


    def _brisvane(self, destination, first):
        """Content of the stock, futures and minute K-bar topics, or None for others."""
        texts = self.hub.texts
        taiwan = marketclock.taiwan_now().timetuple()
        stamp = time.strftime("%Y%m%d%H%M%S", taiwan)
        if self.live and destination.startswith("/topic/mk"):
            symbol = destination.rsplit(".", 1)[-1]
            if livemarket.stock_row(symbol) is not None:
                return json.dumps({"kbars": livemarket.current_bar(symbol)})
        if destination.startswith("/topic/mk") or destination.startswith("/topic/securitiesIndex.mk"):
            rng, price = self._walk(destination, 100.0)
            bar = {"date": time.strftime("%Y%m%d", taiwan), "hhmm": time.strftime("%H%M", taiwan),
                   "open": "%.2f" % (price * 0.999), "high": "%.2f" % (price * 1.002),
                   "low": "%.2f" % (price * 0.997), "close": "%.2f" % price,
                   "volume": rng.randint(1, 900), "price": "%.2f" % price, "avgPrice": "%.2f" % price}
            return json.dumps({"kbars": [bar]})
        stock = texts[4101]
        futures = destination.startswith("/topic/futures.current.") or destination == texts[3012]
        if not futures and not (stock and destination.startswith(stock)):
            return None
        code = destination.rsplit(".", 1)[-1]
        stock_future = futures and destination.startswith("/topic/futures.current.") and code in _stock_futures()
        if stock_future and futuresquotes.underlying_of(code) is not None:
            # A stock's futures trade with the stock: its bars first, then its quotes,
            # now and then the present minute's bar instead (never at a held moment).
            serial = self.serials.get(destination, 0) + 1
            self._keep(self.serials, destination, serial)
            if first or (serial % 5 == 0 and not self.still):
                return json.dumps(futuresquotes.live_bars(code, first))
            return json.dumps(futuresquotes.live_quote(code))
        if futures and first:
            # A new subscriber gets the session's minute bars first.
            return indexday.futures_bars(destination, self.day, futures_reference(destination, self.day))
        pinned = None if futures else self.limits.get(destination[len(stock):])
        if self.live and not futures and pinned is None and livemarket.stock_row(destination[len(stock):]):
            return json.dumps(livemarket.quote(destination[len(stock):]))
        moving = True
        if futures:
            # The contract moves only while its session trades (the night session
            # for TXFF, the day session for the others); after it, and on a fixed
            # day, whose session is whole, its last trade stays the session's last.
            night = destination.rsplit(".", 1)[-1] == "TXFF"
            start, run, length = marketclock.futures_session(night)
            if self.day is not None:
                start = indexday._session(night, self.day)[0]
            moving = run < length and self.day is None
            if not moving:
                if (destination, start) in self.finished:
                    return self.finished[(destination, start)]
                taiwan = (start + datetime.timedelta(minutes=length)).timetuple()
                stamp = time.strftime("%Y%m%d%H%M%S", taiwan)
        reference = futures_reference(destination, self.day) if futures else 100.0
        session_bars = None
        if futures and not stock_future:
            # The index futures trade about the close of the session's present
            # minute bar, a point or two either way within its range, so the quote
            # stays on the day's chart however long the market runs and wherever
            # its clock is set (the walk keeps the offset from that close).
            session_bars = lambda: json.loads(indexday.futures_bars(destination, self.day, reference))
            present = session_bars()[-1]
            rng, offset = self._walk(destination, 0.0, False)
            if moving and not self.still:
                offset += rng.choice((-1.0, 0.0, 1.0))
            if not moving:
                # A session that has ended stands at its last bar's close.
                offset = 0.0
            price = min(present["high"], max(present["low"], present["close"] + offset))
            if not self.still:
                self.walks[destination] = (rng, price - present["close"])
        else:
            rng, price = self._walk(destination, reference, moving)
        if pinned in ("up", "down"):
            # Exactly the limit figure sent in bullBearRefPx below.
            price = 110.0 if pinned == "up" else 90.0
        serial = self.serials.get(destination, 0) + 1
        self._keep(self.serials, destination, serial)
        if futures and serial % 5 == 0 and self.day is None and moving and not self.still:
            # Now and then the contract's minute bar instead of a quote (not
            # on a fixed day, whose bars are all sent first, nor at a held
            # moment, whose one message after the bars must be its trade): an
            # index future's is the session's bar of the minute, closing at the
            # trade.
            if session_bars is not None:
                bar = dict(session_bars()[-1])
                bar.update(close=round(price, 2), high=max(bar["high"], round(price, 2)),
                           low=min(bar["low"], round(price, 2)))
                return json.dumps([bar])
            return json.dumps([{"date": time.strftime("%Y%m%d", taiwan), "hhmm": time.strftime("%H%M", taiwan),
                                "open": round(price - 2, 2), "high": round(price + 3, 2),
                                "low": round(price - 4, 2), "close": round(price, 2),
                                "volume": rng.randint(1, 500)}])
        tick = 1.0 if futures and not stock_future else 0.05
        volume = rng.randint(1, 50)
        total = self.totals.get(destination, 0) + volume
        self._keep(self.totals, destination, total)
        if session_bars is not None:
            # An index future's day volume is its session bars': the minutes
            # before this one whole, this one's as far as it has gone.
            bars = session_bars()
            done = sum(b["volume"] for b in bars[:-1])
            share = (marketclock.taiwan_now().second + 1) / 60.0 if moving else 1.0
            total = done + max(1, int(bars[-1]["volume"] * share))
            volume = min(volume, total)
        # Value 3 is the day's open: an index futures session opened at its first bar's.
        opened = session_bars()[0]["open"] if session_bars is not None else price
        match = "%.2f,%d,%d,%.2f,%s,%.2f,%.2f,%d" % (price, volume, total, opened, stamp, price - tick,
                                                     price + tick, serial)
        high, low = self.extremes.get(destination, (price, price))
        high, low = max(high, price), min(low, price)
        self._keep(self.extremes, destination, (high, low))
        if session_bars is not None:
            # The day's high and low take in the session's minute bars, not
            # only the trades sent since: the day's chart lies within them.
            bars = session_bars()
            high, low = max([high] + [b["high"] for b in bars]), min([low] + [b["low"] for b in bars])
        inner = {"bullBearRefPx": "%.2f,%.2f,%.2f" % (reference * 1.1, reference * 0.9, reference),
                 "dayHighLow": "%.2f,%.2f" % (high, low), "tradingSession": 0,
                 "exchange": "TAIFEX" if futures else "TWSE", "match": match}
        if futures:
            inner["spread"] = "%.2f" % (price - reference)
            inner["spreadRatio"] = "%.2f" % ((price - reference) * 100.0 / reference)
        body = json.dumps(inner)
        if futures and not moving:
            self.finished[(destination, start)] = body
        return body


class FeedHub:
    def __init__(self, state):
        self.state = state
        self.lock = threading.Condition()
        self.config = dict(DEFAULT_CONFIG)
        self.connections = collections.OrderedDict()
        self.handshakes = {}
        self.texts = load_texts()
        self.market = Market(self)

    # --- feed paths -------------------------------------------------------------------

    def __call__(self, request, connection):
        with self.lock:
            raw = self.handshakes.pop(request.path, None)
        if raw is not None:
            connection.send(raw)
            return None
        key = request.header("Sec-WebSocket-Key")
        if request.method != "GET" or not key or (request.header("Upgrade") or "").lower() != "websocket":
            return Reply(400, "a WebSocket upgrade is expected here\n", [("Content-Type", "text/plain")])
        feed = FeedConnection(self, connection, request)
        with self.lock:
            self.connections[feed.id] = feed
            self.lock.notify_all()
        connection.send(ws.upgrade_reply(key))
        leftover = bytes(connection.reader.buffer)
        connection.reader.buffer.clear()
        feed.run(leftover)
        return None

    def closed(self, feed):
        with self.lock:
            closed = [c for c in self.connections.values() if not c.open]
            for old in closed[:-MAX_CLOSED_KEPT]:
                self.connections.pop(old.id, None)
            self.lock.notify_all()

    def open_connections(self, path=None):
        with self.lock:
            return [c for c in self.connections.values() if c.open and (path is None or c.path == path)]

    # --- control ----------------------------------------------------------------------

    def control(self, request, connection):
        name = request.path[len("/_standin/feed/"):]
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        except (UnicodeDecodeError, ValueError) as error:
            return _json({"error": "body is not JSON: %s" % error}, 400)
        if not isinstance(body, dict):
            return _json({"error": "a JSON object is expected"}, 400)
        if request.method == "GET" and name == "state":
            return self._state(dict(request.query_params()))
        if request.method != "POST":
            return _json({"error": "no control endpoint %s %s" % (request.method, request.path)}, 404)
        if name == "config":
            unknown = set(body) - set(DEFAULT_CONFIG)
            if unknown:
                return _json({"error": "unknown settings: %s" % ", ".join(sorted(unknown))}, 400)
            with self.lock:
                self.config.update(body)
            return _json({"ok": True, "config": self.config})
        if name == "handshake":
            if "path" not in body or "raw" not in body:
                return _json({"error": "path and raw are required"}, 400)
            with self.lock:
                self.handshakes[body["path"]] = body["raw"].encode("latin-1")
            return _json({"ok": True})
        if name == "send":
            return self._send(body)
        if name == "market":
            limits = body.get("limits", {})
            if not isinstance(limits, dict):
                return _json({"error": "limits is an object of symbol: up or down"}, 400)
            day = body.get("day")
            if day is not None and not (isinstance(day, str) and len(day) == 8 and day.isdigit()):
                return _json({"error": "day is YYYYMMDD"}, 400)
            self.market.configure(body.get("enabled", True), body.get("rate", 1.0), limits, day)
            # The futures' minute histories (candles.py) follow the day the feed trades.
            self.state.feed_day = day
            return _json({"ok": True})
        if name == "reset":
            self.market.configure(self.market.live, 1.0)
            self.state.feed_day = None
            with self.lock:
                self.config = dict(DEFAULT_CONFIG)
                self.handshakes.clear()
                for old in [c for c in self.connections.values() if not c.open]:
                    self.connections.pop(old.id, None)
            return _json({"ok": True})
        return _json({"error": "no control endpoint %s" % request.path}, 404)

    def _targets(self, body):
        with self.lock:
            found = [c for c in self.connections.values() if c.open]
        if "connection" in body:
            found = [c for c in found if c.id == body["connection"]]
        if "path" in body:
            found = [c for c in found if c.path == body["path"]]
        if body.get("subscribed"):
            destination = (body.get("message") or {}).get("destination", "")
            found = [c for c in found if c.subscription_id(destination)]
        return found

    def _send(self, body):
        targets = self._targets(body)
        for feed in targets:
            if "raw" in body:
                feed.queue(("bytes", base64.b64decode(body["raw"])))
            for text in body.get("frames", []):
                feed.queue_text(text.encode("utf-8") + b"\0")
            message = body.get("message")
            if message:
                feed.send_message(message.get("destination", ""), message.get("body", ""),
                                   message.get("subscription"))
            if "error" in body:
                feed.send_frame("ERROR", [("message", body["error"])], body["error"])
            if body.get("close"):
                feed.queue(("close", b""))
            if body.get("reset"):
                feed.queue(("reset", b""))
        return _json({"ok": True, "connections": [f.id for f in targets]})

    def _state(self, params):
        path = params.get("path")
        only_open = params.get("open") == "1"
        wait = min(float(params.get("wait", 0) or 0), MAX_WAIT)
        min_subs = int(params.get("min_subscriptions", 0) or 0)
        min_conns = int(params.get("min_connections", 0) or 0)
        deadline = time.monotonic() + wait

        def select():
            return [c for c in self.connections.values()
                    if (path is None or c.path == path) and (c.open or not only_open)]

        with self.lock:
            while True:
                chosen = select()
                subs = sum(len(c.subscriptions) for c in chosen)
                if (subs >= min_subs and len(chosen) >= min_conns) or time.monotonic() >= deadline \
                        or self.state.stopping.is_set():
                    break
                self.lock.wait(min(0.02, max(0.0, deadline - time.monotonic())))
        return _json({"connections": [c.describe() for c in chosen]})


def _json(data, status=200):
    return Reply(status, json.dumps(data).encode("utf-8"),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def register(table, state):
    hub = FeedHub(state)
    for path in FEED_PATHS:
        table.add(path, hub)
    table.add("/_standin/feed/", hub.control)
