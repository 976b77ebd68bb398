"""The management service's envelope and calls, and the data centre's token calls."""

import json
import os
import urllib.parse

from standin_case import FORM, MANAGEMENT_PATH, ManagementCase, ServerCase, tool


class EnvelopeTest(ServerCase):
    """The envelope functions on their own, against values worked out by hand."""

    def test_key_material_comes_from_the_function_code(self):
        management = tool("management")
        salt, key, iv = management.key_material("ZRT_O_01")
        import hashlib
        digest = hashlib.sha256(b"ZRT_O_01").hexdigest()
        self.assertEqual((salt, key, iv), (digest[:32], digest[:16].encode(), digest[48:].encode()))

    def test_values_are_escaped_but_the_checksum_takes_them_raw(self):
        management = tool("management")
        import hashlib
        salt = management.key_material("X")[0]
        plain = management.envelope_text("X", [("a", 'q"b\\s/', "1"), ("b", "z", "0")])
        checksum = hashlib.md5(('q"b\\s/' + salt).encode()).hexdigest()
        self.assertEqual(plain, '{"a":"q\\"b\\\\s\\/","b":"z","checksum":"%s"}' % checksum)

    def test_control_and_non_utf8_bytes_travel_raw_and_are_summed_raw(self):
        management = tool("management")
        import hashlib
        salt = management.key_material("X")[0]
        # The byte FF held as Python's surrogateescape form, beside control bytes
        # outside the escape table; only a NUL travels as \u0000.
        value = b"b\xff\xc3\xa9\x01\x1f".decode("utf-8", "surrogateescape") + "\0"
        plain = management.envelope_text("X", [("a", value, "1")])
        checksum = hashlib.md5(b"b\xff\xc3\xa9\x01\x1f\x00" + salt.encode()).hexdigest()
        self.assertEqual(plain, '{"a":"b\udcff\u00e9\x01\x1f\\u0000","checksum":"%s"}' % checksum)
        self.assertEqual(management.json_bytes({"a": value}), b'{"a": "b\\uDCFF\xc3\xa9\\u0001\\u001f\\u0000"}')

    def test_round_trip_and_padding(self):
        management = tool("management")
        for size in (0, 1, 15, 16, 17, 32, 33):
            text = b"x" * size
            encoded = management.encrypt("ZRT_O_10", text)
            self.assertNotIn("=", encoded)
            self.assertEqual(management.decrypt("ZRT_O_10", encoded), text)
        with self.assertRaises(ValueError):
            management.decrypt("ZRT_O_10", "AAAA")
        with self.assertRaises(ValueError):
            management.decrypt("ZRT_O_11", management.encrypt("ZRT_O_10", b"{}"))


class ManagementCallTest(ManagementCase):
    def test_sign_in_then_member_information(self):
        reply = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88"), ("productId", "A01")])
        self.assertEqual(reply["result"], 0)
        member = self.call("ZRT_O_06", [("memberToken", reply["memberToken"])])
        self.assertEqual((member["result"], member["account"]), (0, "demo01"))
        self.assertEqual(self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "x")])["result"], 902)

    def test_each_refusal_carries_the_code_whose_text_says_what_went_wrong(self):
        # The program shows a refusal as the text of the string id equal to
        # its code, so that text must name the fault.
        texts = {}
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "media", "string.txt")
        with open(path, encoding="utf-8") as table:
            for line in table:
                fields = line.rstrip("\n").split("\t")
                if len(fields) >= 4 and fields[0].isdigit():
                    texts[int(fields[0])] = fields[3]
        token = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88")])["memberToken"]
        self.call("ZRT_O_05", [("mobile", "0912345678"), ("type", "1")])
        cases = [
            ("sign-in, unknown account", "ZRT_O_01", [("account", "nobody@example.test"), ("pwd", "secret88")],
             "帳號不存在"),
            ("sign-in, wrong password", "ZRT_O_01", [("account", "demo01"), ("pwd", "secret8")], "密碼錯誤"),
            ("account check, taken", "ZRT_O_03", [("account", "demo01@example.test")], "已被註冊"),
            ("registration, taken", "ZRT_O_04", [("account", "demo01"), ("mobile", "0912345678"),
                                                  ("pwd1", "abcd1234"), ("pwd2", "abcd1234"), ("code", "x")], "已被註冊"),
            ("registration, wrong code", "ZRT_O_04", [("account", "new@example.test"), ("mobile", "0912345678"),
                                                       ("pwd1", "abcd1234"), ("pwd2", "abcd1234"), ("code", "x")],
             "驗證碼"),
            ("text message, not a mobile number", "ZRT_O_05", [("mobile", "12345"), ("type", "1")], "手機"),
            ("registration, not a mobile number", "ZRT_O_04", [("account", "new@example.test"), ("mobile", "0912"),
                                                               ("pwd1", "abcd1234"), ("pwd2", "abcd1234"),
                                                               ("code", "x")], "手機"),
            ("password reset, unknown account", "ZRT_O_09", [("account", "nobody@example.test")], "帳號不存在"),
            ("password change, unknown token", "ZRT_O_08", [("memberToken", "stale"), ("pwd1", "abcd1234"),
                                                            ("pwd2", "abcd1234")], "重新登入"),
            ("groups, not JSON", "ZRT_O_27", [("memberToken", token), ("jsonData", "[")], "資料格式錯誤"),
            ("unknown function code", "ZRT_O_99", [], "資料格式錯誤"),
        ]
        for name, txid, params, fragment in cases:
            with self.subTest(name):
                result = self.call(txid, params)["result"]
                self.assertNotEqual(result, 0)
                self.assertIn(fragment, texts.get(result, ""), "code %d" % result)
        # A refused verification code keeps the program's verification
        # dialog open, which it does for 906 to 908 only.
        wrong_code = self.call("ZRT_O_04", [("account", "new@example.test"), ("mobile", "0912345678"),
                                            ("pwd1", "abcd1234"), ("pwd2", "abcd1234"), ("code", "x")])
        self.assertIn(wrong_code["result"], (906, 907, 908))

    def test_an_account_is_found_by_its_e_mail_address_too(self):
        for account in ("demo01", "demo01@example.test"):
            with self.subTest(account):
                reply = self.call("ZRT_O_01", [("account", account), ("pwd", "secret88")])
                self.assertEqual((reply["result"], reply["account"]), (0, "demo01"))
                self.assertEqual(self.call("ZRT_O_09", [("account", account)])["result"], 0)

    def test_raw_control_and_non_utf8_bytes_are_decoded_and_summed_as_sent(self):
        # The envelope as the client builds it: only the escape table escaped.
        management = tool("management")
        import hashlib
        salt = management.key_material("ZRT_O_10")[0]
        raw = b"a\x01b\x1f\xff\xe4\xb8 \xe6\x84\x8f q\"/"
        escaped = raw.replace(b"\\", b"\\\\").replace(b'"', b'\\"').replace(b"/", b"\\/")
        plain = b'{"productId":"' + escaped + b'","checksum":"' + \
            hashlib.md5(raw + salt.encode()).hexdigest().encode() + b'"}'
        body = urllib.parse.urlencode({"txid": "ZRT_O_10", "data": management.encrypt("ZRT_O_10", plain)}).encode()
        status, _, _ = self.fetch("POST", MANAGEMENT_PATH, body, FORM)
        self.assertEqual(status, 200)
        call = self.control("log", {})["calls"][-1]
        self.assertTrue(call["checksum_ok"], call)
        self.assertEqual(call["params"][0][1].encode("utf-8", "surrogateescape"), raw)

    def test_a_wrong_checksum_is_refused(self):
        management = tool("management")
        plain = '{"account":"demo01","checksum":"00000000000000000000000000000000"}'
        body = urllib.parse.urlencode({"txid": "ZRT_O_03", "data": management.encrypt("ZRT_O_03", plain.encode())})
        status, _, reply = self.fetch("POST", MANAGEMENT_PATH, body.encode(), FORM)
        decoded = json.loads(management.decrypt("ZRT_O_03", json.loads(reply)["response_data"]))
        self.assertEqual(decoded["result"], management.RESULT_BAD_CHECKSUM)
        self.assertFalse(self.control("log", {})["calls"][-1]["checksum_ok"])

    def test_groups_are_kept_per_member(self):
        token = self.call("ZRT_O_01", [("account", "demo01"), ("pwd", "secret88")])["memberToken"]
        groups = [{"id": "g1", "name": "A", "sort": "0", "stockList": []}]
        saved = self.call("ZRT_O_27", [("memberToken", token), ("jsonData", json.dumps(groups))])
        self.assertEqual(saved["result"], 0)
        read = self.call("ZRT_O_25", [("memberToken", token), ("isGzip", "")])
        self.assertEqual(read["groupList"], groups)
        defaults = self.call("ZRT_O_25", [("memberToken", token), ("memberId", "20210616172222798329")])
        self.assertEqual(defaults["groupList"][0]["id"], "D1")

    def test_bearer_token(self):
        status, _, reply = self.fetch("POST", "/kez2-api/auth",
                                      b"appId=41586617925846271&appSecret=0a1e5c7b84f6093e1d5b6a0c8e4f7a12", FORM)
        self.assertEqual(status, 200)
        token = json.loads(reply)["token"]
        status, _, reply = self.fetch("GET", "/kez2-api/api/isTradingDay", None,
                                      {"Authorization": "Bearer " + token})
        self.assertEqual((status, json.loads(reply)), (200, {"isTradingDay": "1"}))
        self.control("revoke", {})
        status, _, _ = self.fetch("GET", "/kez2-api/api/isTradingDay", None, {"Authorization": "Bearer " + token})
        self.assertEqual(status, 401)
        status, _, _ = self.fetch("POST", "/kez2-api/auth", b"appId=1&appSecret=2", FORM)
        self.assertEqual(status, 401)
