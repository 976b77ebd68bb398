#!/usr/bin/python3
"""Writes the seed inputs of fuzz_notemarkup into corpus/fuzz_notemarkup/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_notemarkup_seeds.py
Each seed is a note text (or a video title, or a picture address) as the
School service might send it.
"""
from seedfiles import write_seeds

SEEDS = {
    "plain": "今日大盤 up 1.2%\r\nwatch 2330",
    "link": "see http://x.y/p?a=1&b=2. now",
    "www": "WWW.example.tw/路徑 and https://A.b/C",
    "glued": "xhttp://x 1www.a 2https://b",
    "markup": '<b>bold</b> & "quote" <a href="javascript:alert(1)">x</a>',
    "title": '<font color=red size=7>Title</font><img src="/etc/passwd"><body bgcolor=#ff0000>',
    "entities": "&amp;&lt;&#x41;&nbsp;&bogus;",
    "invalid": b"\xff\xfehttp://\xe4\xb8a.b\x80www.",
    "picture": "https://h.example/a/b.png",
    "picture-noext": "https://h.example/a.b/c",
    "many": " ".join("http://h%d.t/x" % n for n in range(40)),
}


def main():
    write_seeds("fuzz_notemarkup", SEEDS)


if __name__ == "__main__":
    main()
