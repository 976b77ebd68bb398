#!/usr/bin/python3
"""Checks that the numbers the program shares have one home each.

  tools/check_registries.py [ROOT]

Each kind below has its registries: the headers that name its values. Outside
them no file defines a constant of that kind with a value a registry holds
(a second name for a number, a copy of a colour), and for the kinds marked
strict no file defines one at all (a new number goes into its registry).
Inside them each value has one name. String ids go further: the code hands
an id to the string table only by its registry name, never as a number or as
a constant of its own (see check_string_reads). Prints one line per violation
and exits 1 if there is any.
"""
import collections
import os
import re
import struct
import sys

import codetree

EVENT = re.compile(r"\b(k(?:Event|Msg)[A-Z]\w*|k\w+Event)\s*=\s*(\d+)\b")
KEY = re.compile(r"\b([kK]?Key(?:Left|Up|Right|Down|Return|Enter|Tab|Escape|Space))\s*=\s*(\d+)\b")
COLOUR = re.compile(r"\bColor\s+(k\w+)\s*(\{[^{};]*\}|\([^();]*(?:\([^();]*\)[^();]*)*\)|=\s*[^;]+);")
PACKED_COLOUR = re.compile(r"\b(?:int|uint32_t)\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+)u?\s*;")
# Every id in the string-id registry; outside it, the constants whose names
# say they are string ids.
STRING_ID = re.compile(r"\bconstexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;")
STRING_ID_COPY = re.compile(r"\b(k\w*(?:StringId|TextId)|kString[A-Z]\w*)\s*=\s*(\d+)\b")
# The calls that read the string table by id; the id is the first argument.
STRING_READER = re.compile(r"\b(StringPreset::(?:GetString|GetStringArgs|Has)|TableTexts::TextOf|FeedTexts::Get)\s*\(")
# A constant with a number (an enumerator, a constexpr or const int), and a
# table of them.
INT_CONSTANT = re.compile(r"\b(k\w+)\s*=\s*(\d+)\s*[,;}]")
# A function definition: its name, its parameters and the brace of its body.
FUNCTION = re.compile(r"\b(\w+)\s*\([^()]*\)\s*(?:const\s*)?(?:override\s*)?\{")
INT_TABLE = re.compile(r"\b(k\w+)\s*(?:\[[^\]]*\]\s*)+=\s*\{([^;]*)\}\s*;")

# kind: (registries, pattern (or a pair: the registries', the other files'),
#        reads a value (None: not a constant of the kind), folders scanned,
#        strict, values the registries may name twice (None: any), as each has
#        two meanings from different senders)
RULES = {
    "app event": (("source/frame/appevents.h", "source/frame/rtcontext.h", "source/market/gamecenter.h",
                   "source/market/presetrefresh.h", "source/net/schoolapi.h", "source/net/schoolstomp.h",
                   "source/net/downloadmanager.h", "source/net/imagecache.h", "source/shell/imagefiledialog.h",
                   "source/frame/videoplaydialog.h"),
                  EVENT, lambda m: int(m.group(2)), ("source",), True, {2, 6}),
    "key code": (("Vexo/ui/keycodes.h",), KEY, lambda m: int(m.group(2)), ("source", "Vexo"), False, set()),
    "palette colour": (("source/frame/palette.h",), COLOUR, lambda m: colour_value(m.group(2)), ("source",),
                       False, None),
    "packed colour": (("source/frame/palette.h",), PACKED_COLOUR, lambda m: int(m.group(2), 16), ("source",), False,
                      None),
    "string id": (("source/frame/stringids.h",), (STRING_ID, STRING_ID_COPY), lambda m: int(m.group(2)),
                  ("source",), True, set()),
}

# Files whose paint routines are being rewritten elsewhere: their copies are
# converted once that work has landed. Empty this list then.
PENDING = set()


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


NUMBER = re.compile(r"^\s*(0x[0-9A-Fa-f]+|\d+\.\d*(?:[eE][-+]?\d+)?f?|\d*\.\d+(?:[eE][-+]?\d+)?f?|\d+f?)\s*$")


def component(text):
    """The float a component initialiser gives: a literal or a / b."""
    parts = text.split("/")
    if len(parts) > 2:
        return None
    values = []
    for part in parts:
        m = NUMBER.match(part)
        if not m:
            return None
        literal = m.group(1)
        if literal.startswith("0x"):
            values.append(("int", int(literal, 16)))
        elif "." in literal or literal.endswith("f") or "e" in literal.lower():
            values.append(("float", f32(float(literal.rstrip("fF")))))
        else:
            values.append(("int", int(literal)))
    if len(values) == 1:
        return f32(values[0][1])
    (ka, a), (kb, b) = values
    if ka == "int" and kb == "int":
        return f32(a // b)
    # One float operand makes a float division, rounded once.
    return f32(f32(a) / f32(b))


def colour_value(init):
    """(r, g, b, a) of a Color initialiser, or None when it is not literal."""
    init = init.strip()
    m = re.match(r"^=\s*Opaque\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)\s*$", init)
    if m:
        return tuple(f32(int(c) / 255.0) for c in m.groups()) + (1.0,)
    m = re.match(r"^=\s*ParseHexColor\(\s*\"#([0-9A-Fa-f]{6})\"\s*\)\s*$", init)
    if m:
        return tuple(f32(int(m.group(1)[i:i + 2], 16) / 255.0) for i in (0, 2, 4)) + (1.0,)
    m = re.match(r"^=\s*Color::FromRGB24\(\s*(0x[0-9A-Fa-f]+)u?\s*\)\s*$", init)
    if m:
        rgb = int(m.group(1), 16)
        return tuple(f32(((rgb >> s) & 0xFF) / 255.0) for s in (0, 8, 16)) + (1.0,)
    if init.startswith("="):
        init = init[1:].strip()
        if init.startswith("Color"):
            init = init[5:].strip()
    if not init or init[0] not in "({" or init[-1] not in ")}":
        return None
    parts = [p for p in init[1:-1].split(",")]
    if len(parts) not in (3, 4):
        return None
    values = [component(p) for p in parts]
    if any(v is None for v in values):
        return None
    if len(values) == 3:
        values.append(1.0)
    return tuple(values)


def definitions(path, pattern, read):
    """(line, name, value) of each constant of a kind in a file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"//[^\n]*", "", text)
    for m in pattern.finditer(text):
        value = read(m)
        if value is not None:
            yield text.count("\n", 0, m.start()) + 1, m.group(1), value


def check_tree(root, pending=PENDING):
    problems = []
    for kind, (registries, patterns, read, folders, strict, twice) in RULES.items():
        inside, outside = patterns if isinstance(patterns, tuple) else (patterns, patterns)
        held = {}
        for registry in registries:
            path = os.path.join(root, registry)
            if not os.path.isfile(path):
                continue
            for line, name, value in definitions(path, inside, read):
                if twice is not None and value not in twice and value in held and held[value][1] != name:
                    problems.append("%s:%d: %s %s has a name already: %s (%s)" % (
                        registry, line, kind, name, held[value][1], held[value][0]))
                held.setdefault(value, (registry, name))
        for rel, path in codetree.code_files(root, folders):
            if rel in registries or rel in pending:
                continue
            for line, name, value in definitions(path, outside, read):
                if value in held:
                    problems.append("%s:%d: %s %s is %s in %s" % (rel, line, kind, name, held[value][1],
                                                                  held[value][0]))
                elif strict:
                    problems.append("%s:%d: %s %s belongs in %s" % (rel, line, kind, name, registries[0]))
    return problems


def call_arguments(text, start):
    """The texts of a call's arguments, from just after its "("."""
    depth, begin, found = 0, start, []
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                found.append(text[begin:i])
                return found
            depth -= 1
        elif c == "," and depth == 0:
            found.append(text[begin:i])
            begin = i + 1
    found.append(text[begin:])
    return found


def block(text, start):
    """The text of the braced block that opens at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
    return text[start:]


def string_readers(text):
    """{function: argument indexes} of the functions that pass an int
    parameter of theirs to the string table as its id (a colour or a text by
    id)."""
    readers = collections.defaultdict(set)
    for m in FUNCTION.finditer(text):
        params = call_arguments(m.group(0), m.group(0).index("(") + 1)
        body = block(text, m.end() - 1)
        for index, param in enumerate(params):
            p = re.match(r"^\s*(?:const\s+)?int\s+(\w+)\s*$", param)
            if not p:
                continue
            for r in STRING_READER.finditer(body):
                if call_arguments(body, r.end())[0].strip() == p.group(1):
                    readers[m.group(1)].add(index)
    return readers


def without_comments(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), re.sub(r"//[^\n]*", "", text),
                  flags=re.S)


def member_values(text, member):
    """(text, position) of the member's value in each row of the tables that
    follow a struct declaring it as an int."""
    found = []
    for m in re.finditer(r"\bstruct\b[^{;()]*\{([^{}]*)\}", text):
        members = []
        for declaration in m.group(1).split(";"):
            names = re.findall(r"(\w+)\s*(?:=[^,]*)?(?:,|$)", declaration.strip())
            kind = declaration.strip().split()
            members += [(name, bool(kind) and kind[0] in ("int", "const")) for name in names if name]
        names = [name for name, _ in members]
        if member not in names or not members[names.index(member)][1]:
            continue
        table = re.compile(r"=\s*\{").search(text, m.end())
        if table:
            found += row_values(text, table.end() - 1, names.index(member))
    return found


def row_values(text, start, index):
    """(text, position) of entry index of each row of the table whose
    braces open at start."""
    found = []
    rows = block(text, start)
    depth = 0
    for i, c in enumerate(rows):
        if c == "{":
            depth += 1
            if depth == 2:
                values = call_arguments(rows, i + 1)
                if index < len(values):
                    found.append((values[index], start + i))
        elif c == "}":
            depth -= 1
    return found


def bound_values(text, name):
    """(text, position) of what a structured binding's name takes from each
    row of the table a range-for walks: for (auto& [name, ...] : table)."""
    found = []
    for m in re.finditer(r"\[([\w\s,]+)\]\s*:\s*(\w+)\s*\)", text):
        names = [n.strip() for n in m.group(1).split(",")]
        if name not in names:
            continue
        table = re.search(r"\b%s\s*(?:\[[^\]]*\]\s*)*=\s*\{" % m.group(2), text)
        if table:
            found += row_values(text, table.end() - 1, names.index(name))
    return found


def check_string_reads(root, registry="source/frame/stringids.h"):
    """Ids that reach the string table by another way than a registry name:
    a literal number as the id (or as the value of one of its branches), and
    a constant or a table of numbers named outside the registry whose name is
    passed as an id anywhere in the tree. The table is read through its own
    calls and, within a file, through the functions there that pass an int
    parameter of theirs on to them as the id; an id reaches them directly, in
    a variable (the values the file gives it count) or as a member of a table
    of rows (that member of every row counts)."""
    problems = []
    read_names = set()
    files = [(rel, without_comments(path)) for rel, path in codetree.code_files(root, ("source",)) if rel != registry]
    for rel, text in files:
        readers = string_readers(text)
        calls = [(m, m.group(1), 0) for m in STRING_READER.finditer(text)]
        if readers:
            pattern = re.compile(r"(?<![\w:])(%s)\s*\(" % "|".join(sorted(readers)))
            calls += [(m, m.group(1), i) for m in pattern.finditer(text) for i in sorted(readers[m.group(1)])]
        expressions = []
        for m, reader, index in calls:
            line = text.count("\n", 0, m.start()) + 1
            arguments = call_arguments(text, m.end())
            if index >= len(arguments):
                continue
            argument = arguments[index].strip()
            expressions.append((line, reader, argument))
            # An id handed over in a variable (or a base in one, or a local
            # table): the values the file gives it (0 is no id; it is the
            # empty start of many).
            variable = re.match(r"(?!k[A-Z])([a-z]\w*)\s*(?:$|[-+]|\[)", argument)
            if variable:
                for v in re.finditer(r"\b%s\s*(?:\[[^\]]*\]\s*)*=(?!=)\s*([^;]+);" % variable.group(1), text):
                    values = v.group(1).strip()
                    # A local table of ids: each of its entries.
                    if values.startswith("{") and values.endswith("}"):
                        values = re.sub(r"[{}]", " ", values).split(",")
                    else:
                        values = [values]
                    for value in values:
                        if value.strip() not in ("", "0"):
                            expressions.append((text.count("\n", 0, v.start()) + 1, reader, value.strip()))
                for value, where in bound_values(text, variable.group(1)):
                    expressions.append((text.count("\n", 0, where) + 1, reader, value))
            # An id in a table of rows: the same member of every row.
            field = re.fullmatch(r"[\w\[\]]+(?:\.|->)(\w+)", argument)
            if field:
                for value, where in member_values(text, field.group(1)):
                    if value.strip() != "0":
                        expressions.append((text.count("\n", 0, where) + 1, reader, value))
        for line, reader, argument in expressions:
            # Subscripts choose an entry; they are not ids.
            bare = argument
            while True:
                stripped = re.sub(r"\[[^\[\]]*\]", "", bare)
                if stripped == bare:
                    break
                bare = stripped
            for n in re.finditer(r"(?:^|[?(]|(?<!:):(?!:))\s*(\d+)\b", bare):
                problems.append("%s:%d: string id %s passed to %s by number: name it in %s" % (
                    rel, line, n.group(1), reader, registry))
            # The conditions of a choice between ids are not ids.
            # (A table read by a member of its rows is checked row by row above.)
            values = re.sub(r"[^?:]*\?", "", re.sub(r"::", "##", bare))
            read_names.update(re.findall(r"(?<!StringId##)\b(k[A-Z]\w*)\b(?!\s*(?:\.|->))", values))
    for rel, text in files:
        for m in INT_CONSTANT.finditer(text):
            if m.group(1) in read_names:
                problems.append("%s:%d: string id %s is read from the string table: it belongs in %s" % (
                    rel, text.count("\n", 0, m.start()) + 1, m.group(1), registry))
        for m in INT_TABLE.finditer(text):
            if m.group(1) in read_names and re.search(r"(?<![\w:#])(?!0\b)\d+\b", re.sub(r'"[^"]*"', "", m.group(2))):
                problems.append("%s:%d: string ids of %s are numbers: name them in %s" % (
                    rel, text.count("\n", 0, m.start()) + 1, m.group(1), registry))
    return problems


def main(argv):
    return codetree.run_check(argv, lambda root: check_tree(root) + check_string_reads(root),
                              "check_registries: %d constant(s) outside their registry")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
