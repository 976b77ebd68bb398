#!/usr/bin/python3
"""Writes the seed inputs of fuzz_presettable and fuzz_formattext into corpus/.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_preset_seeds.py

fuzz_presettable: byte 0 holds the flags (bit 0 header, bit 1 save with a
byte-order mark, bits 2.. the key column), the rest is the table file.
fuzz_formattext: byte 0 the argument count, then per argument a kind byte
(0 integer, 1 double, 2 text) and its value (8 bytes little-endian, or a
length byte and the text), then the format text.
"""
import struct

from seedfiles import write_seeds

HEADER = b"id\ttype\tText\tTextTC\tTextSC\n"


def table(flags, body):
    return bytes([flags]) + body


def arg_int(v):
    return b"\x00" + struct.pack("<q", v)


def arg_double(v):
    return b"\x01" + struct.pack("<d", v)


def arg_text(t):
    t = t.encode("utf-8")
    return b"\x02" + bytes([len(t)]) + t


def formatted(fmt, *args):
    return bytes([len(args)]) + b"".join(args) + fmt.encode("utf-8")


PRESET_SEEDS = {
    "strings.txt": table(1 | 8, HEADER + "16\t104\tError %d\t錯誤 %d\t错误 %d\n1\t104\t▲\t▲\t▲\n".encode("utf-8")),
    "crlf-bom.txt": table(1 | 2 | 8, b"\xef\xbb\xbf" + HEADER.replace(b"\n", b"\r\n") + b"7\t104\ta\tb\tc\r\n8\t104\tx\ty\tz"),
    "utf16.txt": table(1, b"\xff\xfe" + "id\ttype\tText\r\n1\t104\t😀\r\n".encode("utf-16-le")),
    "quotes.txt": table(1 | 12, HEADER + b'1\t104\t"x"\t""\t"a""b"\n2\t104\t"\t""""\tq"\n'),
    "bad-rows.txt": table(1, HEADER + b"\t104\tno id\n-1\t104\tneg\nab\t104\tletters\n3\n4\t99\tx\n5\t104\n"),
    "duplicates.txt": table(1 | 8, HEADER + b"1\t104\tk\ta\tb\n1\t104\tk\tc\td\n2\t104\tk\te\tf\n"),
    "stock.txt": table(1 | 8, b"id\ttype\tStockNo\tName\tIsListed\tEPS\tAllowBuyFirst\n"
                                b"1\t2\t1101\tA\t1\t2.5\t0\n2\t2\t1102\tB\t100\t-1e3\t1\n"),
    "nul.txt": table(1, HEADER + b"1\t104\ta\0b\tc\n2\t104\td\te\tf\n"),
    "empty-header.txt": table(1 | 8, b"\tid\t\ttype\tText\t\n1\t104\tx\n"),
    "no-header.txt": table(0, b"1\t104\tx\n2\t3\ty\n"),
    # An empty first column name: the saved file begins with the next name's bytes.
    "mark-like-header.txt": table(1, b"\t\xff\xfe\t\x0b\xfe\tx\n0\t3\t\xf9\t10\x0c\tyTe"),
    "sign.txt": table(1, b"id\ttype\tText\tColor\tRefWidth\n1\t107\ta\t#FFaa00\t24\n2\t107\tb\t#\tx\n"),
}

FORMAT_SEEDS = {
    "date.bin": formatted("%d/%02d/%02d", arg_int(2024), arg_int(5), arg_int(7)),
    "named.bin": formatted("%1:s-%0:s", arg_text("A"), arg_text("B")),
    "percent.bin": formatted("%.1f%% %", arg_double(12.5)),
    "eleven.bin": formatted("%d" * 11, *[arg_int(i) for i in range(7)]),
    "missing.bin": formatted("%1:s %s %d"),
    "unsafe.bin": formatted("%n %*d %.*f %5", arg_int(1), arg_int(2), arg_double(3.0)),
    "wide.bin": formatted("%5000d %.3000f", arg_int(1), arg_double(2.0)),
    "mixed.bin": formatted("%s %d %c %x %e", arg_int(65), arg_text("t"), arg_double(66.0), arg_int(-1), arg_text("e")),
    "blank-o.bin": formatted("50% off", arg_int(8)),
}


def main():
    write_seeds("fuzz_presettable", PRESET_SEEDS)
    write_seeds("fuzz_formattext", FORMAT_SEEDS)


if __name__ == "__main__":
    main()
