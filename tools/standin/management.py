"""The management service and the data centre's token and trading-day calls.

    POST /VorlexApi/dataTrans.do      form fields "txid" (the function code) and "data"
                                      (the encrypted envelope); answers
                                      {"response_data": "<encrypted reply>"}
    POST /kez2-api/auth               form fields appId, appSecret; answers {"token": T}
                                      (401 for other credentials)
    GET  /kez2-api/api/isTradingDay   "Authorization: Bearer T" with an issued token;
                                      answers {"isTradingDay": "1"} (401 without one)

The envelope, computed with this module's own
cryptography (hashlib, python3-cryptography): the SHA-256 hex digest of the function
code gives the checksum salt (first 32 characters), the AES-128 key (first 16) and the
CBC chain block (last 16); the plaintext is {"k":"v",...,"checksum":"<md5 hex>"} with
the values JSON-escaped (backslash, quote, '/', BS, FF, LF, CR, TAB) and the checksum
the MD5 of the raw values followed by the salt; PKCS#7 padding; URL-safe Base64
without '='. Replies use the same key material.

Accounts, members, SMS codes and watch-list groups live in memory. The control API
(never recorded):

    POST /_standin/management/envelope  {"txid": T, "params": [[k, v, flag], ...]}
                                         -> {"plain": P, "data": D}: what the client
                                         must send for those triples
    POST /_standin/management/decode    {"txid": T, "response_data": R} -> {"plain": P}
    GET  /_standin/management/log       {"calls": [{"txid", "params": [[k, v]...],
                                         "plain", "checksum_ok", "result"}]}
    GET  /_standin/management/state     accounts, sms codes, groups, tokens, settings
    POST /_standin/management/state     merges: {"accounts": {acct: {...}}, "groups":
                                         {memberId: [...]}, "versions": {...},
                                         "tradingDay": "1", "appId": ..., "appSecret": ...}
    POST /_standin/management/queue     one special answer for the next call of a code:
                                         {"txid": T, "reply": {...}} (encrypted as usual),
                                         {"txid": T, "plain": "text"} (encrypted as is),
                                         {"txid": T, "response_data": "text"},
                                         {"txid": T, "body": "text"} (the whole body),
                                         {"txid": T, "reply": {...}, "wrong_key": true}
    POST /_standin/management/revoke    forgets every issued token (the next bearer
                                         call answers 401)
    POST /_standin/management/reset     back to the start state
"""

import base64
import copy
import hashlib
import json
import re
import secrets
import threading
import urllib.parse

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from httpwire import Reply
import chartwall
import watchlists

MANAGEMENT_PATH = "/VorlexApi/dataTrans.do"
AUTH_PATH = "/kez2-api/auth"
TRADING_DAY_PATH = "/kez2-api/api/isTradingDay"
CONTROL_PREFIX = "/_standin/management/"

DEFAULT_GROUPS_MEMBER = "20210616172222798329"
APP_ID = "41586617925846271"
APP_SECRET = "0a1e5c7b84f6093e1d5b6a0c8e4f7a12"

# Results of the service besides 0. The program shows a refusal as the text
# of the string id equal to its code (media/string.txt), so each code is the
# one whose text says what went wrong.
RESULT_NO_ACCOUNT = 901          # 帳號不存在
RESULT_BAD_LOGIN = 902           # 密碼錯誤
RESULT_ACCOUNT_TAKEN = 903       # 此帳號已被註冊
RESULT_BAD_MOBILE = 906          # 手機號碼格式不正確 (the verification dialog stays open)
RESULT_BAD_CODE = 907            # 簡訊驗證碼錯誤 (the verification dialog stays open)
RESULT_BAD_REQUEST = 915         # 資料格式錯誤: an envelope or fields no client sends
RESULT_SIGNED_OUT = 943          # 登入憑證已失效: a member token the service does not know
RESULT_BAD_CHECKSUM = RESULT_BAD_REQUEST
RESULT_PASSWORDS_DIFFER = RESULT_BAD_REQUEST
RESULT_BAD_GROUPS = RESULT_BAD_REQUEST
RESULT_UNKNOWN_CALL = RESULT_BAD_REQUEST
RESULT_UNKNOWN_MEMBER = RESULT_SIGNED_OUT
SIGNED_OUT_MESSAGE = "登入憑證已失效，請重新登入"

_ESCAPES = {"\\": "\\\\", '"': '\\"', "/": "\\/", "\b": "\\b", "\f": "\\f",
            "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def key_material(txid):
    """(salt, key bytes, chain block bytes) of a function code."""
    digest = hashlib.sha256(txid.encode("utf-8")).hexdigest()
    return digest[:32], digest[:16].encode("ascii"), digest[48:64].encode("ascii")


def json_escape(text):
    """As the client escapes an envelope's value: the eight characters of the table
    get their backslash pair and every other byte travels as it is (a byte that is
    not UTF-8 is held here as U+DC80..U+DCFF, Python's surrogateescape); only a NUL,
    which would end the client's cipher text, travels as \\u0000."""
    return "".join(_ESCAPES.get(c, "\\u0000" if c == "\0" else c) for c in text)


def checksum_bytes(text):
    """The bytes the client sums: the \\uDC80..\\uDCFF groups of bytes that are not
    UTF-8 stand for those bytes again."""
    return text.encode("utf-8", "surrogateescape")


def envelope_text(txid, params):
    """The plaintext the client encrypts for [[key, value, flag], ...]."""
    salt, _, _ = key_material(txid)
    pieces = []
    source = ""
    for key, value, flag in params:
        pieces.append('"%s":"%s",' % (key, json_escape(value)))
        if flag == "1":
            source += value
    checksum = hashlib.md5(checksum_bytes(source + salt)).hexdigest()
    return "{" + "".join(pieces) + '"checksum":"%s"}' % checksum


def encrypt(txid, plain_bytes):
    _, key, iv = key_material(txid)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain_bytes) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    cipher = encryptor.update(padded) + encryptor.finalize()
    return base64.urlsafe_b64encode(cipher).decode("ascii").rstrip("=")


def decrypt(txid, text):
    """The plaintext bytes; raises ValueError when the text is not a sound envelope."""
    _, key, iv = key_material(txid)
    text = text.replace("\r", "").replace("\n", "")
    try:
        cipher = base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))
    except (ValueError, TypeError) as error:
        raise ValueError("not Base64: %s" % error) from None
    if not cipher or len(cipher) % 16:
        raise ValueError("length %d is not a positive multiple of 16" % len(cipher))
    decryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    padded = decryptor.update(cipher) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


def open_envelope(request):
    """Reads a POSTed call: (txid, call, params, sent), or a Reply refusing a
    request that is not one. call is the record the log keeps (txid, params,
    plain, checksum_ok False, result None, and error when the envelope does
    not decode); params the (key, text) pairs without the checksum, None when
    the envelope does not decode; sent the checksum values it carried."""
    if request.method != "POST":
        return Reply(405, "only POST\n", [("Allow", "POST"), ("Content-Type", "text/plain")])
    form = urllib.parse.parse_qs(request.body.decode("latin-1"), keep_blank_values=True)
    txid = form.get("txid", [""])[0]
    data = form.get("data", [""])[0]
    if not txid:
        return Reply(400, "no txid\n", [("Content-Type", "text/plain")])
    call = {"txid": txid, "params": [], "plain": None, "checksum_ok": False, "result": None}
    try:
        # Control bytes and bytes that are not UTF-8 travel raw in the values
        # (only the escape table's characters are escaped); an older client's
        # \u00XX and \uDCxx groups still read as the same bytes.
        plain = decrypt(txid, data).decode("utf-8", "surrogateescape")
        call["plain"] = plain
        members = json.loads(plain, object_pairs_hook=list, strict=False)
        if not isinstance(members, list):
            raise ValueError("the envelope is not an object")
    except (ValueError, UnicodeDecodeError) as error:
        call["error"] = str(error)
        return txid, call, None, []
    params = [(k, v if isinstance(v, str) else json.dumps(v)) for k, v in members if k != "checksum"]
    sent = [v for k, v in members if k == "checksum"]
    call["params"] = [list(p) for p in params]
    return txid, call, params, sent


def take_special(lock, queue, txid):
    """The next special answer queued for a function code, or None."""
    with lock:
        special = queue.get(txid, [])
        return special.pop(0) if special else None


def json_bytes(data):
    """JSON as UTF-8; a text holding bytes that were not UTF-8 gives them back as
    their \\uDCxx groups, as the client wrote them."""
    return re.sub("[\udc80-\udcff]", lambda m: "\\u%04X" % ord(m.group()),
                  json.dumps(data, ensure_ascii=False)).encode("utf-8")


def _json(data, status=200):
    return Reply(status, json_bytes(data),
                 [("Content-Type", "application/json"), ("Cache-Control", "no-store")])


def _mobile_number(text):
    """A Taiwanese mobile number: 09 and eight more digits."""
    return re.fullmatch("09[0-9]{8}", text) is not None


def _start_state():
    state = {
        "accounts": {
            "demo01": {"pwd": "secret88", "memberId": "M0000000001", "mobile": "0912000001",
                       "nickname": "Demo", "email": "demo01@example.test", "broker": "9A00",
                       "broker_account": "0012345", "push_status": 1},
        },
        "sms": {},
        "groups": {
            DEFAULT_GROUPS_MEMBER: [
                {"id": "D1", "name": "Default", "sort": "0",
                 "stockList": [{"stock_no": "6A02", "sort": "1"}, {"stock_no": "6A01", "sort": "0"}]},
            ],
        },
        "versions": {"currentVersion": "2.0.3", "updateVersion": "2.0.3"},
        "tradingDay": "1",
        "appId": APP_ID,
        "appSecret": APP_SECRET,
    }
    watchlists.add_member(state)
    chartwall.add_member(state)
    return state


class ManagementService:
    def __init__(self):
        self.lock = threading.Lock()
        # Groups members start with besides the built-in ones: memberId -> groups.
        self.start_groups = {}
        self.reset()

    def add_start_groups(self, member_id, groups):
        """Gives a member these watch-list groups now and after every reset."""
        with self.lock:
            self.start_groups[member_id] = copy.deepcopy(groups)
            self.state["groups"][member_id] = copy.deepcopy(groups)

    def reset(self):
        with getattr(self, "lock", threading.Lock()):
            self.state = _start_state()
            for member_id, groups in self.start_groups.items():
                self.state["groups"][member_id] = copy.deepcopy(groups)
            self.member_tokens = {}    # member token -> account
            self.bearer_tokens = set()
            self.queue = {}            # txid -> [special answers]
            self.calls = []

    # ---- the management call ----

    def handle(self, request, connection):
        opened = open_envelope(request)
        if isinstance(opened, Reply):
            return opened
        txid, call, params, sent = opened
        special = take_special(self.lock, self.queue, txid)
        if params is not None:
            # Every triple of the client's calls takes part in the checksum.
            salt, _, _ = key_material(txid)
            expected = hashlib.md5(checksum_bytes("".join(v for _, v in params) + salt)).hexdigest()
            call["checksum_ok"] = bool(sent) and sent[-1] == expected
        if special is not None:
            with self.lock:
                self.calls.append(call)
            return self._special_answer(txid, special)
        if params is None:
            reply = {"result": RESULT_BAD_CHECKSUM, "message": "the envelope does not decode"}
        elif not call["checksum_ok"]:
            reply = {"result": RESULT_BAD_CHECKSUM, "message": "checksum mismatch"}
        else:
            with self.lock:
                reply = self._answer(txid, dict(params))
        call["result"] = reply.get("result")
        with self.lock:
            self.calls.append(call)
        return self._encrypted(txid, json.dumps(reply, ensure_ascii=False).encode("utf-8"))

    def _encrypted(self, txid, plain_bytes):
        return _json({"response_data": encrypt(txid, plain_bytes)})

    def _special_answer(self, txid, special):
        if "body" in special:
            return Reply(200, special["body"].encode("utf-8"), [("Content-Type", "application/json")])
        if "response_data" in special:
            return _json({"response_data": special["response_data"]})
        if "plain" in special:
            return self._encrypted(txid, special["plain"].encode("utf-8"))
        plain = json.dumps(special.get("reply", {}), ensure_ascii=False).encode("utf-8")
        key_txid = txid + "-wrong" if special.get("wrong_key") else txid
        return self._encrypted(key_txid, plain)

    def _account(self, name):
        """(account, record) for an account name or the e-mail address on
        record (an account is an e-mail address); (None, None) for neither."""
        accounts = self.state["accounts"]
        if name in accounts:
            return name, accounts[name]
        for account, record in accounts.items():
            if name and record.get("email") == name:
                return account, record
        return None, None

    def _member(self, params):
        account = self.member_tokens.get(params.get("memberToken", ""))
        return account, self.state["accounts"].get(account) if account else None

    def _member_fields(self, account, record):
        return {"memberId": record["memberId"], "broker_account": record.get("broker_account", ""),
                "broker": record.get("broker", ""), "account": account,
                "nickname": record.get("nickname", ""), "email": record.get("email", ""),
                "push_status": record.get("push_status", 0)}

    def _answer(self, txid, p):
        ok = {"result": 0, "message": "OK"}
        accounts = self.state["accounts"]
        if txid == "ZRT_O_01":
            account, record = self._account(p.get("account", ""))
            if not record:
                return {"result": RESULT_NO_ACCOUNT, "message": "no such account"}
            if record["pwd"] != p.get("pwd"):
                return {"result": RESULT_BAD_LOGIN, "message": "wrong password"}
            token = secrets.token_hex(16)
            self.member_tokens[token] = account
            return dict(ok, memberToken=token, **self._member_fields(account, record))
        if txid == "ZRT_O_06":
            account, record = self._member(p)
            if not record:
                return {"result": RESULT_UNKNOWN_MEMBER, "message": SIGNED_OUT_MESSAGE}
            return dict(ok, memberToken=p["memberToken"], **self._member_fields(account, record))
        if txid == "ZRT_O_03":
            if self._account(p.get("account", ""))[1]:
                return {"result": RESULT_ACCOUNT_TAKEN, "message": "account taken"}
            return ok
        if txid == "ZRT_O_05":
            if not _mobile_number(p.get("mobile", "")):
                return {"result": RESULT_BAD_MOBILE, "message": "not a mobile number"}
            code = "%06d" % secrets.randbelow(1000000)
            self.state["sms"][p.get("mobile", "")] = code
            return ok
        if txid == "ZRT_O_04":
            account = p.get("account", "")
            if self._account(account)[1]:
                return {"result": RESULT_ACCOUNT_TAKEN, "message": "account taken"}
            if not _mobile_number(p.get("mobile", "")):
                return {"result": RESULT_BAD_MOBILE, "message": "not a mobile number"}
            if self.state["sms"].get(p.get("mobile", "")) != p.get("code"):
                return {"result": RESULT_BAD_CODE, "message": "wrong verification code"}
            if p.get("pwd1") != p.get("pwd2"):
                return {"result": RESULT_PASSWORDS_DIFFER, "message": "passwords differ"}
            accounts[account] = {"pwd": p["pwd1"], "memberId": "M%010d" % (len(accounts) + 1),
                                 "mobile": p.get("mobile", ""), "nickname": p.get("name", ""),
                                 "email": account, "broker": "", "broker_account": "", "push_status": 0}
            return ok
        if txid == "ZRT_O_08":
            account, record = self._member(p)
            if not record:
                return {"result": RESULT_UNKNOWN_MEMBER, "message": SIGNED_OUT_MESSAGE}
            if p.get("pwd1") != p.get("pwd2"):
                return {"result": RESULT_PASSWORDS_DIFFER, "message": "passwords differ"}
            record["pwd"] = p["pwd1"]
            return ok
        if txid == "ZRT_O_09":
            if not self._account(p.get("account", ""))[1]:
                return {"result": RESULT_NO_ACCOUNT, "message": "no such account"}
            return ok
        if txid == "ZRT_O_10":
            return dict(ok, **self.state["versions"])
        if txid in ("ZRT_O_22", "ZRT_O_28"):
            return ok
        if txid == "ZRT_O_25":
            member_id = p.get("memberId", "")
            if not member_id:
                _, record = self._member(p)
                if not record:
                    return {"result": RESULT_UNKNOWN_MEMBER, "message": SIGNED_OUT_MESSAGE}
                member_id = record["memberId"]
            return dict(ok, groupList=copy.deepcopy(self.state["groups"].get(member_id, [])))
        if txid == "ZRT_O_27":
            _, record = self._member(p)
            if not record:
                return {"result": RESULT_UNKNOWN_MEMBER, "message": SIGNED_OUT_MESSAGE}
            try:
                groups = json.loads(p.get("jsonData", ""))
            except ValueError:
                return {"result": RESULT_BAD_GROUPS, "message": "jsonData is not JSON"}
            if not isinstance(groups, list):
                return {"result": RESULT_BAD_GROUPS, "message": "jsonData is not an array"}
            self.state["groups"][record["memberId"]] = groups
            return ok
        return {"result": RESULT_UNKNOWN_CALL, "message": "unknown function code"}

    # ---- data centre ----

    def auth(self, request, connection):
        if request.method != "POST":
            return Reply(405, "only POST\n", [("Allow", "POST"), ("Content-Type", "text/plain")])
        form = urllib.parse.parse_qs(request.body.decode("latin-1"), keep_blank_values=True)
        with self.lock:
            good = (form.get("appId", [""])[0] == self.state["appId"]
                    and form.get("appSecret", [""])[0] == self.state["appSecret"])
            if not good:
                return _json({"error": "unknown application"}, 401)
            token = secrets.token_hex(20)
            self.bearer_tokens.add(token)
        return _json({"token": token})

    def trading_day(self, request, connection):
        header = request.header("Authorization", "") or ""
        token = header[len("Bearer "):] if header.startswith("Bearer ") else ""
        with self.lock:
            if token not in self.bearer_tokens:
                return _json({"error": "token not accepted"}, 401)
            return _json({"isTradingDay": self.state["tradingDay"]})

    # ---- control ----

    def control(self, request, connection):
        name = request.path[len(CONTROL_PREFIX):]
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body.strip() else {}
        except (UnicodeDecodeError, ValueError) as error:
            return _json({"error": "body is not JSON: %s" % error}, 400)
        if name == "envelope":
            params = [(str(k), str(v), str(f)) for k, v, f in body.get("params", [])]
            plain = envelope_text(body.get("txid", ""), params)
            return _json({"plain": plain, "data": encrypt(body.get("txid", ""), checksum_bytes(plain))})
        if name == "decode":
            try:
                plain = decrypt(body.get("txid", ""), body.get("response_data", ""))
            except ValueError as error:
                return _json({"error": str(error)}, 400)
            return _json({"plain": plain.decode("utf-8", "replace")})
        with self.lock:
            if name == "log":
                return _json({"calls": list(self.calls)})
            if name == "state" and request.method == "GET":
                return _json(dict(self.state, memberTokens=self.member_tokens,
                                  bearerTokens=sorted(self.bearer_tokens)))
            if name == "state":
                for key, value in body.items():
                    if isinstance(value, dict) and isinstance(self.state.get(key), dict):
                        self.state[key].update(value)
                    else:
                        self.state[key] = value
                return _json({"ok": True})
            if name == "queue":
                self.queue.setdefault(body.get("txid", ""), []).append(body)
                return _json({"ok": True})
            if name == "revoke":
                self.bearer_tokens.clear()
                return _json({"ok": True})
        if name == "reset":
            self.reset()
            return _json({"ok": True})
        return _json({"error": "no such control call: %s" % name}, 404)


def register(table, state):
    service = ManagementService()
    # Other data-centre services accept the bearer tokens handed out here
    # (under service.lock, in service.bearer_tokens).
    state.management = service
    table.add(MANAGEMENT_PATH, service.handle)
    table.add(AUTH_PATH, service.auth)
    table.add(TRADING_DAY_PATH, service.trading_day)
    table.add(CONTROL_PREFIX, service.control)
