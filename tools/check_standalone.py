#!/usr/bin/python3
"""Checks that every file compiles on its own: includes what it uses.

  tools/check_standalone.py [--build DIR] [--jobs N] [ROOT]

Compiles each .cpp and each header of source/, Vexo/, engine/, platform/ and
the shared helpers of tests/support/ and bench/support/ alone, with
-fsyntax-only; a header through a translation unit of the one line
`#include "the/header.h"`. A batched (unity) build and a test program's
precompiled header both hide a missing include, because a neighbour has
already included it: so each file is compiled outside its batch and without
the precompiled header.

Each file gets the include paths, defines and options the build gives it,
read from DIR/compile_commands.json of a configured build (batched or not: a
batch's sources take the batch's flags). A header takes those of a source that
includes it, one in its own folder first; a file the build does not compile,
those of the nearest source around it. Without --build (a small tree of its
own) every file gets `-std=c++17 -I ROOT`.

Two shortcuts keep it to minutes, and neither weakens it:
- A header that is the first include of a source is proven by that source, so
  it is not compiled again, unless that source fails.
- The include lines a file starts with (nothing but comments and `#pragma
  once` before or between them), expanded, are exactly how its translation
  unit starts; so are those its first header starts with, and so on down.
  Such a run of headers, common to several files of the same flags, is
  compiled once into a precompiled header, and the files start from it: with
  `#pragma once` on every header of the run (or the include guards of the
  system's headers, such as <string>, which a run may hold too), their own
  include lines of them add nothing, and what they see is what they would see
  compiling alone. A header precompiled alone is proven by that.

A pass is remembered (in ${XDG_CACHE_HOME:-~/.cache}/morvanteska/standalone/,
or --cache DIR; --no-cache to do without): a file is not compiled again while
the compiler, its command line and the content of the file and of every file
its compile read (the compiler's own list of them, -MD, with those of the
precompiled header it started from) are unchanged. A failure is never
remembered, and an entry that cannot be read or does not match is ignored.

Prints each file that does not compile alone with its first error, and exits 1
if there is any; on stderr, how many compiles it ran and how many files it
took from the cache.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import shutil
import sys
import tempfile
import threading

import codetree

CHECKED_DIRS = ("source", "Vexo", "engine", "platform", "tests/support", "bench/support")
COMPILER = "clang++-14"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Options that name the build's outputs or a precompiled header: a standalone
# compile writes nothing, and must not see what the header would supply.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ", "-include", "-include-pch"}
DROP = {"-c", "-MD", "-MMD", "-Winvalid-pch", "-fpch-instantiate-templates"}


def source_flags(command, directory):
    """(compiler, options) of one compile_commands.json command, without its
    input, output and precompiled header."""
    args = shlex.split(command)
    compiler, rest, options = args[0], args[1:], []
    i = 0
    while i < len(rest):
        a = rest[i]
        if a in DROP_WITH_VALUE:
            i += 2
            continue
        if a == "-Xclang" and i + 1 < len(rest) and rest[i + 1] in DROP_WITH_VALUE:
            i += 4  # -Xclang -include -Xclang FILE
            continue
        if a in DROP or not a.startswith("-") and a.endswith((".cpp", ".cxx", ".cc", ".c")):
            i += 1
            continue
        if a.startswith("-I") and len(a) > 2 and not os.path.isabs(a[2:]):
            a = "-I" + os.path.normpath(os.path.join(directory, a[2:]))
        options.append(a)
        i += 1
    return compiler, options


def read_build(build, root):
    """{path relative to root: (compiler, options)} of every source the build
    at build compiles; the sources of a unity batch take the batch's."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    flags = {}
    root = os.path.realpath(root)
    for e in entries:
        command = e.get("command") or " ".join(shlex.quote(a) for a in e["arguments"])
        file = os.path.realpath(os.path.join(e["directory"], e["file"]))
        compiled = source_flags(command, e["directory"])
        members = [file]
        if os.path.basename(file).startswith("unity_"):
            with open(file) as f:
                members = [os.path.realpath(m) for m in INCLUDE.findall(f.read())]
        for m in members:
            rel = os.path.relpath(m, root).replace(os.sep, "/")
            if not rel.startswith("../"):
                flags.setdefault(rel, compiled)
    return flags


def resolve(include, rel, root, options):
    """The tree-relative path of a quoted include in the file rel, looked up
    as the compiler does (its folder, then each -I folder), or None."""
    folders = [os.path.join(root, os.path.dirname(rel))]
    folders += [o[2:] for o in options if o.startswith("-I") and len(o) > 2]
    for folder in folders:
        full = os.path.normpath(os.path.join(folder, include))
        if os.path.isfile(full):
            found = os.path.relpath(full, root).replace(os.sep, "/")
            return None if found.startswith("../") else found
    return None


PRAGMA_ONCE = re.compile(r"^\s*#\s*pragma\s+once\s*$", re.M)
# A run of leading includes is precompiled once it starts this many files.
HUB_USERS = 3


# Any include line: "a/b.h" (group 1) or <a> (group 2).
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def leading_includes(text):
    """The includes a file starts with, one after the other (with nothing but
    comments, blank lines and `#pragma once` before or between them): a
    quoted one as its name, a system one as "<name>"."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    found = []
    for line in text.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line or PRAGMA_ONCE.match(line):
            continue
        m = ANY_INCLUDE.match(line)
        if not m:
            break
        found.append(m.group(1) if m.group(1) else "<%s>" % m.group(2))
    return found


def first_include(text):
    """The first line of a file when it is a quoted include, else None."""
    found = leading_includes(text)
    return found[0] if found and not found[0].startswith("<") else None


def prefixes(rel, texts, options, root):
    """The runs of headers whose expansion is exactly how rel's translation
    unit starts, largest first. rel's leading includes A, B, C: the
    translation unit starts with A, B and C expanded, then with A and B, then
    with A; and A's leading includes, expanded, start A's expansion. Only
    headers with `#pragma once` count, since only then does rel's own include
    of one, after it was precompiled, add nothing; and system headers
    ("<name>"), which keep to their include guards (the few meant to be read
    again, such as <cassert>, read again the same). A run is not followed
    into a system header."""
    runs, current, seen = [], rel, {rel}
    while True:
        run = []
        for inc in leading_includes(texts[current]):
            if inc.startswith("<"):
                target = inc
            else:
                target = resolve(inc, current, root, options)
                if not target or target not in texts or not PRAGMA_ONCE.search(texts[target]):
                    break
            if target in seen:
                break
            run.append(target)
            seen.add(target)
        if not run:
            return runs
        runs += [tuple(run[:k]) for k in range(len(run), 0, -1)]
        current = run[0]
        if current.startswith("<"):
            return runs


def plan(root, build_flags):
    """([(rel, compiler, options)] of the files to compile, {header: the
    source whose first include it is}) for the tree at root."""
    default = (COMPILER, ["-std=c++17", "-I" + root])
    files = [rel for rel, _ in codetree.code_files(root, CHECKED_DIRS)]
    sources = [r for r in files if r.endswith(".cpp")]
    texts = {}
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            texts[rel] = f.read()

    def nearest(rel):
        """The flags of a compiled source in rel's folder or the nearest one
        above it."""
        folder = os.path.dirname(rel)
        while folder:
            for other in sorted(build_flags):
                if os.path.dirname(other) == folder:
                    return build_flags[other]
            folder = os.path.dirname(folder)
        return default

    flags = {}
    for rel in sources:
        flags[rel] = build_flags.get(rel) or (nearest(rel) if build_flags else default)
    # Who includes each header, among every source the build compiles (the
    # test programs' too: they are the ones that use the test helpers).
    includers = {}
    for src, compiled in sorted(build_flags.items()):
        path = os.path.join(root, src)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            target = resolve(inc, src, root, compiled[1])
            if target:
                includers.setdefault(target, []).append(src)
    proven_by = {}
    for src in sources:
        inc = first_include(texts[src])
        target = inc and resolve(inc, src, root, flags[src][1])
        if target and target.endswith(".h") and target in texts:
            proven_by.setdefault(target, src)
    for rel in files:
        if not rel.endswith(".h"):
            continue
        users = includers.get(rel, [])
        own = [u for u in users if os.path.dirname(u) == os.path.dirname(rel)]
        if rel in proven_by:
            flags[rel] = flags[proven_by[rel]]
        elif own or users:
            flags[rel] = build_flags[(own or users)[0]]
        else:
            flags[rel] = nearest(rel) if build_flags else default
    return [(rel,) + flags[rel] for rel in files], proven_by, texts


def compile_alone(root, rel, compiler, options, pch=None, emit=None, depfile=None):
    """None when the file compiles alone, else its first error. pch: a
    precompiled header of its leading chain to start from; emit: where to
    write a precompiled header of the file (a header) instead; depfile: where
    the compiler lists the files it read."""
    command = [compiler] + options + ["-w"]
    if depfile:
        command += ["-MD", "-MF", depfile]
    if pch:
        command += ["-include-pch", pch]
    if emit:
        command += ["-x", "c++-header", os.path.join(root, rel), "-o", emit]
        stdin = None
    elif rel.endswith(".h"):
        command += ["-fsyntax-only", "-x", "c++", "-"]
        stdin = '#include "%s"\n' % rel
    else:
        command += ["-fsyntax-only", os.path.join(root, rel)]
        stdin = None
    done = subprocess.run(command, input=stdin, cwd=root, capture_output=True, text=True)
    if done.returncode == 0:
        return None
    lines = done.stderr.splitlines()
    errors = [l for l in lines if "error:" in l] or lines or ["%s exited with %d" % (compiler, done.returncode)]
    return errors[0].replace(root.rstrip("/") + "/", "")


CACHE_FORMAT = "morvanteska-standalone-1"


def read_depfile(path, root):
    """The files a Makefile-style dependency list (-MD) names, as absolute
    paths; None when it cannot be read."""
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return None
    if ": " not in text:
        return None
    words = re.split(r"(?<!\\)\s+", text.split(": ", 1)[1])
    return sorted({os.path.normpath(os.path.join(root, w.replace("\\ ", " "))) for w in words if w})


class ResultCache:
    """The files that compiled alone, each under a key of the compiler, its
    command line and the file, with the content hash of every file the
    compile read. An entry counts only while each of those files is
    unchanged."""

    def __init__(self, folder):
        self.folder = folder
        self.hashes = {}
        self.lock = threading.Lock()
        self.identities = {}

    def identity(self, compiler):
        """What tells one compiler from another: its version text and its
        binary's content."""
        with self.lock:
            if compiler in self.identities:
                return self.identities[compiler]
        try:
            version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
            binary = os.path.realpath(shutil.which(compiler) or compiler)
        except OSError:
            version, binary = "", compiler
        found = [version, binary, self.content(binary)]
        with self.lock:
            self.identities[compiler] = found
        return found

    def content(self, path):
        """The sha256 of a file's content (once per run), None if unreadable."""
        with self.lock:
            if path in self.hashes:
                return self.hashes[path]
        digest = hashlib.sha256()
        try:
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    digest.update(block)
            found = digest.hexdigest()
        except OSError:
            found = None
        with self.lock:
            self.hashes[path] = found
        return found

    def key(self, root, rel, compiler, options):
        text = json.dumps([CACHE_FORMAT, self.identity(compiler), list(options), root, rel])
        return hashlib.sha256(text.encode("utf-8", "surrogateescape")).hexdigest()

    def path(self, key):
        return os.path.join(self.folder, key[:2], key + ".json")

    def passed(self, key):
        """True when an entry for key exists, is whole and ours, and every
        file it depends on is as it was."""
        try:
            with open(self.path(key), encoding="utf-8") as f:
                entry = json.load(f)
            if not isinstance(entry, dict) or entry.get("format") != CACHE_FORMAT or entry.get("key") != key:
                return False
            deps = entry.get("deps")
            if not isinstance(deps, dict) or not deps:
                return False
            return all(isinstance(p, str) and isinstance(h, str) and self.content(p) == h
                       for p, h in deps.items())
        except (OSError, ValueError, UnicodeDecodeError):
            return False

    def remember(self, key, deps):
        """Records a pass; deps: every file its compile read. Written to a
        temporary file and renamed, so a reader never sees half an entry."""
        hashed = {}
        for p in deps:
            h = self.content(p)
            if h is None:
                return  # a file that cannot be read again cannot vouch for it
            hashed[p] = h
        path = self.path(key)
        try:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".entry.")
            try:
                with os.fdopen(fd, "w", encoding="utf-8") as f:
                    json.dump({"format": CACHE_FORMAT, "key": key, "deps": hashed}, f)
                os.replace(temporary, path)
            except BaseException:
                os.unlink(temporary)
                raise
        except OSError:
            pass  # a cache that cannot be written only costs time


def default_cache():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "morvanteska", "standalone")


def check_tree(root, build, jobs, cache=None, stats=None):
    """[(rel, first error)] of every file that does not compile alone. cache:
    a ResultCache of earlier passes, or None; stats: a dict that gets the
    number of compiles run and of files taken from the cache."""
    root = os.path.realpath(root)
    build_flags = read_build(build, root) if build else {}
    work, proven_by, texts = plan(root, build_flags)
    by_rel = {w[0]: w for w in work}
    failed = {}
    counts = {"compiled": 0, "cached": 0}
    todo = [w for w in work if w[0] not in proven_by]
    # The hubs: runs of headers that start the translation units of several
    # files of one set of flags. A header's own translation unit
    # (`#include "it.h"`) starts as the header does.
    runs, users = {}, {}
    for rel, compiler, options in todo:
        key = (compiler, tuple(options))
        runs[rel] = (key, prefixes(rel, texts, options, root))
        for seq in runs[rel][1]:
            users[(key, seq)] = users.get((key, seq), 0) + 1
    # Each file starts from the largest run it shares with enough others.
    chosen = {}
    for rel, (key, file_runs) in runs.items():
        pick = next((r for r in file_runs if users[(key, r)] >= HUB_USERS), None)
        if pick:
            chosen[rel] = (key, pick)

    def cache_key(w):
        # A file's result does not depend on the precompiled header it
        # starts from (see above), only on the files it reads: so one key
        # serves it with or without one.
        return cache.key(root, *w) if cache else None

    def from_cache(batch):
        """The files of batch not proven by the cache."""
        if not cache:
            return list(batch)
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            known = list(pool.map(lambda w: cache.passed(cache_key(w)), batch))
        counts["cached"] += sum(known)
        return [w for w, k in zip(batch, known) if not k]

    def run(rel, compiler, options, pch=None, emit=None):
        """(first error or None, the files the compile read or None)."""
        with tempfile.NamedTemporaryFile(dir=scratch, suffix=".d", delete=False) as f:
            depfile = f.name
        error = compile_alone(root, rel, compiler, options, pch, emit, depfile if cache else None)
        deps = read_depfile(depfile, root) if cache and not error else None
        if deps is not None:
            # The scratch files (hub, precompiled header) go with this run:
            # what they hold is vouched for by the headers they name.
            deps = [d for d in deps if not d.startswith(scratch + os.sep)]
        os.unlink(depfile)
        with lock:
            counts["compiled"] += 1
        return error, deps

    def passed(w, deps, more=()):
        """Remembers a pass of w, whose compile read deps and more."""
        if cache and deps is not None:
            cache.remember(cache_key(w), sorted(set(deps) | set(more) | {os.path.join(root, w[0])}))

    def compile_all(batch):
        def one(item):
            rel, compiler, options, pch = item
            error, deps = run(rel, compiler, options, pch[1] if pch else None)
            if not error:
                passed((rel, compiler, options), deps, pch[2] if pch else ())
            return rel, error
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for rel, error in pool.map(one, batch):
                if error:
                    failed[rel] = error

    lock = threading.Lock()
    todo = from_cache(todo)
    # Only the hubs that a file still to compile starts from, or that prove
    # a header still to compile, are built.
    every_hub, hubs = set(chosen.values()), set()
    for rel, compiler, options in todo:
        key = (compiler, tuple(options))
        if rel in chosen:
            hubs.add(chosen[rel])
        if (key, (rel,)) in every_hub:
            hubs.add((key, (rel,)))
    with tempfile.TemporaryDirectory(prefix="check_standalone.") as scratch:
        builds = []
        for key, seq in sorted(hubs):
            name = os.path.join(scratch, "hub%d.h" % len(builds))
            with open(name, "w") as f:
                f.writelines("#include %s\n" % (h if h.startswith("<") else '"%s"' % os.path.join(root, h))
                             for h in seq)
            builds.append((key, seq, name))
        # A hub that does not build is left out: its files then start from
        # nothing, and name the fault themselves. A file that starts from a
        # hub read the hub's headers too: they are among what its pass
        # depends on.
        pchs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            done = pool.map(lambda b: run(b[2], b[0][0], list(b[0][1]), emit=b[2] + ".pch"), builds)
            for (key, seq, name), (error, deps) in zip(builds, done):
                if not error:
                    pchs[(key, seq)] = (key, name + ".pch", deps or [])
        rest = []
        for rel, compiler, options in todo:
            key = (compiler, tuple(options))
            if (key, (rel,)) in pchs:
                # Precompiled alone: proven.
                hub = pchs[(key, (rel,))]
                passed((rel, compiler, options), hub[2] if cache and hub[2] else None)
                continue
            rest.append((rel, compiler, options, pchs.get(chosen.get(rel))))
        compile_all(rest)
        # A header whose proving source failed is compiled itself: the fault
        # may be the source's or its own.
        again = from_cache([by_rel[h] for h, src in sorted(proven_by.items()) if src in failed and h not in failed])
        compile_all([w + (None,) for w in again])
    if stats is not None:
        stats.update(counts)
    return sorted(failed.items())


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", help="a configured build folder, for its compile_commands.json")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="compiles at once (default: the processors this process may use)")
    parser.add_argument("--cache", default=default_cache(),
                        help="where passes are remembered (default: %(default)s)")
    parser.add_argument("--no-cache", action="store_true", help="compile every file, remember nothing")
    args = parser.parse_args(argv[1:])
    cache = None if args.no_cache else ResultCache(os.path.abspath(args.cache))
    stats = {}
    problems = check_tree(args.root, args.build, max(1, args.jobs), cache, stats)
    print("check_standalone: %d compiled, %d from the cache" % (stats["compiled"], stats["cached"]),
          file=sys.stderr)
    for rel, error in problems:
        print("%s: does not compile alone: %s" % (rel, error))
    if problems:
        print("check_standalone: %d file(s) do not compile alone" % len(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
