"""Shared fixture: one stand-in server per test class, on an ephemeral loopback port."""

import http.client
import importlib
import json
import os
import socket
import ssl
import sys
import tempfile
import unittest
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))))
STANDIN_DIR = os.path.join(ROOT, "tools", "standin")
if STANDIN_DIR not in sys.path:
    sys.path.insert(0, STANDIN_DIR)

import client  # noqa: E402  (found through the path set above)

# A client that waits longer than this for a reply the test expects has a fault.
# Only a deadline: a server on a machine loaded far over its cores may take
# seconds to answer.
CLIENT_TIMEOUT = 30.0
# How long a server may take to start (it makes its test CA first); only a
# deadline, a loaded machine needs it.
START_TIMEOUT = 60.0
# How long a client waits for a reply that must not come (only ever set once the
# request is out, so a slow handshake cannot pass for it).
SHORT_TIMEOUT = 0.25

# Linux TCP states, the first byte of TCP_INFO: after a reset, and after a plain close.
TCP_CLOSE = 7
TCP_CLOSE_WAIT = 8

# What a client sees when the server cuts a reply short, with or without a reset.
CUT_ERRORS = (http.client.IncompleteRead, http.client.RemoteDisconnected,
              ConnectionError, ssl.SSLError)


def tool(name):
    """A module of tools/standin, for tests that drive its parts in this process."""
    return importlib.import_module(name)


def read_to_end(sock, tolerate=()):
    """What the peer sends until it closes, or until one of the `tolerate` errors."""
    data = b""
    while True:
        try:
            block = sock.recv(65536)
        except tolerate:
            return data
        if not block:
            return data
        data += block


class ServerCase(unittest.TestCase):
    """Starts a server for the class; `files` is a folder the class may fill first
    through `make_files`."""

    plain = False
    server_args = ()

    @classmethod
    def make_files(cls, folder):
        pass

    @classmethod
    def setUpClass(cls):
        cls._temp = tempfile.TemporaryDirectory(prefix="standin-test-")
        cls.files = os.path.join(cls._temp.name, "files")
        os.mkdir(cls.files)
        cls.make_files(cls.files)
        cls.standin = client.Standin(files=cls.files, plain=cls.plain,
                                     args=list(cls.server_args)).start()

    @classmethod
    def tearDownClass(cls):
        status = cls.standin.stop()
        cls._temp.cleanup()
        if status != 0:
            raise AssertionError("the server exited with status %r" % status)

    def setUp(self):
        self.standin.clear()

    # --- helpers ---------------------------------------------------------------------

    def connect(self, timeout=CLIENT_TIMEOUT):
        return self.standin.connect(timeout)

    def fetch(self, method, target, body=None, headers=None, timeout=CLIENT_TIMEOUT):
        """One request on a new connection: (status, headers, body)."""
        connection = self.connect(timeout)
        try:
            connection.request(method, target, body=body, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.headers, reply.read()
        finally:
            connection.close()

    def raw(self, timeout=CLIENT_TIMEOUT):
        """A connected socket (TLS-wrapped unless the server is plain) for hand-made bytes."""
        sock = socket.create_connection(("127.0.0.1", self.standin.port), timeout=timeout)
        if self.plain:
            return sock
        return self.standin.ssl_context().wrap_socket(sock, server_hostname="127.0.0.1")

    def stomp_messages(self, feeds, counts, timeout=60.0):
        """The first messages of each topic as the program subscribes them, over STOMP on
        a new WebSocket connection of each feed: feeds {path: [topic, ...]}, counts
        {topic: how many}; {destination: [body, ...]}."""
        ws = tool("websocketwire")
        stomp = tool("stompwire")
        mask = b"\x12\x34\x56\x78"
        got = {}
        for path, topics in feeds.items():
            sock = self.raw(timeout)
            try:
                sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\n"
                              "Sec-WebSocket-Version: 13\r\n\r\n" % path).encode())
                head = b""
                while b"\r\n\r\n" not in head:
                    head += sock.recv(1)
                assert head.startswith(b"HTTP/1.1 101"), head
                frames = ["CONNECT\naccept-version:1.1,1.0\nheart-beat:0,0\n\n\0"]
                frames += ["SUBSCRIBE\nid:sub-%d\ndestination:%s\n\n\0" % (n, t) for n, t in enumerate(topics)]
                for frame in frames:
                    sock.sendall(ws.encode_frame(ws.OP_TEXT, frame.encode(), mask=mask))
                buffer = bytearray()
                while any(len(got.get(t, [])) < counts.get(t, 0) for t in topics):
                    decoded = ws.decode_frame(buffer)
                    if decoded is None:
                        data = sock.recv(65536)
                        assert data, "the feed closed: %s" % path
                        buffer += data
                        continue
                    del buffer[:decoded[3]]
                    for frame in stomp.parse_frames(decoded[2])[0]:
                        destination = frame.header("destination")
                        if frame.command == "MESSAGE" and len(got.get(destination, [])) < counts.get(destination, 0):
                            got.setdefault(destination, []).append(frame.body.decode("utf-8"))
            finally:
                sock.close()
        return got

    @staticmethod
    def read_until_close(sock):
        """What the server sends until it closes or cuts the connection."""
        return read_to_end(sock, (ConnectionError, ssl.SSLError))

    def wait_for_no_reply(self, method, target, body=None):
        """Sends a request and expects no reply within SHORT_TIMEOUT."""
        connection = self.connect()
        try:
            connection.request(method, target, body=body)
            connection.sock.settimeout(SHORT_TIMEOUT)
            with self.assertRaises(socket.timeout):
                connection.getresponse()
        finally:
            connection.close()

    @staticmethod
    def tcp_state(sock):
        return sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)[0]

    def assert_alive(self):
        self.assertTrue(self.standin.health()["ok"])


MANAGEMENT_PATH = "/VorlexApi/dataTrans.do"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


class ManagementCase(ServerCase):
    """A server whose management service is reset before each test, with its
    control calls and sealed calls."""

    def setUp(self):
        super().setUp()
        self.control("reset", {})

    def control(self, name, body):
        status, _, reply = self.fetch("POST", "/_standin/management/" + name, json.dumps(body).encode())
        self.assertEqual(status, 200, reply)
        return json.loads(reply)

    def call(self, txid, params):
        management = tool("management")
        triples = [(k, v, "1") for k, v in params]
        data = management.encrypt(txid, management.envelope_text(txid, triples).encode())
        body = urllib.parse.urlencode({"txid": txid, "data": data}).encode()
        status, _, reply = self.fetch("POST", MANAGEMENT_PATH, body, FORM)
        self.assertEqual(status, 200)
        return json.loads(management.decrypt(txid, json.loads(reply)["response_data"]))


class LiveMarketCase(ManagementCase):
    """A server with the live market: its data API called with a token the management
    service grants, and the market's clock set (held still when clock_held)."""

    clock_held = False

    def set_clock(self, now):
        body = {"now": now}
        if self.clock_held:
            body["held"] = True
        self.standin.control("POST", "market/clock", body)

    def api(self, path, method="GET", body=None):
        if not hasattr(self, "_token"):
            management = tool("management")
            form = urllib.parse.urlencode({"appId": management.APP_ID, "appSecret": management.APP_SECRET})
            status, _, reply = self.fetch("POST", management.AUTH_PATH, form.encode(),
                                          {"Content-Type": "application/x-www-form-urlencoded"})
            self.assertEqual(status, 200)
            self._token = json.loads(reply)["token"]
        status, _, reply = self.fetch(method, "/kez2-api/" + path, body,
                                      {"Authorization": "Bearer " + self._token})
        self.assertEqual(status, 200, reply[:200])
        return json.loads(reply)


# The five moments the market's rules are read at: a Monday before the open, in the
# session, after the stocks' close, at night, and a Sunday.
FIVE_TIMES = {
    "monday 08:30": "2026/12/14 08:30:00",
    "monday 10:30": "2026/12/14 10:30:00",
    "monday 13:35": "2026/12/14 13:35:00",
    "monday 20:00": "2026/12/14 20:00:00",
    "sunday": "2026/12/13 12:00:00",
}


class GatheredOnce:
    """Rules read from replies gathered once for the class: setUpClass starts the
    server, calls the class's gather_all(case) with a case of its own (it fills
    cls.seen), then lets the market's clock run again. The server is reset between
    the rules only when reset_between_rules is set. Put it before the server's case
    among the bases."""

    reset_between_rules = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        case = cls("run")
        cls.seen = {}
        try:
            cls.gather_all(case)
            cls.standin.control("POST", "market/clock", {"now": None})
        except BaseException:
            # Without its class set up, unittest would leave the server running.
            cls.tearDownClass()
            raise

    @classmethod
    def gather_all(cls, case):
        raise NotImplementedError

    def setUp(self):
        if self.reset_between_rules:
            super().setUp()

