"""One client connection: TLS handshake, then requests one after another (keep-alive),
each recorded, answered from a script when one applies, else by its route."""

import socket
import struct
import traceback

import httpwire
from httpwire import HttpError, PeerClosed, Reply, SocketReader

CONTROL_PREFIX = "/_standin/"
HANDSHAKE_TIMEOUT = 10.0
CLOSE_NOTIFY_WAIT = 1.0
HANG_POLL = 0.1
SERVER_NAME = "standin"
NO_BODY_STATUSES = (204, 304)


def _until_close(reply, request):
    """A stream of unknown length to an HTTP/1.0 client ends where the connection does."""
    return (reply.chunks is not None and reply.length is None
            and request is not None and request.version == "HTTP/1.0")


class Connection:
    def __init__(self, raw_sock, state, connection_id):
        self.raw_sock = raw_sock
        self.sock = None
        self.reader = None
        self.state = state
        self.id = connection_id

    # --- life cycle -------------------------------------------------------------------

    def run(self):
        try:
            if not self._handshake():
                return
            self.reader = SocketReader(self.sock)
            while not self.state.stopping.is_set() and self._serve_one():
                pass
        except OSError as error:    # the peer went away mid-reply, or the server stops
            self.state.log("connection %d: %s" % (self.id, error))
        except Exception:   # a fault in one connection never takes the server down
            self.state.log("connection %d failed:\n%s" % (self.id, traceback.format_exc()))
        finally:
            self._close()

    def abort(self):
        """Called from another thread at stop: unblocks any read or write in progress."""
        try:
            socket.socket.shutdown(self.sock or self.raw_sock, socket.SHUT_RDWR)
        except OSError:
            pass

    def send(self, data):
        self.sock.sendall(data)

    def _handshake(self):
        # Replies go out as a head and a body; without this each small reply would
        # wait on the peer's delayed acknowledgement.
        self.raw_sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        tls = self.state.tls_context
        if tls is None:
            self.sock = self.raw_sock
            return True
        self.raw_sock.settimeout(HANDSHAKE_TIMEOUT)
        try:
            self.sock = tls.wrap_socket(self.raw_sock, server_side=True,
                                        do_handshake_on_connect=False)
            self.sock.do_handshake()
            return True
        except (OSError, ValueError) as error:
            self.state.log("connection %d: TLS handshake failed: %s" % (self.id, error))
            return False

    def _close(self):
        sock = self.sock or self.raw_sock
        try:
            sock.close()
        except OSError:
            pass

    def _close_gracefully(self):
        """Close with a TLS close_notify, so a body that ends at close ends cleanly."""
        if self.sock is not self.raw_sock:
            try:
                self.sock.settimeout(CLOSE_NOTIFY_WAIT)
                self.sock = self.sock.unwrap()
            except (OSError, ValueError):
                pass
        self._close()

    def _reset(self):
        try:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        self._close()

    # --- one request ------------------------------------------------------------------

    def _serve_one(self):
        """Reads and answers one request; False when the connection is to end."""
        self.sock.settimeout(self.state.idle_timeout)
        try:
            request = self._read_request()
        except (PeerClosed, OSError):     # gone, idle too long, or the server stops
            return False
        except HttpError as error:
            self.state.log("connection %d: %d %s" % (self.id, error.status, error))
            self._write_reply(Reply(error.status, str(error) + "\n",
                                    [("Content-Type", "text/plain")]), None, keep_alive=False)
            self._close_gracefully()
            return False

        if request.path.startswith(CONTROL_PREFIX):
            return self._answer(request, self._route(request), None)

        record = self.state.requests.add(request)
        self.state.log("%s %s" % (request.method, request.target))
        script = self.state.scripts.take(request.path)
        if script is not None:
            return self._answer_scripted(request, script, record)
        return self._answer(request, self._route(request), record)

    def _read_request(self):
        request = httpwire.read_request_head(self.reader)
        request.connection_id = self.id
        max_body = self.state.max_body
        framing = httpwire.body_framing(request, max_body)
        expect = (request.header("Expect") or "").lower()
        if expect == "100-continue" and framing[0] != "none":
            self.send(httpwire.format_head(100, None, []))
        request.body = httpwire.read_body(self.reader, framing, max_body)
        return request

    def _route(self, request):
        handler = self.state.routes.find(request.path)
        if handler is None:
            return Reply(404, "no service at %s\n" % request.path, [("Content-Type", "text/plain")])
        try:
            return handler(request, self)
        except Exception:
            self.state.log("handler for %s failed:\n%s" % (request.path, traceback.format_exc()))
            return Reply(500, "handler failed\n", [("Content-Type", "text/plain")])

    def _answer(self, request, reply, record):
        if reply is None:       # the handler took the connection over and is done with it
            if record is not None:
                self.state.requests.set_status(record, 101)
            return False
        keep_alive = request.wants_keep_alive() and not self.state.stopping.is_set()
        if (reply.header("Connection") or "").lower() == "close":
            keep_alive = False
        if _until_close(reply, request):
            keep_alive = False
        if record is not None:
            self.state.requests.set_status(record, reply.status)
        try:
            self._write_reply(reply, request, keep_alive)
            if not keep_alive:
                self._close_gracefully()
        finally:
            if reply.after_sent is not None:
                reply.after_sent()
        return keep_alive

    def _write_reply(self, reply, request, keep_alive):
        head_only = request is not None and request.method == "HEAD"
        chunks = reply.chunks
        framing = []
        if reply.status in NO_BODY_STATUSES or reply.status < 200:
            chunks, head_only = [], True
        elif chunks is None:
            framing = [("Content-Length", str(len(reply.body)))]
            chunks = [reply.body]
        elif reply.length is not None:
            framing = [("Content-Length", str(reply.length))]
        elif not _until_close(reply, request):    # a stream of unknown length: chunks
            framing = [("Transfer-Encoding", "chunked")]
        framed = bool(framing) and framing[0][0] == "Transfer-Encoding"
        self._send_head(reply.status, reply.reason, framing, keep_alive, reply.headers)
        if head_only:
            return
        for chunk in chunks:
            if chunk:
                self.send(httpwire.chunk_frame(chunk) if framed else chunk)
        if framed:
            self.send(httpwire.LAST_CHUNK)

    def _send_head(self, status, reason, framing, keep_alive, headers):
        """The status line and headers; `headers` replace the defaults of their names."""
        defaults = [("Date", httpwire.http_date()), ("Server", SERVER_NAME)] + framing
        if not keep_alive:
            defaults.append(("Connection", "close"))
        self.send(httpwire.format_head(status, reason, httpwire.merge_headers(defaults, headers)))

    # --- scripted replies ---------------------------------------------------------------

    def _answer_scripted(self, request, script, record):
        if script.action == "close":
            self._close()
            return False
        if script.action == "reset":
            self._reset()
            return False
        if script.action == "no_answer":
            self._hang()
            return False
        if script.hold and not self.state.holds.wait(script.hold, self.state.stopping):
            return False
        if script.delay and self.state.stopping.wait(script.delay):
            return False

        keep_alive = (script.keep_alive and not script.no_content_length
                      and request.wants_keep_alive())
        framing = []
        if script.chunked:
            framing = [("Transfer-Encoding", "chunked")]
        elif not script.no_content_length:
            framing = [("Content-Length", str(len(script.body)))]
        self.state.requests.set_status(record, script.status)
        self._send_head(script.status, script.reason, framing, keep_alive, script.headers)

        if request.method != "HEAD" and not self._send_scripted_body(script):
            return False
        if not keep_alive:
            self._close_gracefully()
        return keep_alive

    def _scripted_pieces(self, script):
        body = script.body
        size = script.chunk_size or max(len(body), 1)
        pieces = [body[i:i + size] for i in range(0, len(body), size)]
        if not script.chunked:
            return pieces
        return [httpwire.chunk_frame(p) for p in pieces] + [httpwire.LAST_CHUNK]

    def _send_scripted_body(self, script):
        """Sends the body as scripted; False when the connection was cut."""
        budget = script.cut_after
        for index, piece in enumerate(self._scripted_pieces(script)):
            if index and script.chunk_delay and self.state.stopping.wait(script.chunk_delay):
                self._close()
                return False
            if budget is not None and len(piece) >= budget:
                self.send(piece[:budget])
                budget = 0
                break
            self.send(piece)
            if budget is not None:
                budget -= len(piece)
        if budget is None:
            return True
        if script.cut_with == "reset":
            self._reset()
        else:
            self._close()
        return False

    def _hang(self):
        """Never answers; returns when the peer goes away or the server stops."""
        self.sock.settimeout(HANG_POLL)
        while not self.state.stopping.is_set():
            try:
                if not self.sock.recv(4096):
                    return
            except socket.timeout:
                continue
            except OSError:
                return
