#!/usr/bin/python3
"""Writes the seeds of fuzz_managementreply into tests/fuzz/corpus/.

    /usr/bin/python3 tests/fuzz/make_management_seeds.py

Mode 0 seeds are whole reply bodies (sealed here with python3-cryptography, the way the
service seals them); mode 1 seeds are plaintexts the target seals itself.
"""

import base64
import hashlib
import json

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from seedfiles import write_seeds

CODE = "ZRT_O_25"


def seal(plain):
    digest = hashlib.sha256(CODE.encode()).hexdigest()
    padder = padding.PKCS7(128).padder()
    data = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(digest[:16].encode()), modes.CBC(digest[48:].encode())).encryptor()
    sealed = encryptor.update(data) + encryptor.finalize()
    return base64.urlsafe_b64encode(sealed).rstrip(b"=")


GROUPS = json.dumps({"result": 0, "message": "OK", "groupList": [
    {"id": "g1", "name": "Tech", "sort": "0",
     "stockList": [{"stock_no": "6A03", "sort": "3"}, {"stock_no": "6A01", "sort": "1"}]},
    {"id": "g2", "name": "Empty", "stockList": []}]}).encode()

SEEDS = {
    "body_groups": b"\0" + b'{"response_data":"' + seal(GROUPS) + b'"}',
    "body_result_912": b"\0" + b'{"response_data":"' + seal(b'{"result":912,"message":"bye"}') + b'"}',
    "body_no_data": b'\0{"other":1}',
    "body_not_base64": b'\0{"response_data":"***"}',
    "body_twenty": b'\0{"response_data":"AAAAAAAAAAAAAAAAAAAAAAAAAAA"}',
    "body_html": b"\0<html>",
    "plain_groups": b"\1" + GROUPS,
    "plain_result_ok": b'\1{"result":"ok"}',
    "plain_truncated": b'\1{"result":0,"groupList":[{"id":"a","stockList":[{"stock_no":',
    "plain_array": b"\1[1,2,3]",
    "plain_nested": b'\1{"result":0,"groupList":[{"stockList":[{"sort":"-2147483648"},{"sort":"x"}]}]}',
}


def main():
    write_seeds("fuzz_managementreply", SEEDS)


if __name__ == "__main__":
    main()
