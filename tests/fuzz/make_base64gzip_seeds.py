#!/usr/bin/python3
"""Writes the seed inputs of fuzz_base64gzip into corpus/fuzz_base64gzip/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_base64gzip_seeds.py
The cipher seeds use the fuzzer's keys: the first 16 and the last 16 hex
digits of sha256("FUZZ"), AES-128.
"""
import base64
import gzip
import hashlib
import zlib

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from seedfiles import write_seeds


DIGEST = hashlib.sha256(b"FUZZ").hexdigest()
KEY = DIGEST[:16].encode()
IV = DIGEST[48:64].encode()


def aes(mode, text):
    padder = padding.PKCS7(128).padder()
    padded = padder.update(text) + padder.finalize()
    enc = Cipher(algorithms.AES(KEY), mode).encryptor()
    return enc.update(padded) + enc.finalize()


ROWS = b"6A01\t612.0\t+3.5\n6A02\t104.5\t-0.5\n" * 8
REPLY = b'{"result":0,"message":"line one\nline\ttwo"}'
GZ = gzip.compress(ROWS, mtime=0)

SEEDS = {
    "base64.txt": base64.b64encode(b"quotes and more quotes"),
    "base64-url.txt": base64.urlsafe_b64encode(b"\xfb\xff\xbf\x00\x01").rstrip(b"="),
    "base64-stops.txt": b"Zm9v=YmFy\r\n-_ !",
    "rows.gz": GZ,
    "rows.zlib": zlib.compress(ROWS, 9),
    "rows.gz.b64": base64.b64encode(GZ),
    "rows-cut.gz": GZ[: len(GZ) // 2],
    "rows-trailing.gz": GZ + b"\0\0",
    "reply.cbc": aes(modes.CBC(IV), REPLY),
    "reply.ecb": aes(modes.ECB(), REPLY),
    "reply.url": base64.urlsafe_b64encode(aes(modes.CBC(IV), REPLY)).rstrip(b"="),
    "odd-length.bin": bytes(range(17)),
}


def main():
    write_seeds("fuzz_base64gzip", SEEDS)


if __name__ == "__main__":
    main()
