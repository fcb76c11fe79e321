#!/usr/bin/env python3
"""Runs the case table on the Linux library and on the DLL under Wine and compares every
result bit for bit. Rows named in the file of known differences must differ (a row that
agrees again is to be taken off that list); every other row must agree.

usage: compare_builds.py LINUX_PROGRAM WINE_RUNNER WINDOWS_PROGRAM KNOWN_DIFFERENCES [--list]
With --list, prints the rows that differ, one a line, and exits 0.
The exit code 77 says that the Linux program is not built (ctest shows the test skipped)."""
import os
import struct
import subprocess
import sys


def run(command, env=None):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with {done.returncode}:\n{done.stderr.decode()}")
    results, order = {}, []
    for line in done.stdout.decode().replace("\r", "").splitlines():
        row, field, words = line.split("\t")
        results[(row, field)] = words.split()
        if row not in order:
            order.append(row)
    return results, order


def real(word):
    return struct.unpack("<d", bytes.fromhex(word)[::-1])[0]


def ulps(a, b):
    """Distance of two doubles in units in the last place (their order as integers)."""
    def key(word):
        bits = int(word, 16)
        return -(bits & (2**63 - 1)) if bits >> 63 else bits
    return abs(key(a) - key(b))


def describe(field, linux, windows):
    if len(linux) != len(windows):
        return f"{field}: {len(linux)} words on Linux, {len(windows)} on Windows"
    differing = [i for i, (a, b) in enumerate(zip(linux, windows)) if a != b]
    i = differing[0]
    if len(linux[i]) == 16:
        worst = max(ulps(linux[j], windows[j]) for j in differing)
        largest = max(abs(real(linux[j]) - real(windows[j])) for j in differing)
        return (f"{field}: {len(differing)} of {len(linux)} differ, at most {worst} ulp "
                f"(by {largest:.3g}); "
                f"[{i}] Linux {real(linux[i])!r}, Windows {real(windows[i])!r}")
    return f"{field}: {len(differing)} of {len(linux)} differ; [{i}] Linux {linux[i]}, Windows {windows[i]}"


def stale_sources(linux_program):
    """The sources (src/, standin/, tools/) newer than the Linux tree's libraries, newest
    first: rows that differ then may only say that the Linux tree was not rebuilt."""
    tree = os.path.dirname(os.path.abspath(linux_program))
    built = [os.path.join(tree, name) for name in ("libvlxnum.so", "libnlw6i27de_nag.so")]
    built = [os.path.getmtime(path) for path in built if os.path.exists(path)]
    if not built:
        return []
    oldest = min(built)
    source_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    newer = []
    for folder in ("src", "standin", "tools"):
        for parent, _, files in os.walk(os.path.join(source_root, folder)):
            for name in files:
                path = os.path.join(parent, name)
                if os.path.getmtime(path) > oldest:
                    newer.append((os.path.getmtime(path), os.path.relpath(path, source_root)))
    return [path for _, path in sorted(newer, reverse=True)]


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    listing = "--list" in sys.argv[1:]
    if len(args) != 4:
        sys.exit(__doc__)
    linux_program, runner, windows_program, known_file = args
    if not os.path.exists(linux_program):
        print(f"{linux_program} is not built: build the linux tree first")
        return 77
    home = os.path.join(os.path.dirname(os.path.abspath(linux_program)), "test-home")
    os.makedirs(os.path.join(home, "Documents"), exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DOCUMENTS_DIR=os.path.join(home, "Documents"))
    linux, rows = run([linux_program], env)
    windows, _ = run([runner, windows_program])

    differing = {}
    for key in sorted(set(linux) | set(windows)):
        row, field = key
        if key not in linux or key not in windows:
            differing.setdefault(row, []).append(f"{field}: only on {'Linux' if key in linux else 'Windows'}")
        elif linux[key] != windows[key]:
            differing.setdefault(row, []).append(describe(field, linux[key], windows[key]))
    if listing:
        for row in rows:
            if row in differing:
                print(row)
        return 0

    known = []
    for line in open(known_file):
        line = line.split("#")[0].strip()
        if line:
            known.append(" ".join(line.split()))
    failures = []
    for row in rows:
        if row in differing and row not in known:
            failures.append(f"DIFFERS  {row}\n         " + "\n         ".join(differing[row]))
    for row in known:
        if row not in rows:
            failures.append(f"UNKNOWN  {row} (a known difference that is no row of the table)")
        elif row not in differing:
            failures.append(f"AGREES   {row} (take it off {os.path.basename(known_file)})")
    for row in rows:
        if row in differing and row in known:
            print(f"known    {row}: " + "; ".join(differing[row]))
    print(f"{len(rows)} rows, {len(linux)} results: {len(differing)} rows differ, "
          f"{len(known)} known to differ")
    for failure in failures:
        print(failure)
    if failures:
        newer = stale_sources(linux_program)
        if newer:
            print(f"note: {len(newer)} sources are newer than the Linux tree's libraries "
                  f"(newest {newer[0]}): rebuild it (make build-linux) before reading the "
                  f"differences above")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
