#!/usr/bin/env python3
"""Plants small faults in the sources, one at a time, and prints those the suite lets through.

    tools/mutate.py [--jobs N] [--under FOLDER] [--sample N] [--seed S] [--list] [PATH ...]

PATH: files or folders of the source (default: src tools/simulator); --under names a folder too.
Each mutant flips a comparison, swaps a boolean or a logical operator, moves an off-by-one, or
deletes a call; it is built incrementally in a copy of the tree (build-mutate/worker-K/, one a
worker, so the work tree is never touched) and the tests that can see it are run on it (all of
them for the core and the links; the window's for src/app; rtrctl's for src/ctl; the
simulator's users for tools/simulator). A mutant that does not build is skipped; one that every
test passes is a survivor, printed as FILE:LINE: original -> mutant, and kept in
build-mutate/survivors.txt. A test that fails is run again on the same mutant: one that passes
then is a flaky test, reported as such and not counted as a kill.
Over the whole tree this takes hours: run it by hand, on the part that changed, with --sample for
a first look. Not every survivor is a gap: some mutants change nothing anyone can see.
"""
import argparse
import os
import queue
import threading
import time
import random
import re
import shutil
import signal
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WORK = ROOT / "build-mutate"  # --work changes it, so that two runs can go at once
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


# The tests that can see a fault in a folder, in tiers run in turn: a mutant that a quick tier
# catches does not wait for the slow one. The core and the links reach every test.
PANEL_TESTS = (
    "tst_window|tst_closeguard|tst_trafficdisplay|tst_namedownloads|tst_commandline|tst_access|"
    "tst_keyboard|tst_keyboard_wm|tst_fit|tst_fit_150|tst_fit_200|tst_make|tst_serial",
    "tst_download|tst_endtoend|tst_faults",
)
TESTS_FOR = [
    ("src/ctl/", ("tst_rtrctl|tst_endtoend",)),
    ("tools/simulator/", ("tst_simulator|tst_rtrctl|tst_endtoend|tst_faults",)),
    ("src/app/", PANEL_TESTS),
]


def tests_for(file):
    """The tiers of tests for a file: (None,) is the whole suite at once."""
    for folder, tiers in TESTS_FOR:
        if str(file).startswith(folder):
            return tiers
    return (None,)


class Worker:
    """A copy of the tree and its build, where one mutant at a time is planted."""

    def __init__(self, number, cores):
        self.home = WORK / f"worker-{number}"
        self.tree = self.home / "tree"
        self.build = self.home / "build"
        self.cores = str(cores)

    def prepare(self):
        if self.tree.exists():
            shutil.rmtree(self.tree)
        shutil.copytree(ROOT, self.tree, ignore=shutil.ignore_patterns("build*", ".git"))
        self.build.mkdir(parents=True, exist_ok=True)
        if run(["cmake", "-S", str(self.tree), "-B", str(self.build), "-DCMAKE_BUILD_TYPE=Debug",
                "-DRTR_BUILD_BENCH=OFF"], ROOT, None) != 0 or \
                run(["cmake", "--build", str(self.build), "-j", self.cores], ROOT, None) != 0:
            return "the unmutated tree does not build"
        if self.test(None) != 0:
            return (f"the unmutated tree fails its tests (see {self.build}/Testing/Temporary/"
                    "LastTest.log)")
        return None

    def test(self, tests, again=False):
        command = [str(ROOT / "tools/loopback-only.sh"), "ctest", "--test-dir", str(self.build),
                   "-j", self.cores, "--timeout", "120"]
        if again:
            command.append("--rerun-failed")
        elif tests:
            command += ["-R", f"^({tests})$"]
        return run(command, ROOT, SUITE_SECONDS)

    def try_mutant(self, file, number, mutated):
        target = self.tree / file
        saved = target.read_text(encoding="utf-8")
        lines = saved.split("\n")
        lines[number - 1] = mutated
        target.write_text("\n".join(lines), encoding="utf-8")
        try:
            if run(["cmake", "--build", str(self.build), "-j", self.cores], ROOT, 1800) != 0:
                return "did not build"
            for tier in tests_for(file):
                status = self.test(tier)
                if status < 0:
                    return "killed (the suite hung)"
                # A kill only when the failing tests fail again on the same mutant.
                if status != 0:
                    return "killed" if self.test(None, again=True) != 0 else "flaky"
            return "survived"
        finally:
            # The objects are rebuilt from the restored file with the next mutant.
            target.write_text(saved, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--under", action="append", default=[], help="a folder to mutate")
    parser.add_argument("--jobs", type=int, default=1, help="workers, each with its own build")
    parser.add_argument("--sample", type=int, help="try only this many mutants, picked at random")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="print the mutants, run nothing")
    parser.add_argument("--work", help="the folder for the workers' trees (build-mutate/)")
    parser.add_argument("--again", help="only the mutants of this survivors file, found by their "
                        "file and text, wherever their lines are now")
    args = parser.parse_args()
    global WORK
    if args.work:
        WORK = Path(args.work).resolve()
    paths = args.paths + args.under or ["src", "tools/simulator"]

    planned = [(file, *m) for file in sources(paths) for m in mutants(ROOT / file)]
    if args.again:
        def key(file, name, original, mutated):
            return f"{file}: {name}: {original.strip()} -> {mutated.strip()}"
        wanted = set()
        for line in Path(args.again).read_text(encoding="utf-8").splitlines():
            match = re.match(r"^([^:]+):\d+: (.*)$", line)
            if match:
                wanted.add(f"{match.group(1)}: {match.group(2)}")
        planned = [m for m in planned if key(m[0], m[2], m[3], m[4]) in wanted]
    if args.sample:
        random.Random(args.seed).shuffle(planned)
        planned = sorted(planned[: args.sample], key=lambda m: (str(m[0]), m[1]))
    if args.list:
        for file, number, name, original, mutated in planned:
            print(f"{file}:{number}: {name}: {original.strip()} -> {mutated.strip()}")
        return 0

    jobs = max(1, args.jobs)
    workers = [Worker(k, max(1, (os.cpu_count() or 1) // jobs)) for k in range(jobs)]
    started = time.monotonic()
    failures = [None] * jobs
    preparing = [threading.Thread(target=lambda k=k: failures.__setitem__(k, workers[k].prepare()))
                 for k in range(jobs)]
    for thread in preparing:
        thread.start()
    for thread in preparing:
        thread.join()
    if any(failures):
        print(f"mutate: {next(f for f in failures if f)}", file=sys.stderr)
        return 2

    todo = queue.Queue()
    for index, mutant in enumerate(planned, 1):
        todo.put((index, mutant))
    lock = threading.Lock()
    survivors = []
    flaky = []
    counts = {"killed": 0, "killed (the suite hung)": 0, "survived": 0, "did not build": 0,
              "flaky": 0}

    def work(worker):
        while True:
            try:
                index, (file, number, name, original, mutated) = todo.get_nowait()
            except queue.Empty:
                return
            outcome = worker.try_mutant(file, number, mutated)
            line = f"{file}:{number}: {name}: {original.strip()} -> {mutated.strip()}"
            with lock:
                counts[outcome] += 1
                if outcome == "survived":
                    survivors.append(line)
                elif outcome == "flaky":
                    flaky.append(line)
                print(f"[{index}/{len(planned)}] {outcome}: {file}:{number}: {name}", flush=True)

    threads = [threading.Thread(target=work, args=(worker,)) for worker in workers]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    survivors.sort()
    (WORK / "survivors.txt").write_text("".join(s + "\n" for s in survivors), encoding="utf-8")
    print()
    for survivor in survivors:
        print(survivor)
    for line in sorted(flaky):
        print(f"flaky (a test failed, then passed, on): {line}")
    caught = counts["killed"] + counts["killed (the suite hung)"]
    minutes = (time.monotonic() - started) / 60
    print(f"{caught} of {caught + counts['survived']} mutants caught "
          f"({counts['killed (the suite hung)']} by a suite that hung), "
          f"{counts['survived']} survived, {counts['did not build']} did not build, "
          f"{counts['flaky']} met a flaky test; {minutes:.0f} minutes with {jobs} workers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
