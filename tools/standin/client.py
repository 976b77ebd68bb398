#!/usr/bin/python3
"""Starting, scripting, reading and stopping the stand-in server, from Python or a shell.

From Python:

    with Standin(files="/tmp/files") as standin:     # ephemeral port, fresh CA
        standin.script("/kez2-api/auth", reply={"status": 500})
        ... run the client with standin.environment() ...
        records = standin.requests(path="/kez2-api/auth", wait=5, minimum=1)

From a shell (the server runs detached; STATE is a folder of your own):

    client.py start --dir STATE [-- server options]   prints the port
    client.py env --dir STATE          prints MORVANTESKA_HOST=... and MORVANTESKA_CA_FILE=...
    client.py script --dir STATE JSON  JSON text, or @file
    client.py requests --dir STATE [--path P] [--prefix P] [--since N] [--wait S] [--min N]
    client.py clear --dir STATE
    client.py stop --dir STATE

STATE holds port, ca.pem, pid and server.log. Exit status 0 on success, 1 on failure.
"""

import argparse
import http.client
import json
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.parse

PYTHON = "/usr/bin/python3"
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server.py")
HOST = "127.0.0.1"
POLL = 0.02


class StandinError(Exception):
    pass


class StandinControl:
    """Talks to a running server through its control API."""

    def __init__(self, port, ca_file=None, timeout=10.0):
        self.port = port
        self.ca_file = ca_file      # None: plain HTTP
        self.timeout = timeout

    @property
    def host(self):
        """The value for MORVANTESKA_HOST."""
        return "%s:%d" % (HOST, self.port)

    @property
    def base_url(self):
        return "%s://%s" % ("https" if self.ca_file else "http", self.host)

    def environment(self):
        env = {"MORVANTESKA_HOST": self.host}
        if self.ca_file:
            env["MORVANTESKA_CA_FILE"] = self.ca_file
        return env

    def ssl_context(self):
        """A client context that trusts only the server's CA and checks the host name."""
        return ssl.create_default_context(cafile=self.ca_file)

    def connect(self, timeout=None):
        """A new HTTP(S) connection to the server."""
        timeout = self.timeout if timeout is None else timeout
        if self.ca_file is None:
            return http.client.HTTPConnection(HOST, self.port, timeout=timeout)
        return http.client.HTTPSConnection(HOST, self.port, timeout=timeout,
                                           context=self.ssl_context())

    def control(self, method, name, payload=None, query=None, timeout=None):
        """Calls /_standin/<name>; returns the decoded JSON answer, raises StandinError."""
        target = "/_standin/" + name
        if query:
            target += "?" + urllib.parse.urlencode(query)
        body = None if payload is None else json.dumps(payload).encode("utf-8")
        headers = {"Content-Type": "application/json"} if body is not None else {}
        connection = self.connect(timeout)
        try:
            connection.request(method, target, body=body, headers=headers)
            reply = connection.getresponse()
            data = reply.read()
        except (OSError, http.client.HTTPException) as error:
            raise StandinError("%s %s: %s" % (method, target, error)) from None
        finally:
            connection.close()
        try:
            answer = json.loads(data.decode("utf-8"))
        except ValueError:
            raise StandinError("%s %s: not JSON: %r" % (method, target, data[:200])) from None
        if reply.status != 200:
            raise StandinError("%s %s: %d %s" % (method, target, reply.status,
                                                 answer.get("error", "")))
        return answer

    def health(self):
        return self.control("GET", "health")

    def script(self, path, reply=None, replies=None):
        """Scripts `path`: one `reply` kept until replaced, or `replies` used in turn."""
        entry = {"path": path}
        if replies is not None:
            entry["replies"] = replies
        else:
            entry["reply"] = reply if reply is not None else {}
        self.control("POST", "script", entry)

    def unscript(self, path):
        self.control("POST", "script", {"path": path, "replies": []})

    def requests(self, path=None, prefix=None, since=None, wait=None, minimum=None):
        """Recorded requests (dicts, see control.py), oldest first."""
        query = {}
        for key, value in (("path", path), ("prefix", prefix), ("since", since),
                           ("wait", wait), ("min", minimum)):
            if value is not None:
                query[key] = value
        timeout = self.timeout + (wait or 0)
        return self.control("GET", "requests", query=query, timeout=timeout)["requests"]

    def release(self, hold):
        """Lets the replies held by the name `hold` go."""
        return self.control("POST", "release", {"hold": hold})

    def clear(self, requests=True, scripts=True):
        return self.control("POST", "clear", {"requests": requests, "scripts": scripts})


class Standin(StandinControl):
    """A server started as a child process on an ephemeral port, with its own state folder."""

    def __init__(self, files=None, scripts=(), args=(), plain=False, state_dir=None,
                 detach=False, timeout=10.0, start_timeout=60.0):
        super().__init__(0, None, timeout)
        # Starting makes a test CA and imports the crypto library: on a machine
        # loaded many times over that alone can take tens of seconds.
        self.start_timeout = start_timeout
        self.files = files
        self.scripts = list(scripts)
        self.args = list(args)
        self.plain = plain
        self.detach = detach
        self._own_dir = None
        if state_dir is None:
            self._own_dir = tempfile.TemporaryDirectory(prefix="standin-")
            state_dir = self._own_dir.name
        self.state_dir = state_dir
        self.process = None

    def _path(self, name):
        return os.path.join(self.state_dir, name)

    def command(self):
        command = [PYTHON, SERVER, "--port", "0", "--port-file", self._path("port")]
        if self.plain:
            command.append("--plain")
        else:
            command += ["--ca-out", self._path("ca.pem")]
        if self.files is not None:
            command += ["--files", self.files]
        for script in self.scripts:
            command += ["--script", script]
        if not self.detach:
            command.append("--watch-parent")
        return command + self.args

    def start(self):
        """Starts the server and waits until it answers; raises StandinError."""
        os.makedirs(self.state_dir, exist_ok=True)
        for name in ("port", "ca.pem", "pid"):
            try:
                os.unlink(self._path(name))
            except FileNotFoundError:
                pass
        with open(self._path("server.log"), "wb") as log:
            self.process = subprocess.Popen(
                self.command(), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=self.detach)
        with open(self._path("pid"), "w") as handle:
            handle.write("%d\n" % self.process.pid)
        deadline = time.monotonic() + self.start_timeout
        while not os.path.exists(self._path("port")):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self._give_up()
            time.sleep(POLL)
        with open(self._path("port")) as handle:
            self.port = int(handle.read())
        self.ca_file = None if self.plain else self._path("ca.pem")
        self.health()
        return self

    def _give_up(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        with open(self._path("server.log"), errors="replace") as handle:
            log = handle.read()
        raise StandinError("the server did not start (status %s): %s"
                           % (self.process.returncode, log.strip()))

    def stop(self):
        """Stops the server with SIGTERM; returns its exit status."""
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(self.timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        status = self.process.returncode
        self.process = None
        if self._own_dir is not None:
            self._own_dir.cleanup()
            self._own_dir = None
        return status

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


# --- shell commands ----------------------------------------------------------------------

def _attached(state_dir):
    try:
        with open(os.path.join(state_dir, "port")) as handle:
            port = int(handle.read())
    except (OSError, ValueError):
        raise StandinError("no server recorded in %s" % state_dir) from None
    ca_file = os.path.join(state_dir, "ca.pem")
    return StandinControl(port, ca_file if os.path.exists(ca_file) else None)


def _process_gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as handle:
            return handle.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (OSError, IndexError):
        return True


def _stop_detached(state_dir, timeout=10.0):
    try:
        with open(os.path.join(state_dir, "pid")) as handle:
            pid = int(handle.read())
    except (OSError, ValueError):
        raise StandinError("no server recorded in %s" % state_dir) from None
    # Only the server we started: its command line must still be ours.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as handle:
            ours = SERVER.encode() in handle.read().split(b"\0")
    except OSError:
        ours = False
    if ours and not _process_gone(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + timeout
        while not _process_gone(pid):
            if time.monotonic() > deadline:
                raise StandinError("server %d did not stop" % pid)
            time.sleep(POLL)
    for name in ("port", "pid"):
        try:
            os.unlink(os.path.join(state_dir, name))
        except FileNotFoundError:
            pass


def _json_argument(text):
    if text.startswith("@"):
        with open(text[1:], "rb") as handle:
            text = handle.read().decode("utf-8")
    return json.loads(text)


def run_command(argv):
    parser = argparse.ArgumentParser(prog="client.py")
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("start", "env", "script", "requests", "clear", "stop"):
        sub = commands.add_parser(name)
        sub.add_argument("--dir", required=True)
        if name == "start":
            sub.add_argument("server_args", nargs=argparse.REMAINDER)
        if name == "script":
            sub.add_argument("json")
        if name == "requests":
            for option in ("--path", "--prefix"):
                sub.add_argument(option)
            sub.add_argument("--since", type=int)
            sub.add_argument("--wait", type=float)
            sub.add_argument("--min", type=int)
    options = parser.parse_args(argv)

    if options.command == "start":
        extra = [a for a in options.server_args if a != "--"]
        standin = Standin(args=extra, state_dir=options.dir, detach=True).start()
        print(standin.port)
    elif options.command == "env":
        for key, value in sorted(_attached(options.dir).environment().items()):
            print("%s=%s" % (key, value))
    elif options.command == "script":
        _attached(options.dir).control("POST", "script", _json_argument(options.json))
    elif options.command == "requests":
        records = _attached(options.dir).requests(options.path, options.prefix, options.since,
                                                  options.wait, options.min)
        print(json.dumps(records, ensure_ascii=False, indent=1))
    elif options.command == "clear":
        _attached(options.dir).clear()
    elif options.command == "stop":
        _stop_detached(options.dir)
    return 0


def main(argv=None):
    try:
        return run_command(sys.argv[1:] if argv is None else argv)
    except (StandinError, OSError, ValueError) as error:
        sys.stderr.write("client.py: %s\n" % error)
        return 1


if __name__ == "__main__":
    sys.exit(main())
