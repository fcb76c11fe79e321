#!/usr/bin/env python3
"""The field check's reader of DLL files (fieldcheck/pe_image.cpp), for the tools and tests
that run on the build machine: it is built there once with the machine's C++ compiler and
its listing read back.

    pe_listing.py FILE              the listing: architecture, imports, exports, version
    pe_listing.py --layout FILE     the layout: header fields, sections, COFF symbols,
                                    function table, debug directory
    pe_listing.py --exports FILE    the exported names, one a line
    pe_listing.py --imports FILE    the imported DLLs, one a line
"""
import os
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SOURCES = [SOURCE / "fieldcheck" / name for name in ("pe_image.cpp", "pe_layout.cpp", "pe_listing.cpp")]
HEADERS = [SOURCE / "fieldcheck" / name for name in ("pe_format.h", "pe_image.h", "pe_layout.h")]


class Refused(ValueError):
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


@dataclass
class Section:
    name: str
    header_at: int  # file offset of its 40-byte header
    virtual_size: int
    rva: int
    raw_size: int
    raw_offset: int
    characteristics: int

    def holds(self, rva):
        return self.rva <= rva < self.rva + max(self.virtual_size, self.raw_size)


@dataclass
class Directory:
    entry_at: int  # file offset of its 8 bytes in the optional header
    rva: int
    size: int


@dataclass
class Symbol:
    index: int
    name: str
    value: int
    section: int  # 1-based; 0 and below: undefined, absolute, debugging
    type: int
    storage_class: int
    aux_count: int
    file_name: str = ""  # what a .file record names


@dataclass
class Function:
    begin: int
    end: int
    unwind: int


@dataclass
class DebugEntry:
    type: int
    size: int
    rva: int
    raw_offset: int


class Layout:
    """The layout of an image: fields (a header field's file offset, by a name ending in
    _at, or its value), directories by index, sections, symbols, functions, debug entries."""

    def __init__(self, lines):
        self.fields, self.directories = {}, {}
        self.sections, self.symbols, self.functions, self.debug = [], [], [], []
        by_index = {}
        for line in lines:
            kind, _, rest = line.partition(" ")
            if kind == "field":
                name, _, value = rest.partition(" ")
                self.fields[name] = int(value)
            elif kind == "directory":
                index, entry_at, rva, size = map(int, rest.split(" "))
                self.directories[index] = Directory(entry_at, rva, size)
            elif kind == "section":
                *numbers, name = rest.split(" ", 6)
                self.sections.append(Section(name, *map(int, numbers)))
            elif kind == "symbol":
                index, value, section, type_, storage_class, aux_count, name = rest.split(" ", 6)
                symbol = Symbol(int(index), name, int(value), int(section), int(type_),
                                int(storage_class), int(aux_count))
                by_index[symbol.index] = symbol
                self.symbols.append(symbol)
            elif kind == "source":
                index, _, name = rest.partition(" ")
                by_index[int(index)].file_name = name
            elif kind == "function":
                self.functions.append(Function(*map(int, rest.split(" "))))
            elif kind == "debug":
                self.debug.append(DebugEntry(*map(int, rest.split(" "))))


def run(*arguments):
    """The reader's lines for the arguments; Refused when it refuses the file."""
    result = subprocess.run([str(tool()), *map(str, arguments)], capture_output=True, text=True,
                            errors="replace")
    lines = result.stdout.splitlines()
    if result.returncode == 1 and lines and lines[0].startswith("refused "):
        raise Refused(lines[0][len("refused "):])
    if result.returncode != 0:
        raise RuntimeError(f"pe_listing {arguments[-1]}: exit {result.returncode}: {result.stderr}")
    return lines


def listing(path):
    """The reader's listing of the file at path; Refused when it refuses the file."""
    return Listing(run(path))


def layout(path):
    """The layout of the file at path; Refused when it refuses the file or its tables."""
    return Layout(run("--layout", path))


def main(argv):
    if len(argv) == 2 or (len(argv) == 3 and argv[1] == "--layout"):
        return subprocess.run([str(tool()), *argv[1:]]).returncode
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
