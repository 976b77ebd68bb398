"""What the tree checks share: the walk over the code folders and the way a
check reports.

Imported by tools/check_includes.py and tools/check_registries.py, which run
from tools/ and so find it beside them.
"""
import os
import sys


def code_files(root, folders, suffixes=(".h", ".cpp")):
    """(path relative to root with '/', full path) of each file below the
    folders whose name ends in one of suffixes, folders and names sorted. A
    folder missing from the tree is passed over."""
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(suffixes):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def run_check(argv, check_tree, summary):
    """A check's main: checks the tree at argv[1] (the tree this file is in
    by default), prints a line per problem and, when there is any, summary %
    their count on stderr. Answers the exit status, 1 for any problem."""
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check_tree(root)
    for p in problems:
        print(p)
    if problems:
        print(summary % len(problems), file=sys.stderr)
        return 1
    return 0
