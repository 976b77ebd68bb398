#!/usr/bin/python3
"""Writes tests/journey/known.txt from journey reports: every (run, shot, kind)
of finding that any of the given report.json files holds.

    tools/journeyknown.py build/journey/report.json [more reports...]
"""
import json
import sys


def main(paths):
    order = {}
    keys = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            entries = json.load(f)
        for entry in entries:
            order.setdefault((entry["run"], entry["shot"]), len(order))
            for finding in entry["findings"]:
                keys.add((entry["run"], entry["shot"], finding["kind"]))
    with open("tests/journey/known.txt", "w", encoding="utf-8") as out:
        out.write("# Faults the journey finds that are not mended yet: run, shot, kind of finding.\n")
        out.write("# A kind of finding new to a shot fails the journey; a line goes once its fault is mended.\n")
        for key in sorted(keys, key=lambda k: (order[(k[0], k[1])], k[2])):
            out.write("\t".join(key) + "\n")
    print("%d kinds of finding on %d shots" % (len(keys), len({k[:2] for k in keys})))


if __name__ == "__main__":
    main(sys.argv[1:])
