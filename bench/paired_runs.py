#!/usr/bin/env python3
"""Times whole commands in paired rounds: every round runs each command once,
in an order that rotates from round to round, so that the commands share the
machine's moods (other jobs, the page cache, the clock) and their ratios can be
taken round by round. A noisy shared machine then still gives fair ratios.

usage: paired_runs.py COMMANDS_FILE RUNS OUT.json
  COMMANDS_FILE  one command a line: NAME, a tab, the command as a shell would
                 split it (it is not run through a shell)
  RUNS           timed rounds, after one warm-up round
Writes {"results": [{"command", "median", "min", "max", "times"}]}, the times
in round order, so that times[i] of two commands come from the same round.
Exit statuses are not looked at: comparison tools exit 1 when images differ.
"""
import json
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    commands = []
    for line in open(sys.argv[1], encoding="utf-8"):
        if line.strip():
            name, command = line.rstrip("\n").split("\t", 1)
            commands.append((name, shlex.split(command)))
    runs = int(sys.argv[2])
    times = {name: [] for name, _ in commands}
    for round_number in range(runs + 1):
        shift = round_number % len(commands)
        for name, argv in commands[shift:] + commands[:shift]:
            elapsed = run_once(argv)
            if round_number > 0:
                times[name].append(elapsed)
    results = [{"command": name, "median": statistics.median(times[name]), "min": min(times[name]),
                "max": max(times[name]), "times": times[name]} for name, _ in commands]
    json.dump({"results": results}, open(sys.argv[3], "w", encoding="utf-8"))


if __name__ == "__main__":
    main()
