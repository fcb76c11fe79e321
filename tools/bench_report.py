#!/usr/bin/env python3
"""Gathers the RESULT lines that the benchmark scripts print into one table.

A line reads RESULT|routine|size|our seconds|peer|peer seconds|goal, where the peer is
"missing" (and its time "-") when it is not installed, and a goal of the form "<= R" is a
ratio of our time to the peer's that the figure should not pass.
Usage: bench_report.py < lines
"""
import re
import sys


def seconds(text):
    if text in ("-", ""):
        return None
    value = float(text)
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if value >= scale or unit == "ns":
            return f"{value / scale:.3g} {unit}"


def main():
    rows = []
    for line in sys.stdin:
        if not line.startswith("RESULT|"):
            continue
        fields = line.rstrip("\n").split("|")[1:]
        if len(fields) != 6:
            continue
        routine, size, ours, peer, theirs, goal = fields
        ratio = verdict = ""
        if theirs not in ("-", "") and peer != "missing" and float(theirs) > 0:
            value = float(ours) / float(theirs)
            ratio = f"{value:.3g}"
            bound = re.fullmatch(r"\s*<=\s*([0-9.]+)\s*", goal)
            if bound:
                verdict = "met" if value <= float(bound.group(1)) else "missed"
        elif peer == "missing":
            verdict = "peer missing"
        rows.append((routine, size, seconds(ours), peer, seconds(theirs) or "-", ratio, goal,
                     verdict))
    header = ("routine", "size", "time", "peer", "peer time", "ratio", "goal", "")
    widths = [max(len(str(r[k])) for r in rows + [header]) for k in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print("  ".join(str(v).ljust(w) for v, w in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
