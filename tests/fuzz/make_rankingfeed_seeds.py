#!/usr/bin/python3
"""Writes the seed inputs of fuzz_rankingfeed into corpus/fuzz_rankingfeed/: index
feed content texts with up and down lists, items without a symbol, figures that are
not numbers, empty and missing lists; contribution items with signed, unsigned and
unreadable points; and up/down buckets packed as little-endian int32 records
(name index, count, pair count, then time and count pairs).

Run from anywhere: /usr/bin/python3 tests/fuzz/make_rankingfeed_seeds.py
"""
import struct

from seedfiles import write_seeds

SEEDS = {
    "lists.json": '{"upList":[{"symbol":"2330","name":"A","point":"1.52"},{"symbol":"2317","name":"B",'
                  '"point":"0.4"}],"downList":[{"symbol":"2454","name":"C","point":"-0.75"}]}',
    "no-symbol.json": '{"upList":[{"name":"nameless","point":"2"},{"symbol":"","point":"1"}]}',
    "odd-points.json": '{"upList":[{"symbol":"1101","point":"x"},{"symbol":"1102","point":"1e999"},'
                       '{"symbol":"1103","point":"-nan"},{"symbol":"1104"}]}',
    "empty-lists.json": '{"upList":[],"downList":[]}',
    "other.json": '{"data":"17000.00,1,2,3,09:00:00,16900.00"}',
    "arrays.json": '{"upList":[["2330","1.2","3.4"]],"downList":[["2317","-0.8","-1.1"]]}',
    "cut.json": '{"upList":[{"symbol":"2330","po',
    "contribution.json": '{"upList":[{"symbol":"2330","name":"A","point":"+12.3","price":"601.00",'
                         '"upDown":"+5.00","upDownPercentage":"+0.84"}],"downList":[{"symbol":"2317",'
                         '"name":"B","point":"-1.50","price":"98.10","upDown":"-1.50","upDownPercentage":"-0.40"}]}',
    "contribution-odd.json": '{"upList":[{"symbol":"1","point":"12.3"},{"symbol":"2","point":"abc"},'
                             '{"symbol":"3","point":"+-3"},{"symbol":"4","point":"+"},{"symbol":"5"}]}',
}


def buckets(records):
    out = b""
    for name, count, pairs in records:
        out += struct.pack("<3i", name, count, len(pairs))
        for time, value in pairs:
            out += struct.pack("<2i", time, value)
    return out


# Bucket records: the day's minutes, times outside it, negative counts.
BINARY_SEEDS = {
    "updown.bin": buckets([(8, 12, [(901, 30), (1005, 37)]), (0, 5, [(901, 40)]), (11, 3, [(1330, 7)])]),
    "updown-odd.bin": buckets([(9, -4, [(0, 5), (2400, 6), (859, 7), (-1, 8), (2359, -9)]), (3, 0, [])]),
}


def main():
    write_seeds("fuzz_rankingfeed", SEEDS)
    write_seeds("fuzz_rankingfeed", BINARY_SEEDS)


if __name__ == "__main__":
    main()
