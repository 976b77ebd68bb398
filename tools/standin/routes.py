"""The routing table: which service module answers which path.

A service module has a `register(table, state)` function that adds its paths:

    def register(table, state):
        table.add("/files/", FileService(state.files_dir))

A handler is called as `handler(request, connection)` on the connection's thread and
returns a `httpwire.Reply`, or None when it has taken the connection over (for example
after a WebSocket upgrade, reading from `connection.reader` and writing with
`connection.send`); the connection is closed when such a handler returns.
"""

import threading


class RouteTable:
    """Paths to handlers: an exact path, or a prefix (a path ending in "/"); the exact
    path wins, then the longest prefix."""

    def __init__(self):
        self._lock = threading.Lock()
        self._exact = {}
        self._prefixes = []

    def add(self, path, handler):
        if not path.startswith("/"):
            raise ValueError("a route starts with /: %r" % path)
        with self._lock:
            if path.endswith("/"):
                if any(p == path for p, _ in self._prefixes):
                    raise ValueError("route %r is taken" % path)
                self._prefixes.append((path, handler))
                self._prefixes.sort(key=lambda item: len(item[0]), reverse=True)
            else:
                if path in self._exact:
                    raise ValueError("route %r is taken" % path)
                self._exact[path] = handler

    def replace(self, path, handler):
        """Puts a handler in place of the one a path (exact, or a prefix ending in "/")
        was added with; KeyError when it was not added."""
        with self._lock:
            if path.endswith("/"):
                for i, (prefix, _) in enumerate(self._prefixes):
                    if prefix == path:
                        self._prefixes[i] = (path, handler)
                        return
                raise KeyError(path)
            if path not in self._exact:
                raise KeyError(path)
            self._exact[path] = handler

    def find(self, path):
        with self._lock:
            handler = self._exact.get(path)
            if handler is not None:
                return handler
            for prefix, handler in self._prefixes:
                if path.startswith(prefix):
                    return handler
        return None

    def paths(self):
        with self._lock:
            return sorted(self._exact) + sorted(p for p, _ in self._prefixes)
