"""STOMP 1.2 frames for the stand-in feeds: EOL is LF or CR LF, header escapes
outside CONNECT/CONNECTED, content-length honoured, EOLs between frames are
heart-beats."""

ESCAPES = {"r": "\r", "n": "\n", "c": ":", "\\": "\\"}


def _unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in ESCAPES:
            out.append(ESCAPES[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def _escape(text):
    return (text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace(":", "\\c"))


class Frame:
    def __init__(self, command, headers=None, body=b""):
        self.command = command
        self.headers = list(headers or [])
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")

    def header(self, name, default=None):
        for key, value in self.headers:
            if key == name:
                return value
        return default

    def as_dict(self):
        return {"command": self.command, "headers": [[k, v] for k, v in self.headers],
                "body": self.body.decode("utf-8", "replace")}


def _eol(data, at):
    if data[at:at + 1] == b"\n":
        return at + 1
    if data[at:at + 2] == b"\r\n":
        return at + 2
    return at


def parse_frames(data):
    """(frames, heart-beats) from one message; raises ValueError on a broken frame."""
    frames, beats, at = [], 0, 0
    while at < len(data):
        nxt = _eol(data, at)
        if nxt != at:
            beats += 1
            at = nxt
            continue
        if data[at:at + 1] == b"\0":
            at += 1
            continue
        end = data.find(b"\n", at)
        if end < 0:
            raise ValueError("command without end of line")
        command = data[at:end].rstrip(b"\r").decode("utf-8")
        at = end + 1
        escaped = command not in ("CONNECT", "CONNECTED", "STOMP")
        headers = []
        while True:
            end = data.find(b"\n", at)
            if end < 0:
                raise ValueError("headers without end")
            line = data[at:end].rstrip(b"\r").decode("utf-8")
            at = end + 1
            if not line:
                break
            key, _, value = line.partition(":")
            headers.append((_unescape(key), _unescape(value)) if escaped else (key, value))
        frame = Frame(command, headers)
        length = frame.header("content-length")
        if length is not None and length.isdigit():
            n = int(length)
            if at + n > len(data):
                raise ValueError("content-length past the message")
            frame.body = data[at:at + n]
            at += n
            if data[at:at + 1] == b"\0":
                at += 1
        else:
            end = data.find(b"\0", at)
            if end < 0:
                end = len(data)
            frame.body = data[at:end]
            at = end + 1
        frames.append(frame)
    return frames, beats


def serialize(command, headers, body=b"", terminator=b"\0"):
    escaped = command not in ("CONNECT", "CONNECTED")
    lines = [command]
    for key, value in headers:
        lines.append("%s:%s" % ((_escape(key), _escape(value)) if escaped else (key, value)))
    if isinstance(body, str):
        body = body.encode("utf-8")
    return ("\n".join(lines) + "\n\n").encode("utf-8") + body + terminator
