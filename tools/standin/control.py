"""The control API under /_standin/: tests script replies and read the request log.

JSON in and out; its own requests are neither recorded nor scripted.

    GET  /_standin/health     {"ok": true, "port": P, "pid": N, "routes": [...]}
    POST /_standin/script     a script, a list of scripts or {"scripts": [...]}
                              (see scripts.py); an entry with "replies": [] removes
                              its path's script; answers {"ok": true}
    GET  /_standin/scripts    {"scripts": [{"path": P, "replies": [... "times": left]}]}
    GET  /_standin/requests   {"requests": [records], "next": N}; query parameters:
                              path=P (exact), prefix=P, since=SEQ (records with
                              seq >= SEQ), min=N and wait=SECONDS (wait up to that
                              long for at least N matching records)
    POST /_standin/release    {"hold": NAME}: the replies held by that name go out
                              (see "hold" in scripts.py); answers {"ok": true}
    POST /_standin/clear      {"requests": true, "scripts": true} by default; either
                              may be false (clearing the scripts lets every held
                              reply go); answers {"ok": true, "next": N}
    POST /_standin/stop       stops the server after answering

A record: seq, time (Unix seconds), connection (id; equal ids = same connection),
method, target, path, query, version, headers ([[name, value], ...]), body (UTF-8
text or null), body_base64, body_size, form ([[name, value], ...] for URL-encoded
forms), status (the status answered; null while unanswered or when the script gave
none).

Errors answer 4xx with {"error": "text"}.
"""

import json
import os

from httpwire import Reply
from scripts import ScriptError, parse_scripts

MAX_WAIT = 60.0


def _json_reply(data, status=200, headers_close=False):
    headers = [("Content-Type", "application/json"), ("Cache-Control", "no-store")]
    if headers_close:
        headers.append(("Connection", "close"))
    return Reply(status, json.dumps(data, ensure_ascii=False).encode("utf-8"), headers)


def _error(status, text):
    return _json_reply({"error": text}, status)


class _BadRequest(Exception):
    pass


def _json_body(request, empty_default):
    if not request.body.strip():
        if empty_default is None:
            raise _BadRequest("a JSON body is required")
        return empty_default
    try:
        return json.loads(request.body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        raise _BadRequest("body is not JSON: %s" % error) from None


def _number_param(params, name, default, integer):
    text = params.get(name)
    if text is None:
        return default
    try:
        value = int(text) if integer else float(text)
    except ValueError:
        raise _BadRequest("%s must be a number" % name) from None
    if value < 0 or value != value:
        raise _BadRequest("%s must not be negative" % name)
    return value


class ControlService:
    def __init__(self, state):
        self.state = state
        self.endpoints = {
            ("GET", "health"): self.health,
            ("POST", "script"): self.script,
            ("POST", "release"): self.release,
            ("GET", "scripts"): self.list_scripts,
            ("GET", "requests"): self.requests,
            ("POST", "clear"): self.clear,
            ("POST", "stop"): self.stop,
        }

    def __call__(self, request, connection):
        name = request.path[len("/_standin/"):]
        endpoint = self.endpoints.get((request.method, name))
        if endpoint is None:
            if any(n == name for _, n in self.endpoints):
                return _error(405, "%s does not take %s" % (request.path, request.method))
            return _error(404, "no control endpoint %s" % request.path)
        try:
            return endpoint(request)
        except _BadRequest as error:
            return _error(400, str(error))
        except ScriptError as error:
            return _error(400, str(error))

    def health(self, request):
        return _json_reply({"ok": True, "port": self.state.port, "pid": os.getpid(),
                            "routes": self.state.routes.paths()})

    def script(self, request):
        self.state.scripts.install(parse_scripts(_json_body(request, None)))
        return _json_reply({"ok": True})

    def release(self, request):
        what = _json_body(request, None)
        if not isinstance(what, dict) or set(what) != {"hold"} or not isinstance(what["hold"], str) \
                or not what["hold"]:
            raise _BadRequest("release takes {\"hold\": name}")
        self.state.holds.release(what["hold"])
        return _json_reply({"ok": True})

    def list_scripts(self, request):
        return _json_reply({"scripts": self.state.scripts.describe()})

    def requests(self, request):
        params = dict(request.query_params())
        unknown = set(params) - {"path", "prefix", "since", "wait", "min"}
        if unknown:
            raise _BadRequest("unknown parameters: %s" % ", ".join(sorted(unknown)))
        log = self.state.requests
        found = log.select(path=params.get("path"), prefix=params.get("prefix"),
                           since=_number_param(params, "since", 0, True),
                           wait=min(_number_param(params, "wait", 0.0, False), MAX_WAIT),
                           minimum=_number_param(params, "min", 0, True),
                           stop=self.state.stopping)
        return _json_reply({"requests": found, "next": log.next_seq()})

    def clear(self, request):
        what = _json_body(request, {})
        if not isinstance(what, dict) or set(what) - {"requests", "scripts"}:
            raise _BadRequest("clear takes {\"requests\": bool, \"scripts\": bool}")
        if what.get("requests", True):
            self.state.requests.clear()
        if what.get("scripts", True):
            self.state.scripts.clear()
            self.state.holds.clear()
        return _json_reply({"ok": True, "next": self.state.requests.next_seq()})

    def stop(self, request):
        reply = _json_reply({"ok": True}, headers_close=True)
        reply.after_sent = self.state.request_stop
        return reply


def register(table, state):
    table.add("/_standin/", ControlService(state))
