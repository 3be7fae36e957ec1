#!/usr/bin/env python3
"""Runs the benchmarks of two builds side by side and prints the median of each measured time.

    bench/compare.py BEFORE_BUILD AFTER_BUILD [--runs 3] [--only NAME ...]

Each round runs every benchmark program of BEFORE, then of AFTER, so both meet the same machine;
a benchmark's time is the median over the rounds. Programs are the bench_* files present in both
build/bench folders. The table gives each Google Benchmark entry's time (manual time where the
benchmark sets it) before and after, and after / before.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

EXTRA_ARGS = {"bench_play_dense": ["--drawn-seconds", "5"]}


def run(program, out_path):
    name = os.path.basename(program)
    args = [program, "--benchmark_format=console", f"--benchmark_out={out_path}",
            "--benchmark_out_format=json"] + EXTRA_ARGS.get(name, [])
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=os.path.dirname(program))
    with open(out_path) as f:
        data = json.load(f)
    return {b["name"]: b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", nargs="*")
    a = parser.parse_args()
    names = sorted(set(n for n in os.listdir(os.path.join(a.before, "bench")) if n.startswith("bench_"))
                   & set(n for n in os.listdir(os.path.join(a.after, "bench")) if n.startswith("bench_")))
    if a.only:
        names = [n for n in names if n in a.only]
    times = {}  # (program, benchmark, side) -> [ms]
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(a.runs):
            for name in names:
                for side, build in (("before", a.before), ("after", a.after)):
                    program = os.path.abspath(os.path.join(build, "bench", name))
                    print(f"round {r + 1}: {side} {name}", file=sys.stderr)
                    for bench, ms in run(program, os.path.join(tmp, "out.json")).items():
                        times.setdefault((name, bench, side), []).append(ms)
    print(f"{'benchmark':<78} {'before ms':>11} {'after ms':>11} {'after/before':>12}")
    for name in names:
        benches = sorted({b for (n, b, s) in times if n == name})
        for bench in benches:
            before = times.get((name, bench, "before"))
            after = times.get((name, bench, "after"))
            if not before or not after:
                continue
            mb, ma = statistics.median(before), statistics.median(after)
            ratio = ma / mb if mb > 0 else float("nan")
            print(f"{name + ' ' + bench:<78} {mb:>11.3f} {ma:>11.3f} {ratio:>12.3f}")


if __name__ == "__main__":
    main()
