#!/usr/bin/env python3
"""Plants small faults in the sources, one at a time, and prints those the suite lets through.

    tools/mutate.py [--sample N] [--seed S] [--list] [PATH ...]

PATH: files or folders of the source (default: src tools/simulator). Each mutant flips a
comparison, swaps a boolean or a logical operator, moves an off-by-one, or deletes a call; it is
built incrementally in a copy of the tree (build-mutate/, so the work tree is never touched) and
the suite is run on it. A mutant that does not build is skipped; one that every test passes is a
survivor, printed as FILE:LINE: original -> mutant, and kept in build-mutate/survivors.txt.
Over the whole tree this takes hours: run it by hand, on the part that changed, with --sample for
a first look. Not every survivor is a gap: some mutants change nothing anyone can see.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WORK = ROOT / "build-mutate"
TREE = WORK / "tree"
BUILD = WORK / "build"
# The suite takes well under a minute: past this a mutant has it waiting for something.
SUITE_SECONDS = 180

# (name, pattern, replacement): each match in a line is one mutant.
OPERATORS = [
    ("== to !=", r"(?<![=!<>])==(?!=)", "!="),
    ("!= to ==", r"!=", "=="),
    ("<= to <", r"(?<![<])<=", "<"),
    (">= to >", r"(?<![>])>=", ">"),
    ("< to <=", r"(?<=\s)<(?=\s)", "<="),
    ("> to >=", r"(?<=\s)>(?=\s)", ">="),
    ("&& to ||", r"&&", "||"),
    ("|| to &&", r"\|\|", "&&"),
    ("true to false", r"\btrue\b", "false"),
    ("false to true", r"\bfalse\b", "true"),
    ("+ 1 to - 1", r"\+ 1\b", "- 1"),
    ("- 1 to + 1", r"- 1\b", "+ 1"),
    ("! dropped", r"(?<=[(\s])!(?=[a-zA-Z_(])", ""),
]
# A statement that is a call alone on its line: deleting it is one mutant.
CALL = re.compile(r"^(\s+)(?:[A-Za-z_][\w:]*(?:->|\.))*[A-Za-z_][\w:]*\(.*\);\s*$")
SKIP = re.compile(r"^\s*(#|//|\*|/\*)|static_assert|Q_OBJECT|Q_SIGNALS|Q_EMIT\s")


def mutants(path):
    text = path.read_text(encoding="utf-8").split("\n")
    for number, line in enumerate(text, 1):
        if SKIP.search(line) or '"' in line and line.strip().startswith('"'):
            continue
        code = line.split("//")[0]
        for name, pattern, replacement in OPERATORS:
            for match in re.finditer(pattern, code):
                if inside_string(code, match.start()):
                    continue
                mutated = code[: match.start()] + replacement + code[match.end():]
                yield number, name, line, mutated + line[len(code):]
        if CALL.match(code) and not code.strip().startswith(("return", "delete")):
            yield number, "call deleted", line, CALL.match(code).group(1) + ";"


def inside_string(code, at):
    return code[:at].count('"') % 2 == 1 or code[:at].count("'") % 2 == 1


def sources(paths):
    for given in paths:
        path = (ROOT / given).resolve()
        files = [path] if path.is_file() else sorted(path.rglob("*.cpp"))
        for file in files:
            if "_windows" not in file.name:
                yield file.relative_to(ROOT)


def run(command, cwd, timeout):
    """The command's exit status; -1 when it ran past timeout seconds (it and all it started are
    ended then: a fault can make a test wait for a box nobody answers)."""
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return -1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="*", default=["src", "tools/simulator"])
    parser.add_argument("--sample", type=int, help="try only this many mutants, picked at random")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="print the mutants, run nothing")
    args = parser.parse_args()

    planned = [(file, *m) for file in sources(args.paths) for m in mutants(ROOT / file)]
    if args.sample:
        random.Random(args.seed).shuffle(planned)
        planned = sorted(planned[: args.sample], key=lambda m: (str(m[0]), m[1]))
    if args.list:
        for file, number, name, _, mutated in planned:
            print(f"{file}:{number}: {name}: {mutated.strip()}")
        return 0

    # A copy of the tree, so that a run stopped half-way leaves the sources as they were.
    if TREE.exists():
        shutil.rmtree(TREE)
    shutil.copytree(ROOT, TREE, ignore=shutil.ignore_patterns("build*", ".git"))
    BUILD.mkdir(parents=True, exist_ok=True)
    if run(["cmake", "-S", str(TREE), "-B", str(BUILD), "-DCMAKE_BUILD_TYPE=Debug",
            "-DRTR_BUILD_BENCH=OFF"], ROOT, None) != 0 or \
            run(["cmake", "--build", str(BUILD), "-j", str(os.cpu_count())], ROOT, None) != 0:
        print("mutate: the unmutated tree does not build", file=sys.stderr)
        return 2
    test = [str(ROOT / "tools/loopback-only.sh"), "ctest", "--test-dir", str(BUILD),
            "-j", str(os.cpu_count()), "--stop-on-failure", "--timeout", "120"]
    if run(test, ROOT, SUITE_SECONDS) != 0:
        print(f"mutate: the unmutated tree fails its tests (see {BUILD}/Testing/Temporary/"
              "LastTest.log)", file=sys.stderr)
        return 2

    survivors = []
    counts = {"killed": 0, "killed (the suite hung)": 0, "survived": 0, "did not build": 0}
    for index, (file, number, name, original, mutated) in enumerate(planned, 1):
        target = TREE / file
        saved = target.read_text(encoding="utf-8")
        lines = saved.split("\n")
        lines[number - 1] = mutated
        target.write_text("\n".join(lines), encoding="utf-8")
        try:
            if run(["cmake", "--build", str(BUILD), "-j", str(os.cpu_count())], ROOT, 1800) != 0:
                outcome = "did not build"
            else:
                status = run(test, ROOT, SUITE_SECONDS)
                if status == 0:
                    outcome = "survived"
                    survivors.append(
                        f"{file}:{number}: {name}: {original.strip()} -> {mutated.strip()}")
                else:
                    outcome = "killed" if status > 0 else "killed (the suite hung)"
        finally:
            target.write_text(saved, encoding="utf-8")
        counts[outcome] += 1
        print(f"[{index}/{len(planned)}] {outcome}: {file}:{number}: {name}", flush=True)
    # The last mutant's objects are rebuilt from the restored file on the next run.
    (WORK / "survivors.txt").write_text("".join(s + "\n" for s in survivors), encoding="utf-8")
    print()
    for survivor in survivors:
        print(survivor)
    caught = counts["killed"] + counts["killed (the suite hung)"]
    print(f"{caught} of {caught + counts['survived']} mutants caught "
          f"({counts['killed (the suite hung)']} by a suite that hung), "
          f"{counts['survived']} survived, {counts['did not build']} did not build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
