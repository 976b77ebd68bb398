"""The log of requests the services received, for tests to assert on."""

import base64
import threading
import time
import urllib.parse

DEFAULT_CAPACITY = 10000
STOP_POLL = 0.25


def record_of(request):
    """A request as JSON-ready data. `form` holds the fields of a URL-encoded form body."""
    record = {
        "seq": request.seq,
        "time": request.time,
        "connection": request.connection_id,
        "method": request.method,
        "target": request.target,
        "path": request.path,
        "query": request.query,
        "version": request.version,
        "headers": [[name, value] for name, value in request.headers],
        "body_base64": base64.b64encode(request.body).decode("ascii"),
        "body_size": len(request.body),
    }
    try:
        record["body"] = request.body.decode("utf-8")
    except UnicodeDecodeError:
        record["body"] = None
    content_type = (request.header("Content-Type") or "").split(";")[0].strip().lower()
    if content_type == "application/x-www-form-urlencoded" and record["body"] is not None:
        record["form"] = urllib.parse.parse_qsl(record["body"], keep_blank_values=True)
    return record


class RequestLog:
    """Thread-safe, bounded (oldest dropped first); sequence numbers keep counting
    across clears so `since` never misses or repeats a request."""

    def __init__(self, capacity=DEFAULT_CAPACITY):
        self._capacity = capacity
        self._cond = threading.Condition()
        self._records = []
        self._next_seq = 1

    def add(self, request):
        """Numbers the request and keeps its record; `status` and `answered` are filled in
        later."""
        with self._cond:
            request.seq = self._next_seq
            self._next_seq += 1
            record = record_of(request)
            record["status"] = None
            record["answered"] = None
            self._records.append(record)
            del self._records[:-self._capacity]
            self._cond.notify_all()
            return record

    def set_status(self, record, status):
        """The status the request was answered with (None: it got no answer), and when
        the answer went out (seconds since the epoch, as `time`)."""
        with self._cond:
            record["status"] = status
            record["answered"] = time.time()

    def clear(self):
        with self._cond:
            self._records.clear()

    def next_seq(self):
        with self._cond:
            return self._next_seq

    def select(self, path=None, prefix=None, since=0, wait=0.0, minimum=0, stop=None):
        """Records matching the filters; waits up to `wait` seconds for at least `minimum`,
        or until the `stop` event is set."""
        deadline = time.monotonic() + wait
        with self._cond:
            while True:
                found = [dict(r) for r in self._records
                         if r["seq"] >= since
                         and (path is None or r["path"] == path)
                         and (prefix is None or r["path"].startswith(prefix))]
                left = deadline - time.monotonic()
                if len(found) >= minimum or left <= 0 or (stop is not None and stop.is_set()):
                    return found
                self._cond.wait(min(left, STOP_POLL))
