#!/usr/bin/python3
"""Local stand-in for the program's web services, all on one HTTPS port on loopback.

    /usr/bin/python3 tools/standin/server.py [options]

    --port N           port to listen on (default 0: the system picks a free one)
    --host ADDR        loopback address to listen on (default 127.0.0.1)
    --port-file PATH   write the port there (a decimal number and a newline) once the
                       server is listening; the file appears whole (written, then renamed)
    --ca-out PATH      write the generated test CA certificate there (PEM) before the
                       port is announced; point MORVANTESKA_CA_FILE at it
    --files DIR        folder served under /files/ (without it every file is 404)
    --script PATH      JSON file of scripted replies installed at start (the format the
                       control API takes, see scripts.py); may be given more than once
    --idle-timeout S   seconds a keep-alive connection may stay idle (default 30)
    --max-body N       largest request body accepted, in bytes (default 64 MiB)
    --max-records N    requests kept in the log, oldest dropped first (default 10000)
    --watch-parent     stop when the process that started the server goes away
    --plain            plain HTTP instead of TLS (no CA is made)
    --verbose          one line per request, and connection faults, on standard error
    --live-market      the living demo market (livemarket.py): the feeds' market runs from
                       the start, every screen's series comes from one price history per
                       stock, and the demo account has watch-list groups
    --now TIME         the market's Taiwan time "YYYY/MM/DD HH:MM:SS" at start (it runs on
                       from there; default the real time)

Environment:
    MORV_STANDIN_NOW   a test tool: the Taiwan time "YYYY/MM/DD HH:MM:SS" at which the
                       market's clock starts when no --now is given, running on from
                       there, so that a whole test run stands at one hour of the market's
                       day (the tests' own process follows it too, see
                       tests/support/standinserver.cpp). A test that sets the time
                       (--now, the control API) still does; setting it back to none
                       returns to this clock. A bad value is a bad command line.

Once listening it prints the port alone on the first line of standard output. It stops
cleanly on SIGTERM or SIGINT (exit status 0), or on POST /_standin/stop. It exits with 1
when it cannot start (port taken, unreadable or invalid script file) and 2 on a bad
command line.

A test fixture in any language: run
    /usr/bin/python3 tools/standin/server.py --port-file X --ca-out Y --watch-parent
wait until X exists (or the process ends), read the port from it, set
MORVANTESKA_HOST=127.0.0.1:<port> and MORVANTESKA_CA_FILE=Y, script and read requests
through /_standin/, and end it with SIGTERM.

The routing table maps paths to service modules; each listed module's `register`
adds its paths (see routes.py). Every request outside /_standin/ is recorded; a
scripted reply for its path (scripts.py) is used before the path's service. The
control API is described in control.py, the file server in files.py, the media
service's crash-report upload in media.py, the management service and the data
centre's token and trading-day calls in management.py.
"""

import argparse
import importlib
import ipaddress
import json
import os
import selectors
import signal
import socket
import ssl
import sys
import tempfile
import threading
import time

import marketclock
from connection import Connection
from recorder import DEFAULT_CAPACITY, RequestLog
from routes import RouteTable
from scripts import Holds, ScriptBook, ScriptError, parse_scripts
from testca import make_test_ca

# The service modules, each registering its own paths; all paths are distinct.
SERVICE_MODULES = (
    "control",
    "files",
    "disposal",
    "media",
    "feeds",
    "management",
    "refdata",
    "fundamentals",
    "chips",
    "brokerbranch",
    "eventcalendar",
    "reportdemo",
    "valuationdemo",
    "school",
    "schoolfiles",
    "stockdata",
    "candles",
    "pricevolume",
    "lists",
    "realtimefixture",
    "intradayday",
    "klinehistory",
    "fightingday",
    "poolday",
    "marketlists",
    "contribution",
    "sectorday",
    "warrantday",
    # Last: with --live-market it wraps the market services registered above.
    "livemarket",
    # The School's market lists of the living market, from its stocks' days.
    "schoollists",
)

JOIN_TIMEOUT = 3.0
PARENT_POLL = 0.25


class ServerState:
    """What the connections and the service modules share."""

    def __init__(self, options):
        self.port = 0
        self.files_dir = os.path.abspath(options.files) if options.files else None
        self.idle_timeout = options.idle_timeout
        self.max_body = options.max_body
        self.verbose = options.verbose
        self.live_market = options.live_market
        # The day the feed's market control fixed ("YYYYMMDD"), None while it
        # trades the clock's day.
        self.feed_day = None
        self.tls_context = None
        self.requests = RequestLog(options.max_records)
        self.scripts = ScriptBook()
        self.holds = Holds()
        self.routes = RouteTable()
        self.stopping = threading.Event()
        self._wake = None

    def log(self, text):
        if self.verbose:
            sys.stderr.write("standin: %s\n" % text)
            sys.stderr.flush()

    def request_stop(self):
        self.stopping.set()
        if self._wake is not None:
            try:
                self._wake.send(b"x")
            except OSError:
                pass


def _write_atomically(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".standin-")
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
        os.replace(temp, path)
    except BaseException:
        try:
            os.unlink(temp)
        except OSError:
            pass
        raise


def _tls_context(ca_out):
    authority = make_test_ca()
    if ca_out:
        _write_atomically(ca_out, authority.ca_cert_pem)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.set_alpn_protocols(["http/1.1"])
    # load_cert_chain reads files only: a private folder that lives a moment.
    with tempfile.TemporaryDirectory(prefix="standin-") as folder:
        chain = os.path.join(folder, "server.pem")
        with open(os.open(chain, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as handle:
            handle.write(authority.server_cert_pem + authority.server_key_pem)
        context.load_cert_chain(chain)
    return context


class StandinServer:
    def __init__(self, options):
        self.options = options
        self.state = ServerState(options)
        self.listener = None
        self._connections = {}
        self._lock = threading.Lock()
        self._next_id = 1
        # Taken before the port is announced: the parent cannot have gone yet.
        self._parent = os.getppid()

    def start(self):
        """Registers the services, loads the start-up scripts, listens. Raises on failure."""
        for name in SERVICE_MODULES:
            importlib.import_module(name).register(self.state.routes, self.state)
        for path in self.options.script or []:
            with open(path, "rb") as handle:
                self.state.scripts.install(parse_scripts(json.loads(handle.read().decode("utf-8"))))
        if not self.options.plain:
            self.state.tls_context = _tls_context(self.options.ca_out)
        family = socket.AF_INET6 if ":" in self.options.host else socket.AF_INET
        self.listener = socket.socket(family, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.options.host, self.options.port))
        self.listener.listen(128)
        self.state.port = self.listener.getsockname()[1]

    def serve(self):
        """Accepts connections until a stop is requested, then ends them all."""
        wake_read, self.state._wake = socket.socketpair()
        selector = selectors.DefaultSelector()
        selector.register(self.listener, selectors.EVENT_READ)
        selector.register(wake_read, selectors.EVENT_READ)
        try:
            while not self.state.stopping.is_set():
                events = selector.select(PARENT_POLL)
                if self.options.watch_parent and os.getppid() != self._parent:
                    break
                if any(key.fileobj is self.listener for key, _ in events):
                    self._accept()
        finally:
            self.state.stopping.set()
            selector.close()
            wake_read.close()
            self.listener.close()
            self._end_connections()
            self.state._wake.close()
            self.state._wake = None

    def _accept(self):
        try:
            raw, _ = self.listener.accept()
        except OSError:
            return
        with self._lock:
            connection = Connection(raw, self.state, self._next_id)
            self._next_id += 1
            thread = threading.Thread(target=self._run_connection, args=(connection,),
                                      name="standin-%d" % connection.id, daemon=True)
            self._connections[connection] = thread
        thread.start()

    def _run_connection(self, connection):
        try:
            connection.run()
        finally:
            with self._lock:
                self._connections.pop(connection, None)

    def _end_connections(self):
        with self._lock:
            live = list(self._connections.items())
        for connection, _ in live:
            connection.abort()
        deadline = time.monotonic() + JOIN_TIMEOUT
        for _, thread in live:
            thread.join(max(0.0, deadline - time.monotonic()))


def _loopback(text):
    try:
        if text == "localhost" or ipaddress.ip_address(text).is_loopback:
            return "127.0.0.1" if text == "localhost" else text
    except ValueError:
        pass
    raise argparse.ArgumentTypeError("%r is not a loopback address" % text)


def _positive(kind):
    def parse(text):
        value = kind(text)
        if value <= 0:
            raise argparse.ArgumentTypeError("must be positive")
        return value
    return parse


def _taiwan_time(text):
    try:
        marketclock.parse_taiwan(text)
    except ValueError:
        raise argparse.ArgumentTypeError("%r is not YYYY/MM/DD HH:MM:SS" % text) from None
    return text


def parse_options(argv):
    parser = argparse.ArgumentParser(
        prog="server.py", description="Local stand-in services on one loopback HTTPS port.")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--host", type=_loopback, default="127.0.0.1")
    parser.add_argument("--port-file")
    parser.add_argument("--ca-out")
    parser.add_argument("--files")
    parser.add_argument("--script", action="append")
    parser.add_argument("--idle-timeout", type=_positive(float), default=30.0)
    parser.add_argument("--max-body", type=_positive(int), default=64 << 20)
    parser.add_argument("--max-records", type=_positive(int), default=DEFAULT_CAPACITY)
    parser.add_argument("--watch-parent", action="store_true")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--live-market", action="store_true")
    parser.add_argument("--now", type=_taiwan_time)
    options = parser.parse_args(argv)
    if not 0 <= options.port <= 65535:
        parser.error("--port must be 0..65535")
    if options.files is not None and not os.path.isdir(options.files):
        parser.error("--files %s is not a folder" % options.files)
    return options


def main(argv=None):
    options = parse_options(sys.argv[1:] if argv is None else argv)
    if marketclock.START_ERROR and not options.now:
        sys.stderr.write("server.py: error: %s\n" % marketclock.START_ERROR)
        return 2
    if options.now:
        marketclock.set_now(options.now)
    server = StandinServer(options)
    signal.signal(signal.SIGTERM, lambda *_: server.state.request_stop())
    signal.signal(signal.SIGINT, lambda *_: server.state.request_stop())
    try:
        server.start()
    except (OSError, ValueError, ScriptError) as error:
        sys.stderr.write("standin: cannot start: %s\n" % error)
        return 1
    if options.port_file:
        _write_atomically(options.port_file, b"%d\n" % server.state.port)
    sys.stdout.write("%d\n" % server.state.port)
    sys.stdout.flush()
    server.serve()
    return 0


if __name__ == "__main__":
    sys.exit(main())
