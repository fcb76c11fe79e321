#!/usr/bin/env python3
"""The field check's reader of DLL files (fieldcheck/pe_image.cpp), for the tools and tests
that run on the build machine: it is built there once with the machine's C++ compiler and
its listing read back.

    pe_listing.py FILE              the listing: architecture, imports, exports, version
    pe_listing.py --exports FILE    the exported names, one a line
    pe_listing.py --imports FILE    the imported DLLs, one a line
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SOURCES = [SOURCE / "fieldcheck" / "pe_image.cpp", SOURCE / "fieldcheck" / "pe_listing.cpp"]
HEADERS = [SOURCE / "fieldcheck" / "pe_image.h"]


class Refused(Exception):
    """The reader refused the file; the text says why."""


def tool():
    """The built reader, rebuilt when a source is newer; several callers at once each
    build their own copy and the last one replaces the file whole."""
    built = Path(os.environ.get("VLX_HOST_TOOLS", SOURCE / "build" / "host-tools")) / "pe_listing"
    newest = max(p.stat().st_mtime for p in SOURCES + HEADERS)
    if built.exists() and built.stat().st_mtime >= newest:
        return built
    built.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=built.parent) as work:
        output = Path(work) / "pe_listing"
        subprocess.run([os.environ.get("CXX", "c++"), "-std=c++17", "-O1", "-I", str(SOURCE),
                        *map(str, SOURCES), "-o", str(output)], check=True)
        os.replace(output, built)
    return built


class Listing:
    def __init__(self, lines):
        self.architecture, self.x64, self.version = "", False, None
        self.imports, self.exports, self.strings = [], [], {}
        for line in lines:
            kind, _, rest = line.partition(" ")
            if kind == "architecture":
                self.architecture = rest
            elif kind == "x64":
                self.x64 = rest == "yes"
            elif kind == "import":
                dll, _, name = rest.partition(" ")
                self.imports.append((dll, name))
            elif kind == "export":
                self.exports.append(rest)
            elif kind == "version":
                self.version = rest
            elif kind == "string":
                key, _, value = rest.partition(" ")
                self.strings[key] = value


def listing(path):
    """The reader's listing of the file at path; Refused when it refuses the file."""
    result = subprocess.run([str(tool()), str(path)], capture_output=True, text=True,
                            errors="replace")
    lines = result.stdout.splitlines()
    if result.returncode == 1 and lines and lines[0].startswith("refused "):
        raise Refused(lines[0][len("refused "):])
    if result.returncode != 0:
        raise RuntimeError(f"pe_listing {path}: exit {result.returncode}: {result.stderr}")
    return Listing(lines)


def main(argv):
    if len(argv) == 2:
        return subprocess.run([str(tool()), argv[1]]).returncode
    if len(argv) == 3 and argv[1] in ("--exports", "--imports"):
        try:
            found = listing(argv[2])
        except Refused as refusal:
            print(f"{argv[2]}: {refusal}", file=sys.stderr)
            return 1
        items = found.exports if argv[1] == "--exports" else sorted({dll for dll, _ in found.imports})
        for item in items:
            print(item)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
