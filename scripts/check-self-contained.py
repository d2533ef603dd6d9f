#!/usr/bin/env python3
"""Checks that every source and header compiles on its own.

A batched (unity) build compiles several files as one, so a file that leaves
out an include another file of its batch makes passes there and breaks the
next per-file build. Each source file is parsed alone with its target's flags
from compile_commands.json (precompiled headers included: every build has
them); each header is parsed alone, as the only include of an empty file,
without precompiled headers, since it is included from other targets too.

Usage: scripts/check-self-contained.py [BUILD_DIR] [-j N] [--since COMMIT]
  --since COMMIT  only the files changed since COMMIT (default: all of them)
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("src", "tests", "bench", "tools")


def entries(build):
    """(source file, argument list, working directory) for every file the
    build compiles, unity batches opened into their members."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)
    result = {}
    for entry in database:
        args = entry.get("arguments") or shlex.split(entry["command"])
        file = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        members = [file]
        if re.search(r"/unity_\d+_cxx\.cxx$", file):
            with open(file) as unity:
                members = re.findall(r'#include "([^"]+)"', unity.read())
        for member in members:
            if member.startswith(ROOT + os.sep):
                result.setdefault(member, (args, entry["directory"], file))
    return result


def syntax_only(args, source, precompiled):
    """The compile command turned into a syntax check of `source`."""
    out = []
    skip = False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        if not precompiled:
            if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
                skip = True
                continue
            if a == "-Winvalid-pch":
                continue
        out.append(a)
    # The compiled file is the last argument of CMake's commands.
    out = out[:-1] if out and os.path.basename(out[-1]).split(".")[-1] in ("cpp", "cxx", "cc") else out
    if out and os.path.basename(out[0]) == "ccache":
        out = out[1:]
    return out + ["-fsyntax-only", source]


INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]', re.M)


def includes_dropped(commit, path):
    """Whether the header at `path` includes less than it did at `commit`."""
    old = subprocess.run(["git", "-C", ROOT, "show", f"{commit}:{os.path.relpath(path, ROOT)}"],
                         capture_output=True, text=True, errors="replace")
    if old.returncode != 0:
        return False  # new since then: nothing relied on it
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            now = set(INCLUDE.findall(f.read()))
    except OSError:
        return True
    return bool(set(INCLUDE.findall(old.stdout)) - now)


def changed_since(commit, files):
    """The files changed since `commit`, and those that include directly a
    changed header that dropped an include: they may have relied on it, and
    a batch-mate can hide that. A header's other changes need no includer
    checked again: the batched build compiles every includer anyway."""
    listing = subprocess.run(["git", "-C", ROOT, "diff", "--name-only", "--diff-filter=AMR", commit, "--"],
                             check=True, capture_output=True, text=True).stdout
    changed = {os.path.join(ROOT, line) for line in listing.split()}
    dropping = [f for f in changed if f.endswith(".h") and includes_dropped(commit, f)]
    headers = {os.path.relpath(f, os.path.join(ROOT, "src")) for f in dropping}
    headers |= {os.path.relpath(f, os.path.join(ROOT, "tests")) for f in dropping}
    if headers:
        pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
        for f in files:
            try:
                with open(f, encoding="utf-8", errors="replace") as text:
                    if any(name in headers for name in pattern.findall(text.read())):
                        changed.add(f)
            except OSError:
                pass
    return changed


def includer_flags(header, sources):
    """The flags of a source beside `header` that includes it: a folder's
    targets may differ in their include paths (the tools that reach into
    bench/, the icon renderer that does not)."""
    name = os.path.basename(header)
    folder = os.path.dirname(header)
    for source, value in sorted(sources.items()):
        if os.path.dirname(source) != folder:
            continue
        try:
            with open(source, encoding="utf-8", errors="replace") as f:
                if f'#include "{name}"' in f.read():
                    return value
        except OSError:
            continue
    return None

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, os.environ.get("BUILD_DIR", "build")))
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--since")
    options = parser.parse_args()

    sources = entries(os.path.abspath(options.build))
    by_folder = {}
    for source, value in sources.items():
        by_folder.setdefault(os.path.dirname(source), value)

    headers = []
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            headers += [os.path.join(directory, n) for n in names if n.endswith(".h")]
    wanted = None
    if options.since:
        wanted = changed_since(options.since, list(sources) + headers)

    scratch = tempfile.mkdtemp(prefix="self-contained-")
    jobs = []
    for source, (args, directory, _) in sorted(sources.items()):
        if wanted is None or source in wanted:
            jobs.append((source, directory, syntax_only(args, source, precompiled=True)))
    for header in sorted(headers):
        if wanted is not None and header not in wanted:
            continue
        base = os.path.splitext(header)[0]
        # The flags of the header's own source, else of one beside it, else
        # of any file in its top folder.
        found = sources.get(base + ".cpp") or includer_flags(header, sources) or by_folder.get(os.path.dirname(header))
        if not found:
            top = os.path.relpath(header, ROOT).split(os.sep)[0]
            found = next((v for k, v in sorted(by_folder.items())
                          if os.path.relpath(k, ROOT).split(os.sep)[0] == top), None)
        if not found:
            print(f"no flags for {os.path.relpath(header, ROOT)}", file=sys.stderr)
            continue
        args, directory, _ = found
        unit = os.path.join(scratch, os.path.relpath(header, ROOT).replace(os.sep, "_") + ".cpp")
        with open(unit, "w") as f:
            f.write(f'#include "{header}"\n')
        jobs.append((header, directory, syntax_only(args, unit, precompiled=False)))

    # A range that changed no C++ (documents, catalogs) has nothing to
    # break; a build whose compile commands name no file is not checked.
    if not jobs:
        if options.since:
            print(f"no C++ source or header changed since {options.since}: nothing to check")
            return 0
        print(f"no files to check: {options.build} compiles nothing", file=sys.stderr)
        return 1

    def run(job):
        path, directory, command = job
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return path, done.returncode, done.stderr

    started = time.monotonic()
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.j)) as pool:
        for path, code, errors in pool.map(run, jobs):
            if code != 0:
                failures += 1
                print(f"--- {os.path.relpath(path, ROOT)} does not compile on its own:\n{errors}", file=sys.stderr)
    shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(jobs) - failures} of {len(jobs)} files compile on their own "
          f"({time.monotonic() - started:.0f} s, {options.j} jobs)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
