#!/usr/bin/env python3
"""The layout of PE images as tools/pe_listing.py gives it to the symbols writer, against
the hand-made images of tests/fieldcheck/make_pe.py and, for the built DLL and the
writer's output, against LLVM's and binutils' readers of the same file.

    pe_layout_test.py --list linux|windows
    pe_layout_test.py CASE SOURCE_DIR WORK [DLL]
"""
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path[:0] = [str(SOURCE / "tools"), str(SOURCE / "tests" / "fieldcheck")]
import make_pe  # noqa: E402
import pdb_writer  # noqa: E402
import pe_listing  # noqa: E402

CASES = {}


def case(*trees):
    def register(function):
        CASES[function.__name__] = (trees, function)
        return function
    return register


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def readobj_blocks(path, option, block):
    """The blocks named block of llvm-readobj's output, each a dict of its first value of
    every key (nested records' keys included)."""
    text = subprocess.run(["llvm-readobj", option, str(path)], capture_output=True, text=True,
                          errors="replace", check=True).stdout
    blocks, current, depth = [], None, 0
    for line in text.splitlines():
        stripped = line.strip()
        if current is None:
            if stripped == block + " {":
                current, depth = {}, 1
            continue
        if stripped.endswith("{") or stripped.endswith("["):
            depth += 1
        elif stripped in ("}", "]"):
            depth -= 1
            if depth == 0:
                blocks.append(current)
                current = None
            continue
        key, colon, value = stripped.partition(": ")
        if colon:
            current.setdefault(key, value)
        elif stripped.startswith("Characteristics [ (0x"):
            current.setdefault("Characteristics", stripped[len("Characteristics [ ("):-1])
    return blocks


def number(text):
    """The number that llvm-readobj prints: 0x..., decimal, or last in parentheses."""
    found = re.findall(r"\((-?0x[0-9A-Fa-f]+|-?\d+)\)", text)
    return int(found[-1] if found else text.split()[0], 0)


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


@case("linux")
def hand_made_image_layout(work, dll):
    """The layout of an image whose every table is known: fields where the format puts
    them for a PE header at 0x40, the long section name, every symbol record with its
    index counted over auxiliary records, the three ways a .file record names its source,
    the function table and the debug entry."""
    image = work / "symbols.dll"
    image.write_bytes(make_pe.KINDS["symbols"]())
    found = pe_listing.layout(image)
    fields = found.fields
    expect(fields["pe32_plus"] == 1 and fields["pe_header_at"] == 0x40, fields)
    expect((fields["section_count_at"], fields["optional_header_at"], fields["initialized_data_size_at"],
            fields["image_size_at"], fields["checksum_at"]) == (0x46, 0x58, 0x60, 0x90, 0x98), fields)
    expect((fields["image_base"], fields["section_alignment"], fields["file_alignment"]) ==
           (0x180000000, 0x1000, 0x200), fields)
    expect([d.entry_at for d in found.directories.values()] == list(range(0xC8, 0x148, 8)), found.directories)
    expect([s.name for s in found.sections] == [make_pe.LONG_SECTION_NAME], found.sections)
    expect(found.sections[0].header_at == fields["section_table_at"] == 0x148, found.sections)
    want = [(0, ".file", 0, -2, 103, 1, "fixture.c"), (2, "short", 0x10, 1, 2, 0, ""),
            (3, "a_static_function_named_in_the_strings", 0x40, 1, 3, 0, ""),
            (4, ".file", 0, -2, 103, 1, "sources/with/a/long/path/second.cpp"),
            (6, ".file", 0, -2, 103, 2, "a_source_name_that_fills_its_records"),
            (9, "undefined", 0, 0, 2, 0, "")]
    got = [(s.index, s.name, s.value, s.section, s.storage_class, s.aux_count, s.file_name)
           for s in found.symbols]
    expect(got == want, got)
    expect([(f.begin, f.end, f.unwind) for f in found.functions] == make_pe.FUNCTIONS, found.functions)
    expect([(d.type, d.size, d.rva, d.raw_offset) for d in found.debug] == [make_pe.DEBUG], found.debug)


def damaged(data, fields):
    """Each damage done to the hand-made image with symbols, and the refusal it must
    give; fields are the image's layout fields."""
    symbols_at, count = fields["symbol_table_at"], fields["symbol_count"]
    strings_at = symbols_at + 18 * count
    directory_at = 0x58 + 112

    def patched(at, fmt, *values):
        copy = bytearray(data)
        struct.pack_into(fmt, copy, at, *values)
        return bytes(copy)

    return [
        ("a symbol table past the end of the file", patched(0x40 + 4 + 8, "<I", len(data) - 17),
         "its symbol table lies outside the file"),
        ("more symbols than the file holds", patched(0x40 + 4 + 12, "<I", len(data)),
         "its symbol table lies outside the file"),
        ("a symbol count beyond any real image's", patched(0x40 + 4 + 12, "<I", 1 << 24),
         "its symbol table claims 16777216 records"),
        ("a long name outside the string table", patched(symbols_at + 18 * 3 + 4, "<I", 1 << 20),
         "names a string outside its string table"),
        ("a cut-off string table", patched(strings_at, "<I", 1 << 30),
         "names a string outside its string table"),
        ("a function table outside the file", patched(directory_at + 8 * 3, "<II", 0x7000_0000, 24),
         "its function table lies outside the file"),
        ("a debug directory of more entries than any image has",
         patched(directory_at + 8 * 6, "<II", 0x1000, 65 * 28),
         "its debug directory claims 65 entries"),
        ("the reader's own refusal: no PE header", patched(0x40, "<I", 0x4551),
         "is not a Windows executable (no PE header)"),
    ]


@case("linux")
def damaged_layouts_refused(work, dll):
    """Every damage gives its refusal; none gives a layout or a crash."""
    data = make_pe.KINDS["symbols"]()
    image = work / "intact.dll"
    image.write_bytes(data)
    fields = pe_listing.layout(image).fields
    failures = []
    for what, bytes_, refusal in damaged(data, fields):
        path = work / "damaged.dll"
        path.write_bytes(bytes_)
        try:
            pe_listing.layout(path)
            failures.append(f"{what}: read as a layout")
        except pe_listing.Refused as refused:
            if refusal not in str(refused):
                failures.append(f"{what}: refused as '{refused}', not '{refusal}'")
    expect(not failures, "\n".join(failures))


@case("linux")
def codeview_record_written_where_the_reader_says(work, dll):
    """The writer's new section and debug directory, written at the offsets the reader
    reports, read back by LLVM's and binutils' readers: one more section, the debug entry
    naming the PDB, the image size grown to cover it and the checksum where they read it."""
    image = work / "plain.dll"
    image.write_bytes(make_pe.KINDS["plain"]())
    guid = bytes(range(16))
    pdb_writer.add_codeview_record(image, "plain.pdb", guid, 3)
    found = pe_listing.layout(image)
    data = image.read_bytes()
    expect([s.name for s in found.sections] == [".data0", ".buildid"], found.sections)
    entries = readobj_blocks(image, "--coff-debug-directory", "DebugEntry")
    expect(len(entries) == 1 and number(entries[0]["Type"]) == 2, entries)
    expect(entries[0].get("PDBFileName") == "plain.pdb" and number(entries[0]["PDBAge"]) == 3, entries)
    buildid = found.sections[1]
    expect(number(entries[0]["AddressOfRawData"]) == buildid.rva + 28 and
           number(entries[0]["PointerToRawData"]) == buildid.raw_offset + 28, (entries, buildid))
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(image)], capture_output=True,
                             text=True, check=True).stdout
    values = dict(re.findall(r"^(\w+)\s+([0-9a-fA-F]+)$", headers, re.M))
    expect(int(values["SizeOfImage"], 16) == buildid.rva + 0x1000, values)
    checksum = u32(data, found.fields["checksum_at"])
    expect(int(values["CheckSum"], 16) == checksum == pdb_writer.pe_checksum(data, found.fields["checksum_at"]),
           (values["CheckSum"], checksum))
    try:
        pdb_writer.add_codeview_record(image, "plain.pdb", guid, 3)
        raise AssertionError("a second debug directory was added")
    except ValueError as refusal:
        expect("already has a debug directory" in str(refusal), refusal)


@case("windows")
def built_dll_layout_as_llvm_reads_it(work, dll):
    """The built DLL, with its symbol table, read by the reader and by llvm-readobj:
    the same header values at the offsets the reader reports, sections and function table;
    and by objdump: the symbols, with the source files of their .file records."""
    found = pe_listing.layout(dll)
    data = Path(dll).read_bytes()
    fields = found.fields
    header = readobj_blocks(dll, "--file-headers", "ImageFileHeader")[0]
    optional = readobj_blocks(dll, "--file-headers", "ImageOptionalHeader")[0]
    expect(struct.unpack_from("<H", data, fields["section_count_at"])[0] == number(header["SectionCount"]), header)
    expect((fields["symbol_table_at"], fields["symbol_count"]) ==
           (number(header["PointerToSymbolTable"]), number(header["SymbolCount"])), header)
    expect(u32(data, fields["initialized_data_size_at"]) == number(optional["SizeOfInitializedData"]), optional)
    expect(u32(data, fields["image_size_at"]) == number(optional["SizeOfImage"]), optional)
    expect((fields["image_base"], fields["section_alignment"], fields["file_alignment"], fields["headers_size"]) ==
           tuple(number(optional[k]) for k in ("ImageBase", "SectionAlignment", "FileAlignment", "SizeOfHeaders")),
           optional)
    expect(fields["symbol_count"] > 1000, "the DLL is built with its symbol table")

    sections = readobj_blocks(dll, "--sections", "Section")
    want = [(s["Name"].split(" (")[0], number(s["VirtualSize"]), number(s["VirtualAddress"]),
             number(s["RawDataSize"]), number(s["PointerToRawData"]), number(s["Characteristics"]))
            for s in sections]
    got = [(s.name, s.virtual_size, s.rva, s.raw_size, s.raw_offset, s.characteristics) for s in found.sections]
    expect(got == want, [pair for pair in zip(got, want) if pair[0] != pair[1]][:5])

    # binutils prints a .file record by the name of its source, from the string table too.
    table = subprocess.run(["x86_64-w64-mingw32-objdump", "-t", str(dll)], capture_output=True,
                           text=True, errors="replace", check=True).stdout
    record = re.compile(r"^\[ *(\d+)\]\(sec +(-?\d+)\)\(fl 0x[0-9a-f]+\)\(ty +([0-9a-f]+)\)"
                        r"\(scl +(\d+)\) \(nx (\d+)\) 0x([0-9a-f]+) (.*)$", re.M)
    want = [(int(index), int(section), int(type_, 16), int(storage_class), int(aux), int(value, 16), name)
            for index, section, type_, storage_class, aux, value, name in record.findall(table)]
    got = [(s.index, s.section, s.type, s.storage_class, s.aux_count, s.value,
            s.file_name if s.storage_class == 103 else s.name) for s in found.symbols]
    expect(got == want, [pair for pair in zip(got, want) if pair[0] != pair[1]][:5] or (len(got), len(want)))

    functions = readobj_blocks(dll, "--unwind", "RuntimeFunction")
    base = fields["image_base"]
    want = [tuple(number(f[k]) - base for k in ("StartAddress", "EndAddress", "UnwindInfoAddress"))
            for f in functions]
    got = [(f.begin, f.end, f.unwind) for f in found.functions]
    expect(got == want, [pair for pair in zip(got, want) if pair[0] != pair[1]][:5] or (len(got), len(want)))


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        for name, (trees, _) in CASES.items():
            if argv[2] in trees:
                print(name)
        return 0
    if len(argv) not in (4, 5) or argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    work = Path(argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    CASES[argv[1]][1](work, argv[4] if len(argv) == 5 else None)
    print(f"{argv[1]}: as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
