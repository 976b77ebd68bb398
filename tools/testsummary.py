#!/usr/bin/python3
"""Counts the test cases that the test programs of one or more builds ran.

Each test program runs as one CTest test and writes its cases' results to
BUILD/testresults/NAME.xml (GoogleTest's XML report). The cases of a program
registered case by case (PER_CASE in tests/CMakeLists.txt) are CTest tests of
their own, counted by CTest and not here. This prints, per build,
how many cases passed, failed and were skipped, and a last line with the sum:

    tools/testsummary.py build build-asan build-tsan

A program that died before writing its report has no file; CTest has already
reported it as failed.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ElementTree


def count_report(path):
    """Returns (passed, failed, skipped) for one GoogleTest XML report."""
    passed = failed = skipped = 0
    try:
        root = ElementTree.parse(path).getroot()
    except (ElementTree.ParseError, OSError) as error:
        sys.stderr.write("testsummary: %s: %s\n" % (path, error))
        return 0, 1, 0
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":
            continue
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.get("result") in ("skipped", "suppressed") or case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def count_build(build):
    totals = [0, 0, 0]
    reports = sorted(glob.glob(os.path.join(build, "testresults", "*.xml")))
    for path in reports:
        for i, n in enumerate(count_report(path)):
            totals[i] += n
    return len(reports), totals


def main(builds):
    if not builds:
        sys.stderr.write("usage: tools/testsummary.py BUILD...\n")
        return 2
    grand = [0, 0, 0]
    for build in builds:
        programs, (passed, failed, skipped) = count_build(build)
        print("%s: %d test programs, %d cases passed, %d failed, %d skipped"
              % (build, programs, passed, failed, skipped))
        grand = [a + b for a, b in zip(grand, (passed, failed, skipped))]
    print("Cases: %d passed, %d failed, %d skipped" % tuple(grand))
    return 1 if grand[1] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
