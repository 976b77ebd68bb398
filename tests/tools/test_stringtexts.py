"""The texts of media/string.txt that the account, settings and group dialogs
show with a fixed meaning: each must say what the program uses it for (the
texts shown are those of the TextTC column)."""

import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
STRING_TABLE = os.path.join(HERE, "..", "..", "media", "string.txt")

# id: (where the program shows it, fragments the text must hold, fragments it must not).
USES = {
    # The sign-in screen with an empty account or password.
    1001: ("sign-in, a field empty", ["帳號", "密碼"], []),
    # The verification dialog: an empty mobile number, an empty code, a code sent again.
    1002: ("verification, no mobile number", ["手機"], []),
    1003: ("verification, no code", ["驗證碼"], ["密碼"]),
    1004: ("verification, code sent", ["驗證碼", "發送"], []),
    # The password rules of registration and password change, in their order.
    1005: ("password shorter than 8", ["密碼", "8"], []),
    1028: ("password with other characters", ["英文", "數字"], []),
    1007: ("repetition shorter than 8", ["再次", "8"], []),
    1006: ("repetition differs", ["不一致"], []),
    # The password reset: no account typed, then the reset sent to the account's e-mail.
    1008: ("reset, no account", ["帳號"], ["密碼"]),
    1025: ("reset started", ["重設密碼", "電子郵件"], []),
    1026: ("password changed", ["密碼", "變更"], []),
    # Registration: the account is an e-mail address.
    1022: ("registration, no at sign", ["電子郵件"], []),
    1011: ("registration done", ["註冊"], []),
    # The mail form.
    1009: ("mail, no receiver", ["收件人"], []),
    1047: ("mail, no content", ["內容"], []),
    1046: ("mail sent", ["送出"], []),
    1013: ("sign-out question", ["登出", "？"], []),
    # Refusals of registration that keep the verification dialog open: only a
    # mobile number or a code can be mended there.
    906: ("registration refused, dialog stays", ["手機"], ["密碼"]),
    907: ("registration refused, dialog stays", ["驗證碼"], ["密碼"]),
    908: ("registration refused, dialog stays", ["驗證碼"], ["密碼"]),
    # Titles of the background behind the account flow.
    10001: ("title, sign-in", ["登入"], []),
    10002: ("title, registration", ["註冊"], []),
    10003: ("title, password reset", ["忘記密碼"], []),
    10004: ("title, mail form", ["信"], []),
    10005: ("title, verification", ["驗證"], []),
    # The group dialogs.
    90: ("add-to-groups title", ["%s", "群組"], []),
    251: ("group name empty", ["群組名稱"], []),
    252: ("groups saved", ["群組", "儲存"], []),
    253: ("rename title", ["群組名稱"], []),
    257: ("group name characters", ["英文", "數字"], []),
    # The settings page.
    9102: ("version label", ["%s"], []),
    10009: ("social page address", ["https://"], []),
    10011: ("release notes address", ["https://", "%s"], []),
    # The shell: the program's title, the background's version prefix, the
    # fallback text of an error code, the busy indicator's question, the
    # update check and the picture saves.
    10000: ("program title", ["Morvanteska"], []),
    12: ("version prefix", ["版本"], []),
    16: ("a number", ["%d"], []),
    1029: ("busy indicator, server silent", ["伺服器", "？"], []),
    1030: ("mandatory update", ["更新"], []),
    9101: ("update download failed", ["下載", "失敗"], []),
    1207: ("picture saved", ["儲存"], ["失敗"]),
    1208: ("picture not saved", ["失敗"], []),
    # The directors' page's holdings table: the directors and supervisors together,
    # then each of the insiders' parts the holders' page reads, and the rest.
    191: ("holdings, directors and supervisors", ["董", "監"], ["經理"]),
    192: ("holdings, directors", ["董事"], ["監", "經理", "外資"]),
    193: ("holdings, supervisors", ["監察"], ["董", "經理", "投信"]),
    194: ("holdings, managers", ["經理"], ["董", "監", "自營"]),
    195: ("holdings, the others", ["其他"], []),
    # The institutional page's bands, one per investor group.
    161: ("institutional band, foreign investors", ["外資"], []),
    162: ("institutional band, investment trusts", ["投信"], []),
    163: ("institutional band, dealers", ["自營"], []),
}

# Formats whose one argument is a text: exactly one %s and no other conversion.
ONE_TEXT_ARGUMENT = {90, 9102, 10011, 11050}


def read_table():
    texts = {}
    with open(STRING_TABLE, encoding="utf-8") as table:
        for line in table:
            fields = line.rstrip("\r\n").split("\t")
            if len(fields) >= 4 and fields[0].isdigit():
                texts[int(fields[0])] = fields[3]
    return texts


class StringTextsTest(unittest.TestCase):
    def setUp(self):
        self.texts = read_table()

    def test_each_text_says_what_it_is_shown_for(self):
        for string_id, (use, wanted, unwanted) in sorted(USES.items()):
            with self.subTest(id=string_id, use=use):
                text = self.texts.get(string_id, "")
                self.assertTrue(text, "missing")
                for fragment in wanted:
                    self.assertIn(fragment, text)
                for fragment in unwanted:
                    self.assertNotIn(fragment, text)

    def test_formats_take_the_one_text_their_callers_pass(self):
        for string_id in sorted(ONE_TEXT_ARGUMENT):
            with self.subTest(id=string_id):
                conversions = re.findall(r"%[-+ #0-9.]*[a-zA-Z%]", self.texts.get(string_id, ""))
                self.assertEqual([c for c in conversions if c != "%%"], ["%s"])

    def test_the_password_length_texts_agree_with_the_rule_of_8(self):
        # No text may state another length for the password than the one checked.
        for string_id, text in self.texts.items():
            if "密碼" in text:
                with self.subTest(id=string_id):
                    lengths = re.findall(r"(\d+)\s*(?:至\s*\d+\s*)?(?:個|位)", text)
                    self.assertTrue(all(n == "8" for n in lengths), text)


if __name__ == "__main__":
    unittest.main()
