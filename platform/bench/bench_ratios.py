#!/usr/bin/env python3
"""Median time of every benchmark as a ratio to a baseline of the same run.

usage: bench_ratios.py RESULT.json BASELINE_NAME [DIVISOR=NAME:N ...]
Run the benchmark with --benchmark_repetitions=5 --benchmark_format=json first.
"""
import json
import sys


def main():
    data = json.load(open(sys.argv[1]))
    base_name = sys.argv[2]
    divisors = dict(a.split(":") for a in sys.argv[3:])
    medians = {b["run_name"]: b["real_time"] for b in data["benchmarks"]
               if b.get("aggregate_name") == "median"}
    base = medians[base_name]
    for name, t in medians.items():
        t /= float(divisors.get(name, 1))
        print(f"{name:40s} {t:12.1f} ns  {t / base:6.2f} x {base_name}")


if __name__ == "__main__":
    main()
