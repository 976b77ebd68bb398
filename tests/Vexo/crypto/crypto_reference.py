#!/usr/bin/python3
"""Reference results for the crypto tests, from hashlib, base64 and the
cryptography package, so the C++ code is checked against an implementation
that is not its own.

usage: crypto_reference.py COUNT SEED

Writes one record per line, fields separated by blanks, byte strings in hex
("-" for an empty one):
  md5 MSG DIGEST / sha1 MSG DIGEST / sha256 MSG DIGEST
  aes MODE KEY IV TEXT CIPHER   MODE ecb|cbc (PKCS#7, TEXT has no NUL) or cfb
                                (full-block feedback, TEXT a whole number of blocks)
  b64 MSG STANDARD URLSAFE      the texts themselves, URL-safe without '='
  env TXID TEXT URLSAFE         the service envelope: key = first 16 hex digits
                                of sha256(txid), IV = digits 48..63, AES-128-CBC
"""
import base64
import hashlib
import random
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def hx(b):
    return b.hex() if b else "-"


def txt(s):
    return s if s else "-"


def encrypt(mode, key, iv, text):
    if mode == "ecb":
        cipher_mode = modes.ECB()
    elif mode == "cbc":
        cipher_mode = modes.CBC(iv)
    else:
        cipher_mode = modes.CFB(iv)
    if mode != "cfb":
        padder = padding.PKCS7(128).padder()
        text = padder.update(text) + padder.finalize()
    enc = Cipher(algorithms.AES(key), cipher_mode).encryptor()
    return enc.update(text) + enc.finalize()


def url_b64(b):
    return base64.urlsafe_b64encode(b).decode().rstrip("=")


def message_length(rng, i):
    # Every length around the block and padding boundaries first, then random ones.
    if i < 140:
        return i
    return rng.choice([rng.randrange(0, 300), rng.randrange(0, 5000)])


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]))
    out = []
    for i in range(count):
        msg = rng.randbytes(message_length(rng, i))
        out.append("md5 %s %s" % (hx(msg), hashlib.md5(msg).hexdigest()))
        out.append("sha1 %s %s" % (hx(msg), hashlib.sha1(msg).hexdigest()))
        out.append("sha256 %s %s" % (hx(msg), hashlib.sha256(msg).hexdigest()))
        out.append("b64 %s %s %s" % (hx(msg), txt(base64.b64encode(msg).decode()), txt(url_b64(msg))))

        key = rng.randbytes(rng.choice([16, 24, 32]))
        iv = rng.randbytes(16)
        text = msg.replace(b"\0", b"")
        for mode in ("ecb", "cbc"):
            out.append("aes %s %s %s %s %s" % (mode, key.hex(), iv.hex(), hx(text), encrypt(mode, key, iv, text).hex()))
        raw = msg[: len(msg) - len(msg) % 16] or rng.randbytes(16)
        out.append("aes cfb %s %s %s %s" % (key.hex(), iv.hex(), raw.hex(), encrypt("cfb", key, iv, raw).hex()))

        txid = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(rng.randrange(1, 12)))
        digest = hashlib.sha256(txid.encode()).hexdigest()
        body = ('{"txid":"%s","note":"line one\nline\ttwo","n":%d}' % (txid, i)).encode()
        cipher = encrypt("cbc", digest[:16].encode(), digest[48:64].encode(), body)
        out.append("env %s %s %s" % (txid, body.hex(), url_b64(cipher)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
