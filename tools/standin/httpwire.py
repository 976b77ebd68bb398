"""HTTP/1.1 on the wire: reading requests and writing replies.

Strict where a lenient reading could hide a client fault (conflicting lengths,
malformed chunks, folded headers), and bounded everywhere so that no input can
make the server hang or grow without limit.
"""

import email.utils
import re
import time
import urllib.parse

MAX_LINE = 8192            # request line, one header line, one chunk-size line
MAX_HEADER_BYTES = 65536   # all header lines of one request (or of the trailer)
MAX_HEADERS = 100
MAX_BLANK_LINES = 4        # stray CR LFs tolerated before a request line

_TOKEN = re.compile(rb"^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$")
_VERSION = re.compile(rb"^HTTP/(\d)\.(\d)$")
_HEX = re.compile(rb"^[0-9A-Fa-f]{1,16}$")

REASONS = {
    100: "Continue", 101: "Switching Protocols", 200: "OK", 201: "Created",
    204: "No Content", 206: "Partial Content", 301: "Moved Permanently", 302: "Found",
    304: "Not Modified", 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden",
    404: "Not Found", 405: "Method Not Allowed", 408: "Request Timeout",
    413: "Content Too Large", 414: "URI Too Long", 429: "Too Many Requests",
    431: "Request Header Fields Too Large", 500: "Internal Server Error",
    501: "Not Implemented", 502: "Bad Gateway", 503: "Service Unavailable",
    504: "Gateway Timeout", 505: "HTTP Version Not Supported",
}


class HttpError(Exception):
    """A request that cannot be served; answered with `status`, then the connection closes."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class PeerClosed(Exception):
    """The peer closed the connection (cleanly, between requests or mid-request)."""


class SocketReader:
    """Buffered reading from a socket; `buffer` keeps what was read past the last request,
    so a handler that takes the connection over (a WebSocket upgrade) loses nothing."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = bytearray()

    def _fill(self):
        data = self.sock.recv(65536)
        if not data:
            raise PeerClosed()
        self.buffer += data

    def readline(self, limit=MAX_LINE, status=431):
        """One line without its CR LF (a bare LF also ends it); longer than `limit`
        bytes answers `status`."""
        while True:
            end = self.buffer.find(b"\n")
            if end > limit or (end < 0 and len(self.buffer) > limit):
                raise HttpError(status, "line too long")
            if end >= 0:
                line = bytes(self.buffer[:end])
                del self.buffer[:end + 1]
                return line[:-1] if line.endswith(b"\r") else line
            self._fill()

    def read_exact(self, count):
        while len(self.buffer) < count:
            self._fill()
        data = bytes(self.buffer[:count])
        del self.buffer[:count]
        return data


class Request:
    """One received request, as handlers and the request log see it."""

    def __init__(self, method, target, version, headers):
        self.method = method
        self.target = target
        self.version = version          # "HTTP/1.1" or "HTTP/1.0"
        self.headers = headers          # list of (name, value) in arrival order
        self.body = b""
        self.time = time.time()
        self.connection_id = 0
        self.seq = 0
        if target.startswith("/"):
            # urlsplit would read "//x/y" as an authority; the path is everything before "?".
            path, _, query = target.partition("?")
            self.path, self.query = path, query.partition("#")[0]
        else:
            parts = urllib.parse.urlsplit(target)
            self.path, self.query = parts.path or "/", parts.query

    def header(self, name, default=None):
        """The first header of that name (case-insensitive)."""
        lname = name.lower()
        for key, value in self.headers:
            if key.lower() == lname:
                return value
        return default

    def header_all(self, name):
        lname = name.lower()
        return [value for key, value in self.headers if key.lower() == lname]

    def query_params(self):
        return urllib.parse.parse_qsl(self.query, keep_blank_values=True)

    def wants_keep_alive(self):
        tokens = set()
        for value in self.header_all("Connection"):
            tokens.update(t.strip().lower() for t in value.split(","))
        if self.version == "HTTP/1.0":
            return "keep-alive" in tokens
        return "close" not in tokens


class Reply:
    """What a handler answers. Only status, headers and body: the scripted faults
    (delays, cuts, silence) are applied by the connection from a script."""

    def __init__(self, status=200, body=b"", headers=None, reason=None):
        self.status = status
        self.reason = reason
        self.body = body if isinstance(body, bytes) else str(body).encode("utf-8")
        self.headers = list(headers or [])
        self.chunks = None       # an iterable of bytes replaces `body` when set (streamed)
        self.length = None       # Content-Length for a streamed body
        self.after_sent = None   # called once the reply is out (and the connection closed)

    def header(self, name):
        lname = name.lower()
        for key, value in self.headers:
            if key.lower() == lname:
                return value
        return None


def bearer_ok(state, request):
    """Whether the request carries "Authorization: Bearer <token>" with a token
    the management service handed out; any token passes when the stand-in
    runs without that service."""
    header = request.header("Authorization", "") or ""
    token = header[len("Bearer "):].strip() if header.startswith("Bearer ") else ""
    if not token:
        return False
    management = getattr(state, "management", None)
    if management is None:
        return True
    with management.lock:
        return token in management.bearer_tokens


def _parse_request_line(line):
    parts = line.split(b" ")
    if len(parts) != 3 or not parts[1]:
        raise HttpError(400, "malformed request line")
    method, target, version = parts
    if not _TOKEN.match(method):
        raise HttpError(400, "malformed method")
    match = _VERSION.match(version)
    if not match:
        raise HttpError(400, "malformed version")
    if match.group(1) != b"1" or match.group(2) not in (b"0", b"1"):
        raise HttpError(505, "unsupported version")
    try:
        target_text = target.decode("ascii")
    except UnicodeDecodeError:
        raise HttpError(400, "target is not ASCII") from None
    if any(ord(c) < 0x21 or ord(c) == 0x7F for c in target_text):
        raise HttpError(400, "control character in target")
    if target_text.startswith(("http://", "https://")):
        try:
            urllib.parse.urlsplit(target_text)
        except ValueError:
            raise HttpError(400, "malformed target") from None
    elif not (target_text.startswith("/") or (target_text == "*" and method == b"OPTIONS")):
        raise HttpError(400, "malformed target")
    return method.decode("ascii"), target_text, version.decode("ascii")


def read_header_block(reader):
    """Header lines up to the empty line, as (name, value) pairs."""
    headers = []
    total = 0
    while True:
        line = reader.readline()
        total += len(line) + 2
        if total > MAX_HEADER_BYTES:
            raise HttpError(431, "headers too large")
        if not line:
            return headers
        if line[:1] in (b" ", b"\t"):
            raise HttpError(400, "folded header line")
        name, colon, value = line.partition(b":")
        if not colon or not _TOKEN.match(name):
            raise HttpError(400, "malformed header line")
        if len(headers) >= MAX_HEADERS:
            raise HttpError(431, "too many headers")
        headers.append((name.decode("ascii"), value.strip(b" \t").decode("latin-1")))


def read_request_head(reader):
    """The request line and headers; raises PeerClosed when the peer left between requests."""
    for _ in range(MAX_BLANK_LINES + 1):
        line = reader.readline(status=414)
        if line:
            break
    else:
        raise HttpError(400, "no request line")
    method, target, version = _parse_request_line(line)
    return Request(method, target, version, read_header_block(reader))


def body_framing(request, max_body):
    """("length", n), ("chunked", None) or ("none", None), validated against the limits."""
    encodings = request.header_all("Transfer-Encoding")
    lengths = request.header_all("Content-Length")
    if encodings:
        if lengths:
            raise HttpError(400, "both Content-Length and Transfer-Encoding")
        codings = [c.strip().lower() for v in encodings for c in v.split(",") if c.strip()]
        if codings != ["chunked"]:
            raise HttpError(501, "unsupported transfer coding")
        if request.version == "HTTP/1.0":
            raise HttpError(400, "chunked body in HTTP/1.0")
        return "chunked", None
    if not lengths:
        return "none", None
    values = {v.strip() for value in lengths for v in value.split(",")}
    if len(values) != 1:
        raise HttpError(400, "conflicting Content-Length")
    value = values.pop()
    if not value.isdigit() or not value.isascii() or len(value) > 18:
        raise HttpError(400, "malformed Content-Length")
    length = int(value)
    if length > max_body:
        raise HttpError(413, "body too large")
    return "length", length


def read_body(reader, framing, max_body):
    kind, length = framing
    if kind == "length":
        return reader.read_exact(length)
    if kind != "chunked":
        return b""
    body = bytearray()
    while True:
        size_field = reader.readline(status=400).split(b";", 1)[0].strip(b" \t")
        if not _HEX.match(size_field):
            raise HttpError(400, "malformed chunk size")
        size = int(size_field, 16)
        if size == 0:
            read_header_block(reader)   # trailer fields, dropped
            return bytes(body)
        if len(body) + size > max_body:
            raise HttpError(413, "body too large")
        body += reader.read_exact(size)
        if reader.readline(limit=2, status=400) != b"":
            raise HttpError(400, "chunk not followed by CR LF")


def format_head(status, reason, headers):
    reason = reason if reason is not None else REASONS.get(status, "Status")
    lines = ["HTTP/1.1 %d %s" % (status, reason)]
    lines += ["%s: %s" % (name, value) for name, value in headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


def http_date():
    return email.utils.formatdate(usegmt=True)


def merge_headers(defaults, overrides):
    """`overrides` replace the defaults of the same name (all of them), keeping their order."""
    names = {name.lower() for name, _ in overrides}
    return [(n, v) for n, v in defaults if n.lower() not in names] + list(overrides)


def chunk_frame(data):
    return b"%x\r\n%s\r\n" % (len(data), data)


LAST_CHUNK = b"0\r\n\r\n"
