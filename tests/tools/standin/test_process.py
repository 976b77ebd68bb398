"""The server as a process: command line, readiness, start-up scripts, stopping, and the
shell commands of client.py."""

import http.client
import json
import os
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from cryptography import x509

from standin_case import CLIENT_TIMEOUT, START_TIMEOUT, client

PYTHON = client.PYTHON
SERVER = client.SERVER
CLIENT = os.path.join(os.path.dirname(SERVER), "client.py")


class ServerProcess:
    """The server started exactly as the documented command line says."""

    def __init__(self, folder, *args, env=None):
        self.port_file = os.path.join(folder, "port")
        self.ca_file = os.path.join(folder, "ca.pem")
        self.process = subprocess.Popen(
            [PYTHON, SERVER, "--port-file", self.port_file, "--ca-out", self.ca_file,
             "--watch-parent"] + list(args),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=None if env is None else dict(os.environ, **env))
        line = self.process.stdout.readline()
        self.port = int(line) if line.strip().isdigit() else None
        self.control = client.StandinControl(self.port, self.ca_file) if self.port else None

    def finish(self, sig=None):
        """Stops it (with `sig` when given) and returns (status, stdout rest, stderr)."""
        if sig is not None:
            self.process.send_signal(sig)
        try:
            out, err = self.process.communicate(timeout=CLIENT_TIMEOUT * 2)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        return self.process.returncode, out, err


class LifecycleTest(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory(prefix="standin-test-")
        self.folder = self._temp.name
        self.addCleanup(self._temp.cleanup)

    def start(self, *args, env=None):
        server = ServerProcess(self.folder, *args, env=env)
        self.addCleanup(self.kill_if_running, server)
        return server

    @staticmethod
    def kill_if_running(server):
        if server.process.poll() is None:
            server.finish(signal.SIGKILL)

    def test_readiness_port_and_ca(self):
        server = self.start()
        self.assertIsNotNone(server.port)
        with open(server.port_file) as handle:
            self.assertEqual(handle.read(), "%d\n" % server.port)
        with open(server.ca_file, "rb") as handle:
            pem = handle.read()
        self.assertEqual(pem.count(b"-----BEGIN CERTIFICATE-----"), 1)
        self.assertNotIn(b"PRIVATE KEY", pem)
        ca = x509.load_pem_x509_certificate(pem)
        self.assertTrue(ca.extensions.get_extension_for_class(x509.BasicConstraints).value.ca)
        self.assertEqual(server.control.health()["port"], server.port)
        self.assertEqual(server.finish(signal.SIGTERM), (0, b"", b""))

    def test_stops_cleanly(self):
        for how in ("SIGTERM", "SIGINT", "control"):
            with self.subTest(how=how):
                server = self.start()
                server.control.script("/hang", reply={"action": "no_answer"})
                # Open connections of every kind must not hold the stop up.
                idle = server.control.connect()
                idle.request("GET", "/idle")
                idle.getresponse().read()
                hung = server.control.connect()
                hung.request("GET", "/hang")
                server.control.requests(path="/hang", wait=CLIENT_TIMEOUT, minimum=1)
                half = socket.create_connection(("127.0.0.1", server.port))
                if how == "control":
                    self.assertTrue(server.control.control("POST", "stop")["ok"])
                    status = server.finish()
                else:
                    status = server.finish(getattr(signal, how))
                self.assertEqual(status[0], 0, status[2])
                for sock in (idle, hung, half):
                    sock.close()

    def test_scripts_at_start(self):
        scripts = os.path.join(self.folder, "scripts.json")
        with open(scripts, "w") as handle:
            json.dump({"scripts": [{"path": "/kez2-api/auth", "reply": {"status": 401}},
                                   {"path": "/x", "replies": [{"body": "one"}]}]}, handle)
        server = self.start("--script", scripts)
        connection = server.control.connect()
        for target, status in (("/kez2-api/auth", 401), ("/x", 200), ("/x", 404)):
            connection.request("GET", target)
            reply = connection.getresponse()
            reply.read()
            self.assertEqual(reply.status, status, target)
        connection.close()
        self.assertEqual(server.finish(signal.SIGTERM)[0], 0)

    def test_fixed_port(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = self.start("--port", str(port))
        self.assertEqual(server.port, port)
        # A second server cannot have the same port; it says so and fails.
        second = ServerProcess(self.folder, "--port", str(port))
        status, _, err = second.finish()
        self.assertEqual(status, 1)
        self.assertIn(b"cannot start", err)
        self.assertEqual(server.finish(signal.SIGTERM)[0], 0)

    def test_refused_start(self):
        bad_json = os.path.join(self.folder, "bad.json")
        with open(bad_json, "w") as handle:
            handle.write('{"path": "/x", "reply": {"status": "soon"}}')
        cases = [
            (("--script", bad_json), 1),
            (("--script", os.path.join(self.folder, "missing.json")), 1),
            (("--host", "192.0.2.1"), 2),
            (("--host", "0.0.0.0"), 2),
            (("--files", os.path.join(self.folder, "missing")), 2),
            (("--port", "70000"), 2),
            (("--idle-timeout", "0"), 2),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                server = ServerProcess(self.folder, *args)
                status, out, err = server.finish()
                self.assertEqual(status, expected)
                self.assertEqual(out, b"")
                self.assertNotEqual(err, b"")

    def test_a_run_starts_its_clock_at_the_hour_the_environment_names(self):
        saturday, monday = "2026/12/19 12:00:00", "2026/12/14 10:00:00"

        def now(server):
            text = server.control.control("GET", "market/state")["now"]
            return time.mktime(time.strptime(text, "%Y/%m/%d %H:%M:%S"))

        def near(server, text):
            # Only a bound: the clock runs on while a loaded machine serves.
            self.assertLess(abs(now(server) - time.mktime(time.strptime(text, "%Y/%m/%d %H:%M:%S"))), 60)

        server = self.start(env={"MORV_STANDIN_NOW": saturday})
        near(server, saturday)
        server.control.control("POST", "market/clock", {"now": monday})
        near(server, monday)
        # Set back to none, the clock is the run's again, not the machine's.
        server.control.control("POST", "market/clock", {"now": None})
        near(server, saturday)
        self.assertEqual(server.finish(signal.SIGTERM)[0], 0)
        # A start time on the command line is the test's own and wins.
        server = self.start("--now", monday, env={"MORV_STANDIN_NOW": saturday})
        near(server, monday)
        self.assertEqual(server.finish(signal.SIGTERM)[0], 0)
        for value in ("saturday", "2026/12/19", "2026/12/19 12:00:00 x"):
            with self.subTest(value=value):
                status, out, err = ServerProcess(self.folder, env={"MORV_STANDIN_NOW": value}).finish()
                self.assertEqual((status, out), (2, b""))
                self.assertIn(b"MORV_STANDIN_NOW", err)

    def test_plain_mode(self):
        with client.Standin(plain=True, state_dir=self.folder) as plain:
            self.assertFalse(os.path.exists(os.path.join(self.folder, "ca.pem")))
            self.assertEqual(plain.environment(), {"MORVANTESKA_HOST": plain.host})
            connection = http.client.HTTPConnection("127.0.0.1", plain.port,
                                                    timeout=CLIENT_TIMEOUT)
            connection.request("GET", "/files/x")
            self.assertEqual(connection.getresponse().status, 404)
            connection.close()
            self.assertEqual(len(plain.requests()), 1)

    def test_watch_parent_stops_with_an_orphaned_server(self):
        launcher = ("import subprocess, sys\n"
                    "p = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE)\n"
                    "print(p.pid, p.stdout.readline().decode().strip(), flush=True)\n")
        out = subprocess.run([PYTHON, "-c", launcher, PYTHON, SERVER, "--watch-parent"],
                             stdout=subprocess.PIPE, timeout=START_TIMEOUT, check=True)
        pid, port = (int(v) for v in out.stdout.split())
        self.assertGreater(port, 0)
        deadline = time.monotonic() + CLIENT_TIMEOUT * 2
        while not client._process_gone(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        gone = client._process_gone(pid)
        if not gone:
            os.kill(pid, signal.SIGKILL)
        self.assertTrue(gone)


class ShellCommandsTest(unittest.TestCase):
    def run_client(self, *args):
        result = subprocess.run([PYTHON, CLIENT] + list(args), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=CLIENT_TIMEOUT * 4)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def test_start_script_requests_clear_stop(self):
        with tempfile.TemporaryDirectory() as state, tempfile.TemporaryDirectory() as files:
            with open(os.path.join(files, "f.txt"), "wb") as handle:
                handle.write(b"file")
            status, out, err = self.run_client("start", "--dir", state, "--", "--files", files)
            self.assertEqual(status, 0, err)
            port = int(out)
            self.addCleanup(self.run_client, "stop", "--dir", state)

            status, out, _ = self.run_client("env", "--dir", state)
            self.assertEqual(out.splitlines(), [
                "MORVANTESKA_CA_FILE=%s" % os.path.join(state, "ca.pem"),
                "MORVANTESKA_HOST=127.0.0.1:%d" % port])

            script = '{"path": "/s", "reply": {"status": 500}}'
            self.assertEqual(self.run_client("script", "--dir", state, script)[0], 0)
            control = client.StandinControl(port, os.path.join(state, "ca.pem"))
            connection = control.connect()
            for target in ("/s", "/files/f.txt"):
                connection.request("GET", target)
                connection.getresponse().read()
            connection.close()

            status, out, _ = self.run_client("requests", "--dir", state, "--path", "/s")
            self.assertEqual(status, 0)
            self.assertEqual([(r["path"], r["status"]) for r in json.loads(out)], [("/s", 500)])
            self.assertEqual(self.run_client("clear", "--dir", state)[0], 0)
            self.assertEqual(json.loads(self.run_client("requests", "--dir", state)[1]), [])

            status, _, err = self.run_client("script", "--dir", state, "{bad")
            self.assertEqual(status, 1)
            self.assertIn("client.py:", err)

            with open(os.path.join(state, "pid")) as handle:
                pid = int(handle.read())
            self.assertEqual(self.run_client("stop", "--dir", state)[0], 0)
            self.assertTrue(client._process_gone(pid))
            self.assertEqual(self.run_client("env", "--dir", state)[0], 1)

    def test_commands_without_a_server_fail(self):
        with tempfile.TemporaryDirectory() as state:
            for command in ("env", "requests", "clear", "stop"):
                with self.subTest(command=command):
                    status, _, err = self.run_client(command, "--dir", state)
                    self.assertEqual(status, 1)
                    self.assertIn("no server", err)
