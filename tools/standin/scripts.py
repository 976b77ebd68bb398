"""Scripted replies: what tests make the server answer on a path, faults included.

A script entry names a path and one reply (kept until replaced) or a list of replies
(each used `times` times, default once, in order; when all are used up the path is
served normally again):

    {"path": "/kez2-api/auth", "reply": {"status": 500}}
    {"path": "/files/*", "replies": [{"action": "reset"}, {"status": 503, "times": 2}]}

A path ending in "*" matches every path that starts with the rest; an exact path
wins over a prefix, a longer prefix over a shorter one. Reply fields (all optional):

    status        int, default 200             reason      reason phrase text
    headers       {"Name": "value"} or [["Name", "value"], ...]; replace the defaults
    body          text (UTF-8)                 body_base64 bytes as Base64
    json          any JSON value, sent compact with Content-Type application/json
    delay         seconds to wait before answering
    hold          a name: the answer waits until the test lets that name go
                  (POST /_standin/release), then goes out as scripted (after any
                  delay); a name let go stays so until the scripts are cleared, and
                  clearing them lets every waiting answer go
    chunked       true: the body goes out with Transfer-Encoding: chunked
    chunk_size    bytes per chunk (default: the whole body in one chunk)
    chunk_delay   seconds between chunks (also between Content-Length body pieces)
    no_content_length  true: neither length nor chunks, the body ends at close
    keep_alive    false: "Connection: close" and close after the reply
    cut_after     bytes of body to send (as sent: chunk framing counts), then cut the
                  connection, even when the whole body fitted
    cut_with      "close" (default: TCP FIN without a TLS close_notify) or "reset" (RST)
    action        "reply" (default); "no_answer": read the request and never
                  answer; "close" / "reset": drop the connection at once
    times         how many requests this reply serves
"""

import base64
import json
import threading

from httpwire import merge_headers

ACTIONS = ("reply", "no_answer", "close", "reset")
CUT_MODES = ("close", "reset")
FOREVER = None

_FIELDS = {
    "status", "reason", "headers", "body", "body_base64", "json", "delay", "hold", "chunked",
    "chunk_size", "chunk_delay", "no_content_length", "keep_alive", "cut_after",
    "cut_with", "action", "times",
}


class ScriptError(ValueError):
    """A script the server cannot follow; the control API answers 400 with its text."""


def _number(fields, key, default, integer=False, minimum=0):
    value = fields.get(key, default)
    kinds = (int,) if integer else (int, float)
    if isinstance(value, bool) or not isinstance(value, kinds) or value < minimum:
        raise ScriptError("%s must be a %s >= %s" % (key, "whole number" if integer else "number",
                                                     minimum))
    return value


def _flag(fields, key, default):
    value = fields.get(key, default)
    if not isinstance(value, bool):
        raise ScriptError("%s must be true or false" % key)
    return value


def _headers(value):
    if isinstance(value, dict):
        value = list(value.items())
    if not isinstance(value, list):
        raise ScriptError("headers must be an object or a list of [name, value] pairs")
    headers = []
    for pair in value:
        if (not isinstance(pair, (list, tuple)) or len(pair) != 2
                or not all(isinstance(p, str) for p in pair)):
            raise ScriptError("each header must be a [name, value] pair of texts")
        name, text = pair
        if not name or any(c in name for c in ":\r\n \t") or any(c in text for c in "\r\n"):
            raise ScriptError("header %r cannot be sent" % name)
        try:
            text.encode("latin-1")
        except UnicodeEncodeError:
            raise ScriptError("header %r is not Latin-1" % name) from None
        headers.append((name, text))
    return headers


class ScriptedReply:
    """One validated reply."""

    def __init__(self, fields, default_times):
        if not isinstance(fields, dict):
            raise ScriptError("a reply must be a JSON object")
        unknown = set(fields) - _FIELDS
        if unknown:
            raise ScriptError("unknown reply fields: %s" % ", ".join(sorted(unknown)))
        self.fields = fields
        self.status = _number(fields, "status", 200, integer=True, minimum=100)
        if self.status > 999:
            raise ScriptError("status must be three digits")
        self.reason = fields.get("reason")
        if self.reason is not None and (not isinstance(self.reason, str)
                                        or any(c in self.reason for c in "\r\n")):
            raise ScriptError("reason must be one line of text")
        self.headers = _headers(fields.get("headers", []))
        self.body = self._body(fields)
        self.delay = _number(fields, "delay", 0)
        self.hold = fields.get("hold")
        if self.hold is not None and (not isinstance(self.hold, str) or not self.hold):
            raise ScriptError("hold must be a name (non-empty text)")
        self.chunked = _flag(fields, "chunked", False)
        self.chunk_size = _number(fields, "chunk_size", 0, integer=True)
        self.chunk_delay = _number(fields, "chunk_delay", 0)
        self.no_content_length = _flag(fields, "no_content_length", False)
        self.keep_alive = _flag(fields, "keep_alive", True)
        self.cut_after = fields.get("cut_after")
        if self.cut_after is not None:
            self.cut_after = _number(fields, "cut_after", 0, integer=True)
        self.cut_with = fields.get("cut_with", "close")
        if self.cut_with not in CUT_MODES:
            raise ScriptError("cut_with must be one of %s" % ", ".join(CUT_MODES))
        self.action = fields.get("action", "reply")
        if self.action not in ACTIONS:
            raise ScriptError("action must be one of %s" % ", ".join(ACTIONS))
        if self.chunked and self.no_content_length:
            raise ScriptError("chunked and no_content_length exclude each other")
        times = fields.get("times", default_times)
        self.times = times if times is FOREVER else _number(fields, "times", 1, integer=True,
                                                            minimum=1)

    def _body(self, fields):
        given = [k for k in ("body", "body_base64", "json") if k in fields]
        if len(given) > 1:
            raise ScriptError("give only one of body, body_base64 and json")
        if "json" in fields:
            self.headers = merge_headers([("Content-Type", "application/json")], self.headers)
            return json.dumps(fields["json"], separators=(",", ":"),
                              ensure_ascii=False).encode("utf-8")
        if "body_base64" in fields:
            try:
                return base64.b64decode(fields["body_base64"], validate=True)
            except (TypeError, ValueError):
                raise ScriptError("body_base64 is not Base64") from None
        body = fields.get("body", "")
        if not isinstance(body, str):
            raise ScriptError("body must be text")
        return body.encode("utf-8")


class _Entry:
    def __init__(self, path, replies):
        self.path = path
        self.replies = replies    # [ScriptedReply, uses left or FOREVER]


def _parse_entry(entry):
    if not isinstance(entry, dict):
        raise ScriptError("a script must be a JSON object")
    unknown = set(entry) - {"path", "reply", "replies"}
    if unknown:
        raise ScriptError("unknown script fields: %s" % ", ".join(sorted(unknown)))
    path = entry.get("path")
    if not isinstance(path, str) or not path.startswith("/"):
        raise ScriptError("path must be text starting with /")
    if ("reply" in entry) == ("replies" in entry):
        raise ScriptError("give exactly one of reply and replies")
    if "reply" in entry:
        replies = [ScriptedReply(entry["reply"], FOREVER)]
    else:
        if not isinstance(entry["replies"], list):
            raise ScriptError("replies must be a list")
        replies = [ScriptedReply(fields, 1) for fields in entry["replies"]]
    return _Entry(path, [[r, r.times] for r in replies])


def parse_scripts(document):
    """Script entries from a control request or a start-up file: one entry, a list of
    entries, or {"scripts": [entries]}. Raises ScriptError."""
    if isinstance(document, dict) and "scripts" in document:
        if set(document) != {"scripts"}:
            raise ScriptError("a scripts document holds only \"scripts\"")
        document = document["scripts"]
    if isinstance(document, dict):
        document = [document]
    if not isinstance(document, list):
        raise ScriptError("expected a script, a list of scripts or {\"scripts\": [...]}")
    return [_parse_entry(entry) for entry in document]


class ScriptBook:
    """The scripts in force, by path."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = {}

    def install(self, entries):
        """Each entry replaces what its path had; an empty reply list removes the path."""
        with self._lock:
            for entry in entries:
                if entry.replies:
                    self._entries[entry.path] = entry
                else:
                    self._entries.pop(entry.path, None)

    def clear(self):
        with self._lock:
            self._entries.clear()

    def take(self, path):
        """The reply for a request to `path`, counting the use; None when none applies."""
        with self._lock:
            entry = self._entries.get(path) or self._longest_prefix(path)
            if entry is None:
                return None
            slot = entry.replies[0]
            reply = slot[0]
            if slot[1] is not FOREVER:
                slot[1] -= 1
                if slot[1] == 0:
                    entry.replies.pop(0)
                    if not entry.replies:
                        del self._entries[entry.path]
            return reply

    def _longest_prefix(self, path):
        best = None
        for key, entry in self._entries.items():
            if key.endswith("*") and path.startswith(key[:-1]):
                if best is None or len(key) > len(best.path):
                    best = entry
        return best

    def describe(self):
        """The scripts in force with the uses left, as JSON-ready data."""
        with self._lock:
            return [{"path": e.path,
                     "replies": [dict(r.fields, times=left) for r, left in e.replies]}
                    for e in self._entries.values()]


HOLD_POLL = 0.1


class Holds:
    """Named gates that held replies wait at until the test lets them go."""

    def __init__(self):
        self._lock = threading.Lock()
        self._gates = {}

    def _gate(self, name):
        with self._lock:
            return self._gates.setdefault(name, threading.Event())

    def wait(self, name, stopping):
        """True once `name` is let go; False when the server stops first."""
        gate = self._gate(name)
        while not gate.wait(HOLD_POLL):
            if stopping.is_set():
                return False
        return True

    def release(self, name):
        """Lets every answer held by `name` go, and those that come later."""
        self._gate(name).set()

    def clear(self):
        """Forgets the names; answers still waiting go."""
        with self._lock:
            gates, self._gates = self._gates, {}
        for gate in gates.values():
            gate.set()
