"""Scripted replies as a client sees them: content, pacing, framing and faults."""

import base64
import http.client
import socket
import ssl
import threading
import time

from standin_case import (CLIENT_TIMEOUT, CUT_ERRORS, SHORT_TIMEOUT, TCP_CLOSE,
                          TCP_CLOSE_WAIT, ServerCase, read_to_end)


class ScriptedContentTest(ServerCase):
    def test_status_reason_headers_and_body(self):
        self.standin.script("/s", reply={
            "status": 418, "reason": "Short And Stout",
            "headers": [["Content-Type", "text/plain; charset=utf-8"],
                        ["Set-Cookie", "a=1"], ["Set-Cookie", "b=2"]],
            "body": "漲停 ok"})
        connection = self.connect()
        connection.request("GET", "/s")
        reply = connection.getresponse()
        self.assertEqual((reply.status, reply.reason), (418, "Short And Stout"))
        self.assertEqual(reply.headers["Content-Type"], "text/plain; charset=utf-8")
        self.assertEqual(reply.headers.get_all("Set-Cookie"), ["a=1", "b=2"])
        self.assertEqual(reply.read(), "漲停 ok".encode("utf-8"))
        self.assertEqual(reply.headers["Content-Length"], str(len("漲停 ok".encode("utf-8"))))
        connection.close()

    def test_body_forms(self):
        blob = bytes(range(256))
        cases = [
            ({"json": {"data": [1, "二"]}}, b'{"data":[1,"\xe4\xba\x8c"]}', "application/json"),
            ({"body_base64": base64.b64encode(blob).decode()}, blob, None),
            ({}, b"", None),
        ]
        for fields, body, content_type in cases:
            with self.subTest(fields=list(fields)):
                self.standin.script("/b", reply=fields)
                status, headers, data = self.fetch("GET", "/b")
                self.assertEqual((status, data), (200, body))
                self.assertEqual(headers.get("Content-Type"), content_type)

    def test_scripted_headers_replace_the_defaults(self):
        self.standin.script("/h", reply={"headers": {"Server": "other", "Date": "then"}})
        _, headers, _ = self.fetch("GET", "/h")
        self.assertEqual(headers.get_all("Server"), ["other"])
        self.assertEqual(headers.get_all("Date"), ["then"])

    def test_head_gets_the_headers_only(self):
        self.standin.script("/head", reply={"body": "twelve bytes"})
        connection = self.connect()
        connection.request("HEAD", "/head")
        reply = connection.getresponse()
        self.assertEqual(reply.headers["Content-Length"], "12")
        self.assertEqual(reply.read(), b"")
        # The connection is still in step: the next request is answered normally.
        connection.request("GET", "/head")
        self.assertEqual(connection.getresponse().read(), b"twelve bytes")
        connection.close()

    def test_scripted_replies_keep_the_connection(self):
        self.standin.script("/k", reply={"status": 500, "body": "x"})
        connection = self.connect()
        for _ in range(3):
            connection.request("GET", "/k")
            self.assertEqual(connection.getresponse().read(), b"x")
        connection.close()
        self.assertEqual(len({r["connection"] for r in self.standin.requests()}), 1)


class PacingTest(ServerCase):
    def test_delay_holds_the_reply(self):
        self.standin.script("/slow", reply={"delay": 0.3, "body": "late"})
        started = time.monotonic()
        status, _, body = self.fetch("GET", "/slow")
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertEqual((status, body), (200, b"late"))

    def test_a_held_reply_goes_out_once_let_go(self):
        # Let go by its name, or by clearing the scripts; a name let go lets
        # later replies through at once.
        for let_go in (lambda: self.standin.release("h"), lambda: self.standin.clear(requests=False)):
            with self.subTest(let_go=let_go):
                self.standin.script("/held", reply={"hold": "h", "body": "late"})
                got = []
                fetcher = threading.Thread(target=lambda: got.append(self.fetch("GET", "/held")))
                fetcher.start()
                try:
                    self.assertEqual(len(self.standin.requests(path="/held", wait=CLIENT_TIMEOUT,
                                                               minimum=1)), 1)
                    # However long the server is left, the reply waits.
                    fetcher.join(3 * SHORT_TIMEOUT)
                    self.assertTrue(fetcher.is_alive())
                    self.assertIsNone(self.standin.requests(path="/held")[0]["status"])
                finally:
                    let_go()
                    fetcher.join(CLIENT_TIMEOUT)
                self.assertFalse(fetcher.is_alive())
                self.assertEqual([(status, body) for status, _, body in got], [(200, b"late")])
                self.standin.clear()
        self.standin.script("/held", reply={"hold": "other", "body": "now"})
        self.standin.release("other")
        status, _, body = self.fetch("GET", "/held")
        self.assertEqual((status, body), (200, b"now"))
        self.assert_alive()

    def test_a_client_with_a_shorter_timeout_gives_up(self):
        self.standin.script("/slower", reply={"delay": 3 * SHORT_TIMEOUT, "body": "late"})
        self.wait_for_no_reply("GET", "/slower")
        self.assert_alive()

    def test_no_answer_is_recorded_and_never_answered(self):
        self.standin.script("/silent", reply={"action": "no_answer"})
        self.wait_for_no_reply("POST", "/silent", body="x")
        [record] = self.standin.requests(path="/silent")
        self.assertEqual(record["body"], "x")
        self.assertIsNone(record["status"])
        self.assert_alive()

    def test_chunk_delay_spaces_the_chunks(self):
        self.standin.script("/drip", reply={"body": "abcd", "chunked": True, "chunk_size": 1,
                                            "chunk_delay": 0.05})
        started = time.monotonic()
        status, _, body = self.fetch("GET", "/drip")
        self.assertEqual((status, body), (200, b"abcd"))
        self.assertGreaterEqual(time.monotonic() - started, 0.15)


class FramingTest(ServerCase):
    def raw_exchange(self, target, strict_eof=True):
        """Sends a GET and reads to the end; strict_eof: a close without TLS close_notify
        raises instead of reading as an end of data."""
        sock = socket.create_connection(("127.0.0.1", self.standin.port), timeout=CLIENT_TIMEOUT)
        context = self.standin.ssl_context()
        if strict_eof:
            context.options &= ~ssl.OP_IGNORE_UNEXPECTED_EOF
        sock = context.wrap_socket(sock, server_hostname="127.0.0.1",
                                   suppress_ragged_eofs=not strict_eof)
        with sock:
            sock.sendall(b"GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                         % target.encode())
            return read_to_end(sock)

    def test_chunked_reply_on_the_wire(self):
        self.standin.script("/c", reply={"body": "abcdefgh", "chunked": True, "chunk_size": 3})
        data = self.raw_exchange("/c")
        head, _, body = data.partition(b"\r\n\r\n")
        self.assertIn(b"\r\nTransfer-Encoding: chunked", head)
        self.assertNotIn(b"Content-Length", head)
        self.assertEqual(body, b"3\r\nabc\r\n3\r\ndef\r\n2\r\ngh\r\n0\r\n\r\n")
        # And http.client puts it back together.
        status, _, decoded = self.fetch("GET", "/c")
        self.assertEqual((status, decoded), (200, b"abcdefgh"))

    def test_chunk_sizes_are_hexadecimal_at_every_size(self):
        def unchunk(wire):
            """The body of a chunked stream, read strictly: each size line in hex, each
            chunk followed by CR LF, the last chunk and an empty trailer at the end."""
            body, pos = b"", 0
            while True:
                end = wire.index(b"\r\n", pos)
                size = int(wire[pos:end], 16)
                pos = end + 2
                if size == 0:
                    self.assertEqual(wire[pos:], b"\r\n")
                    return body
                body += wire[pos:pos + size]
                self.assertEqual(wire[pos + size:pos + size + 2], b"\r\n", "chunk of %d" % size)
                pos += size + 2

        # (body length, chunk size; 0: the whole body in one chunk): sizes written with
        # one hex digit and with several, where a decimal size would read otherwise.
        for length, size in ((9, 9), (10, 10), (15, 15), (16, 16), (40, 17), (255, 255),
                             (300, 256), (5000, 4096), (30, 0)):
            with self.subTest(length=length, chunk_size=size):
                body = bytes(97 + i * 7 % 26 for i in range(length))
                reply = {"body": body.decode(), "chunked": True}
                if size:
                    reply["chunk_size"] = size
                self.standin.script("/h", reply=reply)
                head, _, wire = self.raw_exchange("/h").partition(b"\r\n\r\n")
                self.assertIn(b"\r\nTransfer-Encoding: chunked", head)
                self.assertEqual(unchunk(wire), body)
                status, _, decoded = self.fetch("GET", "/h")
                self.assertEqual((status, decoded), (200, body))

    def test_body_until_close_ends_with_a_clean_tls_close(self):
        self.standin.script("/eof", reply={"body": "to the end", "no_content_length": True})
        head, _, body = self.raw_exchange("/eof").partition(b"\r\n\r\n")
        self.assertNotIn(b"Content-Length", head)
        self.assertNotIn(b"Transfer-Encoding", head)
        self.assertEqual(body, b"to the end")

    def test_keep_alive_false_closes_after_the_reply(self):
        self.standin.script("/once", reply={"body": "bye", "keep_alive": False})
        sock = self.raw()
        with sock:
            sock.sendall(b"GET /once HTTP/1.1\r\nHost: x\r\n\r\n")
            data = self.read_until_close(sock)
        self.assertIn(b"\r\nConnection: close\r\n", data)
        self.assertTrue(data.endswith(b"\r\n\r\nbye"))

    def test_cut_after_sends_that_much_then_drops_without_close_notify(self):
        self.standin.script("/cut", reply={"body": "0123456789" * 10, "cut_after": 15})
        with self.assertRaisesRegex(ssl.SSLError, "(?i)unexpected eof|EOF occurred"):
            self.raw_exchange("/cut")
        connection = self.connect()
        connection.request("GET", "/cut")
        reply = connection.getresponse()
        self.assertEqual(reply.headers["Content-Length"], "100")
        with self.assertRaises(http.client.IncompleteRead) as caught:
            reply.read()
        self.assertEqual(caught.exception.partial, b"012345678901234")
        connection.close()

    def test_faults_reach_the_client_as_errors(self):
        cases = [
            {"body": "x" * 50, "cut_after": 5, "cut_with": "reset"},
            {"body": "x" * 50, "cut_after": 0},
            {"body": "x" * 50, "chunked": True, "chunk_size": 10, "cut_after": 20},
            {"action": "close"},
            {"action": "reset"},
        ]
        for fields in cases:
            with self.subTest(fields=fields):
                self.standin.script("/fault", reply=fields)
                with self.assertRaises(CUT_ERRORS):
                    self.fetch("GET", "/fault")
                self.assert_alive()

    def test_cuts_end_with_a_reset_or_a_plain_close(self):
        """Python's TLS layer reads a reset as an end of data, so the TCP state tells."""
        body = "x" * 50
        cases = [
            ({"action": "reset"}, TCP_CLOSE),
            ({"body": body, "cut_after": 5, "cut_with": "reset"}, TCP_CLOSE),
            ({"action": "close"}, TCP_CLOSE_WAIT),
            ({"body": body, "cut_after": 5}, TCP_CLOSE_WAIT),
            ({"body": body, "cut_after": 5, "cut_with": "close"}, TCP_CLOSE_WAIT),
        ]
        for fields, state in cases:
            with self.subTest(fields=fields):
                self.standin.script("/end", reply=fields)
                with self.raw() as sock:
                    sock.sendall(b"GET /end HTTP/1.1\r\nHost: x\r\n\r\n")
                    data = self.read_until_close(sock)
                    self.assertEqual(self.tcp_state(sock), state)
                if "cut_after" in fields:
                    self.assertTrue(data.endswith(b"\r\n\r\nxxxxx"), data)
                else:
                    self.assertEqual(data, b"")
