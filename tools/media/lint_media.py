#!/usr/bin/python3
"""Checks the media archive and the string table.

  /usr/bin/python3 tools/media/lint_media.py [--archive build/source/media.zip] [--root .]

The archive (as the program's zip file system reads it, from the local headers
alone): every entry carries its sizes in its local header (no data
descriptor), is stored (0) or deflated (8) and unpacks to its CRC; names are
lower case and lie under "media/"; bare file names are unique across folders;
the local headers and the central directory list the same entries.

media/string.txt: the layout of tools/media/README.md (header, five cells a row,
ids ascending and unique, type 104, UTF-8), formats the formatter accepts,
the colour, unit and destination rules, the error texts, and every string id
that the code uses in source/: literal ids passed to GetString
(GetString(16, ...), GetString(text, 1029)), the constants of
source/frame/stringids.h and of other headers named *texts.h (such as
source/net/feedtexts.h), and any constant whose name ends in "StringId".

Prints one line per problem and exits 1 when there is any.
"""
import argparse
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

HEADER = ["id", "type", "Text", "TextTC", "TextSC"]
STRING_TYPE = "104"
# Ids the program needs whatever the code scan finds: error texts, colours,
# broker groups and the protocol words that the data centre and feeds share.
REQUIRED = (
    [16] + list(range(400, 501)) + [9037, 9038, 9039, 9049, 9050]
    + list(range(7001, 7021)) + list(range(11001, 11010)) + list(range(1801, 1807))
    + [1, 2, 11, 22, 35, 36, 50, 60, 68, 69, 97, 115, 152, 160, 161, 162, 163, 167, 168, 806,
       2101, 2102, 2103, 2111, 2112, 2113, 2131, 2132, 3002,
       3012, 3021, 3022, 3102, 3201, 3202, 3203, 3204, 3211, 4101, 4103, 4104, 4111, 10000, 10011]
)
COLOURS = list(range(7001, 7021)) + list(range(11001, 11010))
PROTOCOL = [11, 35, 36, 60, 68, 69, 152, 160, 161, 162, 163, 167, 168, 2101, 2102, 2103, 2111, 2112, 2113,
            2131, 2132, 3002, 3012, 3021, 3022, 3102, 3201, 3202, 3203, 3204, 3211, 4101, 4103, 4104, 4111]
# Destinations the stock feed tells apart; none may begin with text 3201.
DESTINATIONS = [3012, 3021, 3022, 3202, 3203, 3204, 3211, 4103, 4104, 4111]
# Ids the shell relies on being absent (a code without text shows string 16).
ABSENT = [5000]

PLACEHOLDER = re.compile(r"%(?:[0-9]:)?([-+ #0]*)([0-9]*)(?:\.([0-9]*))?(hh|h|ll|l|L|q|j|z|t|I64|I32|I)?"
                         r"([aAeEfFgGdiouxXcs])")
GET_STRING = re.compile(r"\bGetString\s*\(\s*(?:[A-Za-z_][\w:.>\-\[\]]*\s*,\s*)?(\d+)\s*[,)]")
CONSTANT = re.compile(r"constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;")
NAMED_ID = re.compile(r"constexpr\s+int\s+(k\w*StringId)\s*=\s*(\d+)\s*;")


def read_local_entries(data, problems):
    """Walks the local file headers as the program does; returns [(name, method, payload)]."""
    entries = []
    pos = 0
    while pos + 30 <= len(data) and data[pos:pos + 4] == b"PK\x03\x04":
        (_, _, flags, method, _, _, crc, csize, usize, nlen, xlen) = struct.unpack_from("<IHHHHHIIIHH", data, pos)
        name = data[pos + 30:pos + 30 + nlen].decode("utf-8", "replace")
        start = pos + 30 + nlen + xlen
        if flags & 0x08:
            problems.append("%s: sizes in a data descriptor, not in the local header" % name)
            return entries
        if flags & 0x01:
            problems.append("%s: encrypted" % name)
        payload = data[start:start + csize]
        if len(payload) != csize:
            problems.append("%s: cut short" % name)
            return entries
        if method not in (0, 8):
            problems.append("%s: method %d (only 0 and 8 are read)" % (name, method))
        else:
            try:
                raw = payload if method == 0 else zlib.decompress(payload, -15)
                if len(raw) != usize or (zlib.crc32(raw) & 0xFFFFFFFF) != crc:
                    problems.append("%s: size or CRC does not match its contents" % name)
            except zlib.error as e:
                problems.append("%s: does not inflate (%s)" % (name, e))
        entries.append((name, method, payload))
        pos = start + csize
    return entries


def central_names(data):
    """Names in the central directory (None when it cannot be found)."""
    end = data.rfind(b"PK\x05\x06")
    if end < 0 or end + 22 > len(data):
        return None
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    names = []
    pos = offset
    for _ in range(count):
        if data[pos:pos + 4] != b"PK\x01\x02":
            return None
        nlen, xlen, clen = struct.unpack_from("<HHH", data, pos + 28)
        names.append(data[pos + 46:pos + 46 + nlen].decode("utf-8", "replace"))
        pos += 46 + nlen + xlen + clen
    return names


def check_archive(path):
    problems = []
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return ["%s: cannot be read (%s); build the media_archive target first" % (path, e)]
    entries = read_local_entries(data, problems)
    if not entries:
        problems.append("%s: no entries" % path)
    bare = {}
    for name, _, _ in entries:
        if name != name.lower():
            problems.append("%s: name is not lower case" % name)
        if not name.startswith("media/"):
            problems.append("%s: not under media/" % name)
        if name.endswith("/"):
            continue
        base = name.rsplit("/", 1)[-1]
        if base in bare:
            problems.append("%s: bare name also used by %s" % (name, bare[base]))
        bare.setdefault(base, name)
    central = central_names(data)
    if central is None:
        problems.append("%s: no readable central directory" % path)
    elif sorted(central) != sorted(n for n, _, _ in entries):
        problems.append("%s: the local headers and the central directory list different entries" % path)
    for required in ("media/string.txt", "media/stock.txt", "media/broker.txt", "media/future.txt",
                     "media/stocksign.txt", "media/eventtag.txt", "media/emoji.txt"):
        if required not in bare.values():
            problems.append("%s: missing" % required)
    return problems


def check_format(sid, column, text, problems):
    """Every percent sign must start '%%' or a placeholder the formatter accepts."""
    pos = 0
    while True:
        pos = text.find("%", pos)
        if pos < 0 or pos + 1 >= len(text):
            return
        if text[pos + 1] == "%":
            pos += 2
            continue
        m = PLACEHOLDER.match(text, pos)
        if not m:
            problems.append("string %d %s: placeholder at %r is refused by the formatter" % (sid, column, text[pos:]))
            return
        pos = m.end()


def read_string_table(path, problems):
    """Returns {id: (Text, TextTC, TextSC)}."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        problems.append("%s: cannot be read (%s)" % (path, e))
        return {}
    if raw.startswith(b"\xef\xbb\xbf"):
        problems.append("string.txt: starts with a byte-order mark")
        raw = raw[3:]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append("string.txt: not UTF-8 (%s)" % e)
        return {}
    if "\r" in text:
        problems.append("string.txt: CR characters (lines end with LF alone)")
    if "\0" in text:
        problems.append("string.txt: NUL character")
    if text and not text.endswith("\n"):
        problems.append("string.txt: the last line has no LF")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].split("\t") != HEADER:
        problems.append("string.txt: the header must be %s" % "\\t".join(HEADER))
        return {}
    table = {}
    last = None
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != 5:
            problems.append("string.txt line %d: %d cells, not 5" % (number, len(cells)))
            continue
        if not re.fullmatch(r"[0-9]+", cells[0]):
            problems.append("string.txt line %d: id %r is not a decimal number" % (number, cells[0]))
            continue
        sid = int(cells[0])
        if cells[1] != STRING_TYPE:
            problems.append("string.txt line %d: type %r, not 104" % (number, cells[1]))
        if sid in table:
            problems.append("string.txt line %d: id %d appears again" % (number, sid))
        elif last is not None and sid < last:
            problems.append("string.txt line %d: id %d comes after %d (keep ids ascending)" % (number, sid, last))
        last = sid if last is None else max(last, sid)
        for column, cell in zip(HEADER[2:], cells[2:]):
            if len(cell) > 2 and cell.startswith('"') and cell.endswith('"') or '""' in cell:
                problems.append("string %d %s: quotes that the reader would change" % (sid, column))
            check_format(sid, column, cell, problems)
        table[sid] = tuple(cells[2:])
    return table


def check_string_rules(table, problems):
    def tc(sid):
        return table[sid][1] if sid in table else None

    for sid in REQUIRED:
        if sid not in table:
            problems.append("string %d: missing (the program needs it)" % sid)
        elif not tc(sid):
            problems.append("string %d: empty text" % sid)
    for sid in ABSENT:
        if sid in table:
            problems.append("string %d: must stay absent (codes without text show string 16)" % sid)
    for sid in COLOURS:
        if sid in table and not re.fullmatch(r"#[0-9a-fA-F]{6}", tc(sid)):
            problems.append("string %d: %r is not a #rrggbb colour" % (sid, tc(sid)))
    for sid in (35, 36):
        if sid in table and (not tc(sid) or ord(tc(sid)[0]) < 0x80):
            problems.append("string %d: a unit word must begin with a multi-byte character" % sid)
    for sid in PROTOCOL:
        if sid in table and len(set(table[sid])) != 1:
            problems.append("string %d: a protocol word must read the same in every column" % sid)
    kbar = tc(3201)
    if kbar is not None:
        if len(kbar.encode("utf-8")) != 10:
            problems.append("string 3201: %r is not exactly ten characters" % kbar)
        for sid in DESTINATIONS:
            other = tc(sid)
            if other is not None and other[:10] == kbar:
                problems.append("string %d: begins like text 3201 (%r)" % (sid, other))
        texts = [tc(s) for s in DESTINATIONS + [3201] if tc(s) is not None]
        if len(texts) != len(set(texts)):
            problems.append("feed destinations: two are the same")
    if 16 in table and "%d" not in tc(16):
        problems.append("string 16: must show the code with %d")


def ids_used_in_code(root):
    """{id: [where]} of literal GetString ids and of the named string-id constants."""
    used = {}
    source = os.path.join(root, "source")
    for dirpath, _, filenames in os.walk(source):
        for filename in filenames:
            if not filename.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, filename)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            rel = os.path.relpath(path, root)
            for m in GET_STRING.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                used.setdefault(int(m.group(1)), []).append("%s:%d" % (rel, line))
            constants = CONSTANT if filename == "stringids.h" or filename.endswith("texts.h") else NAMED_ID
            for m in constants.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                used.setdefault(int(m.group(2)), []).append("%s:%d (%s)" % (rel, line, m.group(1)))
    return used


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--archive", help="the packed media.zip (skipped when not given)")
    parser.add_argument("--root", default=ROOT, help="the repository")
    args = parser.parse_args(argv)

    problems = []
    if args.archive:
        problems += check_archive(args.archive)
    table = read_string_table(os.path.join(args.root, "media", "string.txt"), problems)
    if table:
        check_string_rules(table, problems)
        for sid, places in sorted(ids_used_in_code(args.root).items()):
            if sid not in table:
                problems.append("string %d: used at %s but not in media/string.txt" % (sid, ", ".join(places)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
