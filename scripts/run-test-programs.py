#!/usr/bin/env python3
"""Runs every test program of a build folder once whole and once shuffled, several at a time.

CTest runs each test case in a process of its own, which hides state that one test leaves behind
for the next; these runs do not. Each run has an X server of its own (scripts/with-display.sh
without DISPLAY starts a fresh bare Xvfb), so it also shows that the programs need no window
manager and no other client that ran before them.

    scripts/run-test-programs.py BUILD_DIR

The programs are the ones CTest knows. The shuffled runs use a seed of gtest's choosing
(--gtest_random_seed=0), printed with the result; GLANCEWAY_SHUFFLE_SEED=N fixes it. Logs go to
BUILD_DIR/test-programs/. Exit status 1 when any run failed.
"""

import json
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from pathlib import Path

SCRIPTS = Path(__file__).resolve().parent
RUN_TIMEOUT_S = 1800


def test_programs(build_dir):
    """(program, working folder, CTest's recorded cost) for each gtest program CTest runs."""
    listing = subprocess.run(["ctest", "--test-dir", str(build_dir), "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    costs = {}
    cost_file = build_dir / "Testing" / "Temporary" / "CTestCostData.txt"
    if cost_file.exists():
        for line in cost_file.read_text().splitlines():
            if line.strip() == "---":
                break
            parts = line.rsplit(" ", 2)
            if len(parts) == 3:
                costs[parts[0]] = float(parts[2])

    programs = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or []
        if not command or not any(a.startswith("--gtest_filter") for a in command[1:]):
            continue  # not a gtest case (a fixture step such as making media files)
        folder = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"),
                      str(Path(command[0]).parent))
        entry = programs.setdefault(command[0], [folder, 0.0])
        entry[1] += costs.get(test["name"], 1.0)
    return [(program, folder, cost) for program, (folder, cost) in programs.items()]


def run(program, folder, shuffled, log_dir):
    name = Path(program).name
    args = [program, "--gtest_also_run_disabled_tests"]  # as CTest runs them
    if shuffled:
        args += ["--gtest_shuffle", "--gtest_random_seed=" + os.environ.get("GLANCEWAY_SHUFFLE_SEED", "0")]
    log = log_dir / (name + ("-shuffled" if shuffled else "-whole") + ".log")
    env = dict(os.environ)
    env.pop("DISPLAY", None)

    start = time.monotonic()
    with open(log, "w") as out:
        try:
            result = subprocess.run(["bash", str(SCRIPTS / "with-display.sh")] + args, cwd=folder, env=env,
                                    stdout=out, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT_S)
            status = result.returncode
        except subprocess.TimeoutExpired:
            status = "timed out"
    seconds = time.monotonic() - start

    text = log.read_text(errors="replace")
    seed = re.search(r"Randomizing tests' orders with a seed of (\d+)", text)
    what = "shuffled (seed %s)" % (seed.group(1) if seed else "?") if shuffled else "whole"
    return name, what, status, seconds, log, text


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build_dir = Path(sys.argv[1]).resolve()
    log_dir = build_dir / "test-programs"
    log_dir.mkdir(exist_ok=True)

    # The longest first, so that they do not start last.
    programs = sorted(test_programs(build_dir), key=lambda p: -p[2])
    runs = [(program, folder, shuffled) for program, folder, _ in programs for shuffled in (False, True)]
    print("Test programs whole and shuffled: %d programs, %d runs" % (len(programs), len(runs)), flush=True)

    failed = []
    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        jobs = [pool.submit(run, program, folder, shuffled, log_dir) for program, folder, shuffled in runs]
        for job in as_completed(jobs):
            name, what, status, seconds, log, text = job.result()
            ok = status == 0
            print("%-6s %-34s %-24s %6.1f s" % ("ok" if ok else "FAILED", name, what, seconds), flush=True)
            if not ok:
                failed.append((name, what, status, log, text))

    for name, what, status, log, text in failed:
        print("\n==== %s %s: exit status %s (log %s)" % (name, what, status, log))
        failures = sorted(set(re.findall(r"^\[  FAILED  \] \S+\.\S+(?= \()", text, re.MULTILINE)))
        print("\n".join(failures) if failures else "\n".join(text.splitlines()[-60:]))

    print("\nTest programs whole and shuffled: %d of %d runs failed, %.0f s" % (len(failed), len(runs),
                                                                               time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
