#!/usr/bin/python3
"""Checks that includes only go down the layers of the tree.

  tools/check_includes.py [ROOT]

Layers, bottom up: the base library (Vexo/, whose areas are ordered among
themselves as their libraries are), platform/, the 3-D engine (engine/, which
sees only Vexo/; its device/ sees neither scene/ nor world/), the application
(source/, whose folders are ranked: see SOURCE_RANK). Only platform/ may
include the window system, EGL, curl or mbedTLS headers. Vexo/ holds no source
file directly, source/ only main.cpp. Prints one line per violation and exits
1 if there is any.
"""
import re
import sys

import codetree

# What each area of the base library may include (its own area included),
# following the library targets; within vexo_ui, ui/ sits below widgets/ and
# widgets/ below html/ (the widget types register with the ui's factory).
VEXO_SEES = {
    "base": {"base"},
    "crypto": {"base", "crypto"},
    "files": {"base", "files"},
    "markup": {"base", "files", "markup"},
    "display": {"base", "files", "display"},
    "ui": {"base", "files", "markup", "display", "ui"},
    "widgets": {"base", "files", "markup", "display", "ui", "widgets"},
    "html": {"base", "files", "markup", "display", "ui", "widgets", "html"},
}
# The render device is the engine's bottom layer; the scene and the world sit
# on it and on each other (a world is a scene's, and derives from its base).
ENGINE_RANK = {"device": 0, "scene": 1, "world": 1}
# The application's folders, bottom up: the floor (configuration, the window
# context, the screen framework), the network layer, the market data, then
# the screen areas, each of which sees the lower ones, and the roof (the
# application core, sign-in, the main frame, the program's window), which
# sees everything. A folder includes its own and lower-ranked folders only;
# folders of one rank do not include each other. A new folder gets its rank
# here before its files include or are included by another folder's.
SOURCE_RANK = {
    "frame": 0,
    "net": 1,
    "market": 2,
    "dialogs": 3,
    "lists": 4,
    "realtime": 5,
    "charts": 6,
    "flow": 6,
    "fundamentals": 6,
    "overview": 6,
    "shell": 7,
}
PLATFORM_ONLY = ("X11/", "EGL/", "curl/", "mbedtls/")
CODE_DIRS = ("Vexo", "platform", "engine", "source")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def area_of(parts):
    """(top folder, sub folder or None) of a path split into parts."""
    top = parts[0]
    sub = parts[1] if len(parts) > 2 else None
    return top, sub


def check_include(src_parts, target, system):
    """Returns a reason when the file at src_parts may not include target."""
    top, sub = area_of(src_parts)
    if system:
        if top != "platform" and target.startswith(PLATFORM_ONLY):
            return "only platform/ includes <%s>" % target
        return None
    tparts = target.split("/")
    ttop = tparts[0]
    if ttop not in CODE_DIRS:
        return None  # a header next to the file, or a test helper
    tsub = tparts[1] if len(tparts) > 2 else None
    if top == "Vexo":
        if ttop != "Vexo":
            return "Vexo/ includes only Vexo/"
        if sub in VEXO_SEES and tsub not in VEXO_SEES[sub]:
            return "Vexo/%s may not include Vexo/%s" % (sub, tsub)
        return None
    if top == "platform":
        if ttop in ("source", "engine"):
            return "platform/ includes only Vexo/ and platform/"
        return None
    if top == "engine":
        if ttop not in ("Vexo", "engine"):
            return "engine/ includes only Vexo/ and engine/"
        if ttop == "engine" and sub in ENGINE_RANK and tsub in ENGINE_RANK:
            if ENGINE_RANK[tsub] > ENGINE_RANK[sub]:
                return "engine/%s may not include engine/%s" % (sub, tsub)
        return None
    if top == "source":
        # source/ sees every layer below it, and its own folders by rank.
        if ttop == "source" and sub and tsub and tsub != sub:
            for folder in (sub, tsub):
                if folder not in SOURCE_RANK:
                    return "source/%s has no rank in SOURCE_RANK" % folder
            if SOURCE_RANK[tsub] >= SOURCE_RANK[sub]:
                return "source/%s may not include source/%s" % (sub, tsub)
        return None
    return None


def check_tree(root):
    problems = []
    for rel, path in codetree.code_files(root, CODE_DIRS, (".h", ".cpp", ".c", ".hpp")):
        parts = rel.split("/")
        top, name = parts[0], parts[-1]
        if len(parts) == 2 and top == "Vexo":
            problems.append("%s: Vexo/ holds its code in area folders" % rel)
        if len(parts) == 2 and top == "source" and name != "main.cpp":
            problems.append("%s: source/ holds its code in subsystem folders" % rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            reason = check_include(parts, m.group(2), m.group(1) == "<")
            if reason:
                line = text.count("\n", 0, m.start()) + 1
                problems.append("%s:%d: #include %s%s%s: %s" % (
                    rel, line, m.group(1), m.group(2), ">" if m.group(1) == "<" else '"', reason))
    return problems


def main(argv):
    return codetree.run_check(argv, check_tree, "check_includes: %d include(s) break the layer order")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
