"""The standalone-compile check: small trees, checked by tools/check_standalone.py."""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "check_standalone.py")

STRING_H = "#pragma once\n#include <string>\ninline std::string Name() { return \"n\"; }\n"
PALETTE_H = "#pragma once\nconstexpr int kRise = 1;\n"
# A hub: the first include of three files, so the check precompiles it.
HUB_H = "#pragma once\n#include <string>\nstruct Hub { std::string name; };\n"


def user(body, first='#include "source/a/hub.h"'):
    return first + "\n" + body + "\n"


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text.replace("@ROOT@", root))


STATS = re.compile(r"check_standalone: (\d+) compiled, (\d+) from the cache")


def check(root, cache, build=None):
    """(exit status, stdout, (compiles run, files from the cache)) of one run
    of the check on the tree at root, remembering passes in cache."""
    args = [sys.executable, SCRIPT, root, "--jobs", "2"]
    args += ["--cache", cache] if cache else ["--no-cache"]
    if build:
        args += ["--build", build]
    done = subprocess.run(args, capture_output=True, text=True, timeout=600)
    stats = STATS.search(done.stderr)
    return done.returncode, done.stdout, stats and (int(stats.group(1)), int(stats.group(2)))


def run_check(files, build=None):
    """Writes {path: text} into a fresh tree (@ROOT@ stands for its folder)
    and runs the check on it, with a cache of its own; build: a
    compile_commands.json's entries, as (file, options), written into a build
    folder in the tree."""
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as cache:
        write_tree(root, files)
        folder = None
        if build is not None:
            folder = os.path.join(root, "build")
            os.makedirs(folder, exist_ok=True)
            entries = [{"directory": folder, "file": os.path.join(root, f),
                        "command": "clang++-14 %s -c %s -o x.o" % (o.replace("@ROOT@", root), os.path.join(root, f))}
                       for f, o in build]
            with open(os.path.join(folder, "compile_commands.json"), "w") as f:
                json.dump(entries, f)
        rc, out, _ = check(root, cache, folder)
        return rc, out


def cache_entries(cache):
    return [os.path.join(d, n) for d, _, names in os.walk(cache) for n in names]


def truncate_entries(root, cache):
    for entry in cache_entries(cache):
        with open(entry, "w") as f:
            f.write('{"format": "morvanteska-standalone-1", "ke')


def swap_entries(root, cache):
    # Each entry under another's name: whole, and its files unchanged, but
    # not the result it is filed as.
    entries = sorted(cache_entries(cache))
    texts = []
    for entry in entries:
        with open(entry) as f:
            texts.append(f.read())
    for entry, text in zip(entries, texts[1:] + texts[:1]):
        with open(entry, "w") as f:
            f.write(text)


def edit(path, text):
    def change(root, cache):
        write_tree(root, {path: text})
    return change


class CheckStandaloneTest(unittest.TestCase):
    def test_trees(self):
        cases = [
            # (what, tree, the files named, each with a word of its error)
            ("a good tree", {
                "source/a/names.h": STRING_H,
                "source/a/names.cpp": '#include "source/a/names.h"\nstd::string Other() { return Name(); }\n',
                "Vexo/b/size.h": "#pragma once\n#include <cstddef>\nstd::size_t Size();\n",
                "tests/support/helper.h": '#pragma once\n#include "source/a/names.h"\n',
            }, {}),
            ("a header missing an include", {
                "source/a/names.h": "#pragma once\ninline std::string Name() { return \"n\"; }\n",
            }, {"source/a/names.h": "std"}),
            ("a source that relies on its neighbour in a batch", {
                "source/a/palette.h": PALETTE_H,
                "source/a/up.cpp": '#include "source/a/palette.h"\nint Up() { return kRise; }\n',
                "source/a/legal.cpp": "int Legal() { return kRise; }\n",
            }, {"source/a/legal.cpp": "kRise"}),
            ("a header proven by its source's first include fails with it", {
                "source/a/names.h": "#pragma once\ninline std::string Name() { return \"n\"; }\n",
                "source/a/names.cpp": '#include "source/a/names.h"\n#include <string>\n',
            }, {"source/a/names.h": "std", "source/a/names.cpp": "std"}),
            ("a helper of the tests missing an include", {
                "tests/support/wait.h": "#pragma once\ninline void Wait() { std::this_thread::yield(); }\n",
                "tests/source/a/wait_test.cpp": "int main() {}\n",  # not a shared helper
            }, {"tests/support/wait.h": "std"}),
            ("the users of a precompiled hub still need their own includes", {
                "source/a/hub.h": HUB_H,
                "source/a/one.cpp": user("Hub one;"),
                "source/a/two.cpp": user("std::vector<Hub> two;"),
                "source/a/three.cpp": user("#include <vector>\nstd::vector<Hub> three;"),
                "source/a/four.h": user("std::vector<Hub> Four();", '#pragma once\n#include "source/a/hub.h"'),
            }, {"source/a/two.cpp": "vector", "source/a/four.h": "vector"}),
            ("a broken hub is named, its users still checked", {
                "source/a/hub.h": "#pragma once\nstruct Hub { std::string name; };\n",
                "source/a/one.cpp": user("#include <string>\nHub one;"),
                "source/a/two.cpp": user("int two;"),
                "source/a/three.cpp": user("int three;"),
            }, {"source/a/hub.h": "std", "source/a/one.cpp": "std", "source/a/two.cpp": "std",
                "source/a/three.cpp": "std"}),
            ("files that start with the same system headers share them and still need the rest", {
                # <string> precompiled once for the three; c.cpp's vector
                # comes from no include of its own.
                "source/a/a.cpp": "#include <string>\nstd::string a;\n",
                "source/a/b.cpp": "#include <string>\n#include <vector>\nstd::vector<std::string> b;\n",
                "source/a/c.cpp": "#include <string>\nstd::vector<int> c;\n",
                "source/a/d.h": "#pragma once\n#include <string>\n#include <cassert>\ninline int D() { assert(1); return 0; }\n",
                "source/a/e.cpp": '#include "source/a/d.h"\n#include <cassert>\nint e = D();\n',
            }, {"source/a/c.cpp": "vector"}),
            ("a header without #pragma once is no prefix", {
                # Precompiled, names.h would be read again by the file's own
                # include of it, and its struct defined twice.
                "source/a/hub.h": HUB_H,
                "source/a/names.h": '#include "source/a/hub.h"\nstruct Names { Hub hub; };\n',
                "source/a/one.cpp": user("Hub one;", '#include "source/a/names.h"'),
                "source/a/two.cpp": user("Hub two;", '#include "source/a/names.h"'),
                "source/a/three.cpp": user("std::vector<Hub> three;", '#include "source/a/names.h"'),
            }, {"source/a/three.cpp": "vector"}),
        ]
        for what, tree, named in cases:
            with self.subTest(what):
                rc, out = run_check(tree)
                self.assertEqual(rc == 0, not named, out)
                lines = {line.split(": ", 1)[0]: line for line in out.splitlines()}
                self.assertEqual(set(lines), set(named), out)
                for path, word in named.items():
                    self.assertIn("error:", lines[path])
                    self.assertIn(word, lines[path])

    def test_flags_from_the_build(self):
        # Each file gets its own options from compile_commands.json, those of
        # a batch (unity build) for the batch's sources, and a header those of
        # a source that includes it; a precompiled or forced include is left
        # out, since it would supply what the file does not include.
        needs_define = "#pragma once\n#ifndef MORV_FLAG\n#error built without its flags\n#endif\n"
        tree = {
            "source/a/flagged.h": needs_define,
            "source/a/flagged.cpp": '#include "source/a/flagged.h"\n',
            "source/a/other.cpp": '#include "source/a/flagged.h"\nint other;\n',
            "source/a/forced.h": "#pragma once\n#include <string>\n",
            "source/a/relies.cpp": "std::string relies;\n",
            "source/a/leans.cpp": "std::string leans;\n",
            "build/unity_0_cxx.cxx": '#include "@ROOT@/source/a/flagged.cpp"\n#include "@ROOT@/source/a/other.cpp"\n',
        }
        flags = "-std=c++17 -I@ROOT@ -DMORV_FLAG=1"
        # As CMake hands a test program its precompiled header, and by hand.
        forced = " -Xclang -include -Xclang @ROOT@/source/a/forced.h"
        by_hand = " -include @ROOT@/source/a/forced.h"
        cases = [
            # (compile_commands.json entries, the files named)
            ([("build/unity_0_cxx.cxx", flags), ("source/a/relies.cpp", flags + forced),
              ("source/a/leans.cpp", flags + by_hand)], {"source/a/relies.cpp", "source/a/leans.cpp"}),
            ([("build/unity_0_cxx.cxx", "-std=c++17 -I@ROOT@"), ("source/a/relies.cpp", flags),
              ("source/a/leans.cpp", flags)],
             {"source/a/flagged.h", "source/a/flagged.cpp", "source/a/other.cpp", "source/a/relies.cpp",
              "source/a/leans.cpp"}),
        ]
        for build, named in cases:
            with self.subTest(build=build):
                rc, out = run_check(tree, build)
                self.assertEqual(rc == 0, not named, out)
                self.assertEqual({line.split(": ", 1)[0] for line in out.splitlines()}, named, out)

    def test_cache(self):
        # A source that reaches <string> only through two headers, and three
        # users of a precompiled hub whose own include brings <vector>.
        tree = {
            "source/a/base.h": "#pragma once\n#include <string>\n",
            "source/a/mid.h": '#pragma once\n#include "source/a/base.h"\n',
            "source/a/name.cpp": '#include "source/a/mid.h"\nstd::string name;\n',
            "source/a/list.h": "#pragma once\n#include <vector>\n",
            "source/a/hub.h": '#pragma once\n#include "source/a/list.h"\nstruct Hub { std::vector<int> v; };\n',
            "source/a/one.cpp": user("std::vector<Hub> one;"),
            "source/a/two.cpp": user("Hub two;"),
            "source/a/three.cpp": user("Hub three;"),
        }
        failing = dict(tree, **{"source/a/legal.cpp": "int Legal() { return kRise; }\n"})
        cases = [
            # (what, tree, cache or not, the change between the runs, the
            #  files the second run names, whether it compiles anything)
            ("an unchanged tree compiles nothing", tree, True, None, {}, False),
            ("a header that a cached source reaches loses an include", tree, True,
             edit("source/a/mid.h", "#pragma once\n"), {"source/a/name.cpp": "std"}, True),
            ("a header that a hub's users reach loses an include", tree, True,
             edit("source/a/list.h", "#pragma once\n"),
             {"source/a/hub.h": "std", "source/a/one.cpp": "std",
              "source/a/two.cpp": "std", "source/a/three.cpp": "std"}, True),
            ("a cached source changes", tree, True,
             edit("source/a/name.cpp", '#include "source/a/mid.h"\nstd::vector<int> name;\n'),
             {"source/a/name.cpp": "vector"}, True),
            ("a truncated entry is ignored", tree, True, truncate_entries, {}, True),
            ("an entry filed under another's name is ignored", tree, True, swap_entries, {}, True),
            ("a failure is not remembered", failing, True, None, {"source/a/legal.cpp": "kRise"}, True),
            ("without the cache every file is compiled", tree, False, None, {}, True),
        ]
        for what, files, cached, change, named, compiles in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as root, \
                    tempfile.TemporaryDirectory() as cache:
                cache = cache if cached else None
                write_tree(root, files)
                _, _, (first, _) = check(root, cache)
                if change:
                    change(root, cache)
                rc, out, (compiled, from_cache) = check(root, cache)
                self.assertEqual(rc == 0, not named, out)
                lines = {line.split(": ", 1)[0]: line for line in out.splitlines()}
                self.assertEqual(set(lines), set(named), out)
                for path, word in named.items():
                    self.assertIn(word, lines[path])
                if compiles:
                    self.assertGreater(compiled, 0)
                else:
                    self.assertEqual((compiled, from_cache > 0), (0, True))
                if change in (truncate_entries, swap_entries) or not cached:
                    self.assertEqual((compiled, from_cache), (first, 0))


if __name__ == "__main__":
    unittest.main()
