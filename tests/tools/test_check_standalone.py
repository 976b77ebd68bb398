"""The standalone-compile check: small trees, checked by tools/check_standalone.py."""
import json
import os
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


def run_check(files, build=None):
    """Writes {path: text} into a fresh tree (@ROOT@ stands for its folder)
    and runs the check on it; build: a compile_commands.json's entries, as
    (file, options), written into a build folder in the tree."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        args = [sys.executable, SCRIPT, root, "--jobs", "2"]
        if build is not None:
            folder = os.path.join(root, "build")
            os.makedirs(folder, exist_ok=True)
            entries = [{"directory": folder, "file": os.path.join(root, f),
                        "command": "clang++-14 %s -c %s -o x.o" % (o.replace("@ROOT@", root), os.path.join(root, f))}
                       for f, o in build]
            with open(os.path.join(folder, "compile_commands.json"), "w") as f:
                json.dump(entries, f)
            args += ["--build", folder]
        done = subprocess.run(args, capture_output=True, text=True, timeout=600)
        return done.returncode, done.stdout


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


if __name__ == "__main__":
    unittest.main()
