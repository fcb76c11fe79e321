#!/usr/bin/env python3
"""Windows debug symbols for an image that MinGW-w64 linked: a CodeView debug record in the
stripped image, and a PDB that names every function of it, with its source lines.

    pdb_writer.py FULL_IMAGE IMAGE PDB

FULL_IMAGE is the image as linked, with its COFF symbol table and DWARF; IMAGE is its
stripped copy, which gains a debug directory naming PDB's file name by a GUID and age;
PDB is written from FULL_IMAGE's symbols, .pdata and DWARF line table. The code of IMAGE
is not touched: the debug record goes into a section of its own after the last one.

The PDB holds one module for each object file of the link (each `.file` of the symbol
table), a procedure record for every function (static ones included) with its range from
.pdata, the DWARF line table of each function as CodeView lines, a public symbol for every
external name and the section headers: what debuggers and symbolizers read to map an
address to a function and a line. It holds no types and no local variables. The same
input gives the same bytes: no time, no build path beyond what the DWARF records.
"""
import bisect
import hashlib
import posixpath
import re
import struct
import subprocess
import sys
from array import array
from dataclasses import dataclass, field
from pathlib import Path

TOOL_PREFIX = "x86_64-w64-mingw32-"
DWARF_DUMP = "llvm-dwarfdump"

# --- The PE image ------------------------------------------------------------------

SCN_CNT_CODE = 0x20
SCN_CNT_INITIALIZED_DATA = 0x40
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_READ = 0x40000000
SCN_MEM_WRITE = 0x80000000
DEBUG_TYPE_CODEVIEW = 2
DIRECTORY_EXCEPTION = 3
DIRECTORY_DEBUG = 6
CLASS_EXTERNAL, CLASS_STATIC, CLASS_FILE = 2, 3, 103


@dataclass
class Section:
    name: str
    virtual_size: int
    rva: int
    raw_size: int
    raw_offset: int
    characteristics: int
    header: bytes

    def holds(self, rva):
        return self.rva <= rva < self.rva + max(self.virtual_size, self.raw_size)


@dataclass
class Symbol:
    name: str
    value: int
    section: int  # 1-based; 0 and below: undefined, absolute, debugging
    type: int
    storage_class: int
    aux: bytes


class Image:
    """The headers, sections and COFF symbol table of a PE32+ image."""

    def __init__(self, data):
        self.data = bytearray(data)
        if self.data[:2] != b"MZ":
            raise ValueError("not a PE image")
        self.pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        coff = self.pe + 4
        (self.machine, self.section_count, _, self.symbol_table, self.symbol_count,
         self.optional_size, _) = struct.unpack_from("<HHIIIHH", self.data, coff)
        self.optional = coff + 20
        if struct.unpack_from("<H", self.data, self.optional)[0] != 0x20B:
            raise ValueError("not a 64-bit image")
        self.image_base = struct.unpack_from("<Q", self.data, self.optional + 24)[0]
        self.section_alignment, self.file_alignment = struct.unpack_from(
            "<II", self.data, self.optional + 32)
        self.headers_size = struct.unpack_from("<I", self.data, self.optional + 60)[0]
        self.section_table = self.optional + self.optional_size
        self.strings = b""
        if self.symbol_table:
            start = self.symbol_table + 18 * self.symbol_count
            size = struct.unpack_from("<I", self.data, start)[0]
            self.strings = bytes(self.data[start:start + size])
        self.sections = [self._section(i) for i in range(self.section_count)]

    def string(self, offset):
        end = self.strings.index(b"\0", offset)
        return self.strings[offset:end].decode("utf-8", "replace")

    def _section(self, index):
        at = self.section_table + 40 * index
        header = bytes(self.data[at:at + 40])
        raw_name = header[:8].rstrip(b"\0").decode("ascii", "replace")
        if raw_name.startswith("/") and raw_name[1:].isdigit():
            raw_name = self.string(int(raw_name[1:]))
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", header, 8)
        characteristics = struct.unpack_from("<I", header, 36)[0]
        return Section(raw_name, virtual_size, rva, raw_size, raw_offset, characteristics, header)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional + 112 + 8 * index)

    def read(self, rva, size):
        for section in self.sections:
            if section.rva <= rva and rva + size <= section.rva + section.raw_size:
                start = section.raw_offset + rva - section.rva
                return bytes(self.data[start:start + size])
        raise ValueError(f"RVA {rva:#x} is in no section's data")

    def section_of(self, rva):
        """The 1-based index of the section that holds rva, and the offset in it."""
        for index, section in enumerate(self.sections, 1):
            if section.holds(rva):
                return index, rva - section.rva
        raise ValueError(f"RVA {rva:#x} is in no section")

    def symbols(self):
        result, index = [], 0
        while index < self.symbol_count:
            at = self.symbol_table + 18 * index
            raw = bytes(self.data[at:at + 18])
            if raw[:4] == b"\0\0\0\0":
                name = self.string(struct.unpack_from("<I", raw, 4)[0])
            else:
                name = raw[:8].rstrip(b"\0").decode("utf-8", "replace")
            value, section, type_, storage_class, aux_count = struct.unpack_from("<IhHBB", raw, 8)
            aux = bytes(self.data[at + 18:at + 18 * (1 + aux_count)])
            result.append(Symbol(name, value, section, type_, storage_class, aux))
            index += 1 + aux_count
        return result

    def function_ranges(self):
        """Begin RVA to end RVA of every function that .pdata describes."""
        rva, size = self.directory(DIRECTORY_EXCEPTION)
        ranges = {}
        if size:
            table = self.read(rva, size)
            for begin, end, _ in struct.iter_unpack("<III", table[:size - size % 12]):
                ranges.setdefault(begin, end)
        return ranges


def pe_checksum(data, checksum_at):
    """The image checksum: the 16-bit one's-complement sum of the file, the checksum field
    taken as zero, plus the file's length."""
    padded = bytes(data[:checksum_at]) + b"\0\0\0\0" + bytes(data[checksum_at + 4:])
    if len(padded) % 2:
        padded += b"\0"
    words = array("H")
    words.frombytes(padded)
    if sys.byteorder != "little":
        words.byteswap()
    total = sum(words)
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def add_codeview_record(path, pdb_name, guid, age):
    """Gives the image at path a debug directory with one CodeView (RSDS) record naming
    pdb_name by guid and age, in a new last section '.buildid'; nothing else moves."""
    image = Image(Path(path).read_bytes())
    if image.directory(DIRECTORY_DEBUG)[1]:
        raise ValueError(f"{path} already has a debug directory")
    header_at = image.section_table + 40 * image.section_count
    first_data = min(s.raw_offset for s in image.sections if s.raw_size)
    if header_at + 40 > min(image.headers_size, first_data) or any(image.data[header_at:header_at + 40]):
        raise ValueError(f"{path} has no room for another section header")
    record = b"RSDS" + guid + struct.pack("<I", age) + pdb_name.encode() + b"\0"
    rva = align(max(s.rva + max(s.virtual_size, s.raw_size) for s in image.sections),
                image.section_alignment)
    raw_offset = align(len(image.data), image.file_alignment)
    entry_size = 28
    content = struct.pack("<IIHHIIII", 0, 0, 0, 0, DEBUG_TYPE_CODEVIEW, len(record),
                          rva + entry_size, raw_offset + entry_size) + record
    raw_size = align(len(content), image.file_alignment)
    data = image.data
    data.extend(b"\0" * (raw_offset - len(data)))
    data.extend(content.ljust(raw_size, b"\0"))
    characteristics = SCN_CNT_INITIALIZED_DATA | SCN_MEM_READ
    data[header_at:header_at + 40] = struct.pack("<8sIIIIIIHHI", b".buildid", len(content), rva,
                                                 raw_size, raw_offset, 0, 0, 0, 0, characteristics)
    struct.pack_into("<H", data, image.pe + 6, image.section_count + 1)
    initialized = struct.unpack_from("<I", data, image.optional + 8)[0]
    struct.pack_into("<I", data, image.optional + 8, initialized + raw_size)
    struct.pack_into("<I", data, image.optional + 56, align(rva + len(content), image.section_alignment))
    struct.pack_into("<II", data, image.optional + 112 + 8 * DIRECTORY_DEBUG, rva, entry_size)
    checksum_at = image.optional + 64
    struct.pack_into("<I", data, checksum_at, pe_checksum(data, checksum_at))
    Path(path).write_bytes(bytes(data))


def symbol_server_key(guid, age):
    """The folder name under which symbol servers keep a PDB: the GUID as Windows prints
    it, without braces and dashes, then the age in hexadecimal."""
    data1, data2, data3 = struct.unpack_from("<IHH", guid)
    return f"{data1:08X}{data2:04X}{data3:04X}{guid[8:].hex().upper()}{age:X}"


# --- What the PDB describes ----------------------------------------------------------

@dataclass
class Function:
    name: str          # demangled
    rva: int
    size: int
    external: bool
    lines: list = field(default_factory=list)   # (rva, line, path, is_statement)


@dataclass
class Module:
    name: str
    functions: list = field(default_factory=list)


def file_name_of(image, symbol):
    """The name of a .file record: in its auxiliary records (of which the linker keeps 14
    characters), or for a longer name in the string table."""
    if symbol.aux[:4] == b"\0\0\0\0" and len(symbol.aux) >= 8:
        return image.string(struct.unpack_from("<I", symbol.aux, 4)[0]) or "?"
    return symbol.aux.split(b"\0")[0].decode("utf-8", "replace") or "?"


def demangled(names):
    if not names:
        return []
    result = subprocess.run([TOOL_PREFIX + "c++filt"], input="\n".join(names) + "\n",
                            capture_output=True, text=True, check=True).stdout.splitlines()
    if len(result) != len(names):
        raise ValueError("c++filt gave a different number of names")
    return result


def image_modules(image):
    """Every function of the image in the module of the object file that defined it, and
    the public symbols ((mangled name, RVA), whether code). A function's range is its
    .pdata entry's, or for code without one (an import thunk) up to the next symbol; code
    that .pdata describes but no symbol names (a runtime library's stripped static
    function) is a function named by its address, in the module of the code before it."""
    symbols = image.symbols()
    ranges = image.function_ranges()
    executable = {i for i, s in enumerate(image.sections, 1)
                  if s.characteristics & (SCN_CNT_CODE | SCN_MEM_EXECUTE)}
    modules = [Module("* Linker *")]
    found = {}   # RVA -> (preference, name, external, module)
    publics = {}
    boundaries = set(ranges)
    for symbol in symbols:
        if symbol.storage_class == CLASS_FILE:
            modules.append(Module(file_name_of(image, symbol)))
            continue
        if symbol.section < 1 or symbol.storage_class not in (CLASS_EXTERNAL, CLASS_STATIC):
            continue
        if symbol.section > len(image.sections):
            continue
        rva = image.sections[symbol.section - 1].rva + symbol.value
        code = symbol.section in executable
        if code:
            boundaries.add(rva)
        if symbol.name.startswith("."):
            continue
        external = symbol.storage_class == CLASS_EXTERNAL
        is_function = (symbol.type >> 4) & 3 == 2
        if external and any(s.holds(rva) for s in image.sections):
            publics.setdefault((symbol.name, rva), code and (is_function or rva in ranges))
        if not code or not (is_function or rva in ranges):
            continue
        # One name for an address: a function-typed external one first.
        preference = (not is_function, not external, symbol.name)
        if rva not in found or preference < found[rva][0]:
            found[rva] = (preference, symbol.name, external, modules[-1])
    named = sorted(found)
    names = dict(zip(named, demangled([found[rva][1] for rva in named])))
    for rva in sorted(set(ranges) - set(found)):
        before = bisect.bisect_left(named, rva)
        module = found[named[before - 1]][3] if before else modules[0]
        found[rva] = (None, None, False, module)
        names[rva] = f"<unnamed function at RVA {rva:#x}>"
    boundaries = sorted(boundaries)
    for rva in sorted(found):
        _, _, external, module = found[rva]
        section = image.sections[image.section_of(rva)[0] - 1]
        end = section.rva + section.virtual_size
        if rva in ranges:
            end = ranges[rva]
        else:
            following = bisect.bisect_right(boundaries, rva)
            if following < len(boundaries) and boundaries[following] < end:
                end = boundaries[following]
        module.functions.append(Function(names[rva], rva, max(end - rva, 1), external))
    modules = [m for m in modules if m.functions]
    for module in modules:
        module.functions.sort(key=lambda f: f.rva)
    return modules, sorted(publics.items(), key=lambda item: (item[0][1], item[0][0]))


ROW = re.compile(r"^0x([0-9a-f]+)\s+(\d+)\s+\d+\s+(\d+)\s+\d+\s+\d+\s*(.*)$")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def line_rows(image_path, image_base):
    """Every row of the DWARF line table that starts an address range: (RVA, line, path,
    is_statement), sorted; of several rows at one address, the last, which is the one
    that holds for the instruction there."""
    dump = subprocess.run([DWARF_DUMP, "--debug-line", str(image_path)], capture_output=True,
                          text=True, check=True).stdout
    rows = []
    version, directories, files, current = 5, [], [], None
    sequence = []

    def unquote(text):
        match = QUOTED.search(text)
        return match.group(1).replace('\\"', '"').replace("\\\\", "\\") if match else ""

    def path_of(index):
        if version >= 5:
            if index >= len(files):
                return "?"
            name, directory = files[index]
        else:
            if not 1 <= index <= len(files):
                return "?"
            name, directory = files[index - 1]
        if posixpath.isabs(name):
            return posixpath.normpath(name)
        folders = []
        if version >= 5:
            if directory < len(directories):
                if directory and directories and not posixpath.isabs(directories[directory]):
                    folders.append(directories[0])
                folders.append(directories[directory])
        elif 1 <= directory <= len(directories):
            folders.append(directories[directory - 1])
        return posixpath.normpath(posixpath.join(*folders, name)) if folders else name

    def end_sequence(end=None):
        # A row at the sequence's end address covers nothing (the next sequence may start
        # there).
        last = {}
        for entry in sequence:
            if end is None or entry[0] < end:
                last[entry[0]] = entry
        rows.extend(last.values())
        sequence.clear()

    for text in dump.splitlines():
        if text.startswith("debug_line["):
            end_sequence()
            version, directories, files, current = 5, [], [], None
        elif text.startswith("         version:"):
            version = int(text.split(":")[1])
        elif text.startswith("include_directories["):
            directories.append(unquote(text))
        elif text.startswith("file_names["):
            current = ["", 0]
            files.append(current)
        elif current is not None and text.strip().startswith("name:"):
            current[0] = unquote(text)
        elif current is not None and text.strip().startswith("dir_index:"):
            current[1] = int(text.split(":")[1])
        else:
            match = ROW.match(text)
            if not match:
                continue
            address, line, file_index, flags = match.groups()
            rva = int(address, 16) - image_base
            if "end_sequence" in flags:
                end_sequence(rva)
                continue
            if int(line) == 0 or rva < 0:
                continue
            sequence.append((rva, int(line), path_of(int(file_index)), "is_stmt" in flags))
    end_sequence()
    rows.sort()
    return rows


def attach_lines(modules, rows):
    starts = [row[0] for row in rows]
    for module in modules:
        for function in module.functions:
            first = bisect.bisect_left(starts, function.rva)
            last = bisect.bisect_left(starts, function.rva + function.size)
            function.lines = rows[first:last]


# --- The PDB ----------------------------------------------------------------------------

BLOCK = 4096
MSF_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"
PDB_VERSION_VC70 = 20000404
PDB_FEATURE_VC140 = 20140508
DBI_VERSION_V70 = 19990903
TPI_VERSION_V80 = 20040203
SECTION_CONTRIBUTIONS_V60 = 0xEFFE0000 + 19970605
GSI_SIGNATURE = 0xFFFFFFFF
GSI_VERSION_V70 = 0xEFFE0000 + 19990810
GSI_BUCKETS = 4096
NO_STREAM = 0xFFFF
# The streams, in order: the fixed ones, then this writer's, then one for each module.
(OLD_DIRECTORY, INFO_STREAM, TPI_STREAM, DBI_STREAM, IPI_STREAM, NAMES_STREAM, SYMBOL_RECORDS,
 PUBLICS_STREAM, GLOBALS_STREAM, SECTION_HEADERS_STREAM, FIRST_MODULE_STREAM) = range(11)
STRING_TABLE_SIGNATURE = 0xEFFEEFFE
S_END, S_OBJNAME, S_PUB32, S_LPROC32, S_GPROC32 = 0x0006, 0x1101, 0x110E, 0x110F, 0x1110
S_PROCREF, S_LPROCREF = 0x1125, 0x1127
DEBUG_S_LINES, DEBUG_S_FILECHKSMS = 0xF2, 0xF4
PUBLIC_FUNCTION = 2
CV_SIGNATURE_C13 = 4
MACHINE_AMD64 = 0x8664


def hash_v1(text):
    """The PDB's string hash (version 1): the text's 32-bit little-endian words, then a
    16-bit and an 8-bit remainder, exclusive-ored together; then folded, case-blind."""
    data = text.encode() if isinstance(text, str) else text
    result = 0
    whole = len(data) // 4 * 4
    for (word,) in struct.iter_unpack("<I", data[:whole]):
        result ^= word
    rest = data[whole:]
    if len(rest) >= 2:
        result ^= struct.unpack_from("<H", rest)[0]
        rest = rest[2:]
    if rest:
        result ^= rest[0]
    result |= 0x20202020
    result ^= result >> 11
    return (result ^ (result >> 16)) & 0xFFFFFFFF


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def symbol_record(kind, body):
    """A symbol record: its length (which does not count itself), its kind and its body,
    padded with zeros to a multiple of 4 bytes."""
    body = pad4(body)
    return struct.pack("<HH", len(body) + 2, kind) + body


def cstring(text):
    return text.encode("utf-8") + b"\0"


class StringTable:
    """The '/names' stream: every file path, found by offset, with its hash buckets."""

    def __init__(self):
        self.buffer = bytearray(b"\0")
        self.offsets = {}

    def add(self, text):
        if text not in self.offsets:
            self.offsets[text] = len(self.buffer)
            self.buffer += cstring(text)
        return self.offsets[text]

    def stream(self):
        count = len(self.offsets)
        buckets = [0] * max(1, count * 4 // 3 + 1)
        for text, offset in self.offsets.items():
            slot = hash_v1(text) % len(buckets)
            while buckets[slot]:
                slot = (slot + 1) % len(buckets)
            buckets[slot] = offset
        return (struct.pack("<III", STRING_TABLE_SIGNATURE, 1, len(self.buffer)) + bytes(self.buffer)
                + struct.pack(f"<I{len(buckets)}I", len(buckets), *buckets) + struct.pack("<I", count))


def gsi_hash(records):
    """A global symbol hash over (name, offset in the symbol record stream) pairs."""
    buckets = [[] for _ in range(GSI_BUCKETS)]
    for name, offset in records:
        buckets[hash_v1(name) % GSI_BUCKETS].append((name.upper(), name, offset))
    hash_records, bitmap, starts = [], [0] * ((GSI_BUCKETS + 32) // 32), []
    for index, bucket in enumerate(buckets):
        if not bucket:
            continue
        bitmap[index // 32] |= 1 << (index % 32)
        # Offsets as the reference reader counts them: 12 bytes a record in memory.
        starts.append(len(hash_records) * 12)
        for _, _, offset in sorted(bucket):
            hash_records.append(struct.pack("<II", offset + 1, 1))
    bucket_data = struct.pack(f"<{len(bitmap)}I", *bitmap) + struct.pack(f"<{len(starts)}I", *starts)
    records_data = b"".join(hash_records)
    return struct.pack("<IIII", GSI_SIGNATURE, GSI_VERSION_V70, len(records_data),
                       len(bucket_data)) + records_data + bucket_data


def type_stream_header():
    """An empty TPI or IPI stream: no records, no hash stream."""
    return struct.pack("<IIIIIHHIIiIiIiI", TPI_VERSION_V80, 56, 0x1000, 0x1000, 0, NO_STREAM,
                       NO_STREAM, 4, 0x3FFFF, 0, 0, 0, 0, 0, 0)


def info_stream(guid, age, named):
    """The PDB info stream: version, age, GUID and the named streams' map."""
    strings = bytearray()
    keys = []
    for name, _ in named:
        keys.append(len(strings))
        strings += cstring(name)
    capacity = max(2, len(named) * 2)
    slots = [None] * capacity
    for (name, stream), key in zip(named, keys):
        slot = (hash_v1(name) & 0xFFFF) % capacity
        while slots[slot] is not None:
            slot = (slot + 1) % capacity
        slots[slot] = (key, stream)
    present = [0] * ((capacity + 31) // 32)
    for slot, entry in enumerate(slots):
        if entry is not None:
            present[slot // 32] |= 1 << (slot % 32)
    table = struct.pack("<II", len(named), capacity)
    table += struct.pack(f"<I{len(present)}I", len(present), *present) + struct.pack("<I", 0)
    table += b"".join(struct.pack("<II", *entry) for entry in slots if entry is not None)
    return (struct.pack("<III", PDB_VERSION_VC70, 0, age) + guid
            + struct.pack("<I", len(strings)) + bytes(strings) + table
            + struct.pack("<II", 0, PDB_FEATURE_VC140))


def module_stream(module, image, strings):
    """A module's symbols (a procedure record for each function) and its CodeView lines.
    Returns the stream, its symbols' size, its lines' size, its file paths, and for each
    function the offset of its record."""
    symbols = bytearray(struct.pack("<I", CV_SIGNATURE_C13))
    symbols += symbol_record(S_OBJNAME, struct.pack("<I", 0) + cstring(module.name))
    record_offsets = []
    for function in module.functions:
        segment, offset = image.section_of(function.rva)
        kind = S_GPROC32 if function.external else S_LPROC32
        start = len(symbols)
        body = struct.pack("<IIIIIIIIHB", 0, 0, 0, function.size, 0, function.size, 0,
                           offset, segment, 0) + cstring(function.name)
        record = symbol_record(kind, body)
        end_at = start + len(record)
        record = record[:8] + struct.pack("<I", end_at) + record[12:]
        symbols += record + symbol_record(S_END, b"")
        record_offsets.append(start)

    paths = []
    for function in module.functions:
        for _, _, path, _ in function.lines:
            if path not in paths:
                paths.append(path)
    checksum_at = {}
    checksums = bytearray()
    for path in paths:
        checksum_at[path] = len(checksums)
        # No checksum of the file: the DWARF of these objects gives none.
        checksums += pad4(struct.pack("<IBB", strings.add(path), 0, 0))
    subsections = bytearray()

    def subsection(kind, data):
        return struct.pack("<II", kind, len(data)) + pad4(bytes(data))

    if paths:
        subsections += subsection(DEBUG_S_FILECHKSMS, checksums)
    # One lines subsection for each stretch of a function whose rows name one file (code
    # inlined from a header is a stretch of its own): readers take each subsection's
    # blocks to run to its end, so a subsection whose files alternate would misplace rows.
    for function in module.functions:
        stretches = []
        for row in function.lines:
            if stretches and stretches[-1][-1][2] == row[2]:
                stretches[-1].append(row)
            else:
                stretches.append([row])
        for position, stretch in enumerate(stretches):
            begin = stretch[0][0]
            end = (stretches[position + 1][0][0] if position + 1 < len(stretches)
                   else function.rva + function.size)
            segment, offset = image.section_of(begin)
            block = struct.pack("<III", checksum_at[stretch[0][2]], len(stretch), 12 + 8 * len(stretch))
            block += b"".join(struct.pack("<II", rva - begin, min(line, 0xFFFFFF) | (statement << 31))
                              for rva, line, _, statement in stretch)
            subsections += subsection(DEBUG_S_LINES, struct.pack("<IHHI", offset, segment, 0,
                                                                 end - begin) + block)
    stream = bytes(symbols) + bytes(subsections) + struct.pack("<I", 0)
    return stream, len(symbols), len(subsections), paths, record_offsets


def section_map(sections):
    entries = []
    for index, section in enumerate(sections, 1):
        flags = 0x108  # a selector with 32-bit addresses
        if section.characteristics & SCN_MEM_READ:
            flags |= 1
        if section.characteristics & SCN_MEM_WRITE:
            flags |= 2
        if section.characteristics & SCN_MEM_EXECUTE:
            flags |= 4
        entries.append(struct.pack("<HHHHHHII", flags, 0, 0, index, NO_STREAM, NO_STREAM, 0,
                                   section.virtual_size))
    entries.append(struct.pack("<HHHHHHII", 0x208, 0, 0, len(sections) + 1, NO_STREAM, NO_STREAM,
                               0, 0xFFFFFFFF))
    return struct.pack("<HH", len(entries), len(entries)) + b"".join(entries)


def msf(streams):
    """The MSF container of the streams, in blocks of 4096 bytes."""
    next_block = [3]

    def take():
        while next_block[0] % BLOCK in (1, 2):  # the free block maps of each interval
            next_block[0] += 1
        block = next_block[0]
        next_block[0] += 1
        return block

    placed = []
    layout = {}
    for stream in streams:
        blocks = [take() for _ in range((len(stream) + BLOCK - 1) // BLOCK)]
        placed.append(blocks)
        for position, block in enumerate(blocks):
            layout[block] = stream[position * BLOCK:(position + 1) * BLOCK]
    directory = struct.pack("<I", len(streams)) + b"".join(struct.pack("<I", len(s)) for s in streams)
    directory += b"".join(struct.pack(f"<{len(b)}I", *b) for b in placed)
    directory_blocks = [take() for _ in range((len(directory) + BLOCK - 1) // BLOCK)]
    for position, block in enumerate(directory_blocks):
        layout[block] = directory[position * BLOCK:(position + 1) * BLOCK]
    if len(directory_blocks) > BLOCK // 4:
        raise ValueError("the stream directory does not fit one block map")
    map_block = take()
    layout[map_block] = struct.pack(f"<{len(directory_blocks)}I", *directory_blocks)
    count = next_block[0]
    if count > 8 * BLOCK:
        raise ValueError("a PDB of more than 128 MiB is not written here")
    free = bytearray(b"\xff" * BLOCK)  # a set bit is a free block
    for block in range(count):
        free[block // 8] &= ~(1 << (block % 8)) & 0xFF
    layout[1] = bytes(free)
    layout[2] = b"\xff" * BLOCK
    for interval in range(BLOCK, count, BLOCK):
        layout[interval + 1] = b"\xff" * BLOCK
        layout[interval + 2] = b"\xff" * BLOCK
    layout[0] = MSF_MAGIC + struct.pack("<IIIIII", BLOCK, 1, count, len(directory), 0, map_block)
    return b"".join(layout.get(block, b"").ljust(BLOCK, b"\0") for block in range(count))


def write_pdb(pdb_path, image, modules, publics, guid, age):
    """The PDB of image (the final, stripped one, whose sections it describes)."""
    strings = StringTable()
    streams_of_modules, module_infos, file_lists = [], [], []
    contributions, procedure_refs = [], []
    for index, module in enumerate(modules):
        stream, symbols_size, lines_size, paths, offsets = module_stream(module, image, strings)
        streams_of_modules.append(stream)
        file_lists.append(paths)
        for function, offset in zip(module.functions, offsets):
            segment, section_offset = image.section_of(function.rva)
            characteristics = image.sections[segment - 1].characteristics
            contributions.append((segment, section_offset, function.size, characteristics, index))
            procedure_refs.append((function.name, S_PROCREF if function.external else S_LPROCREF,
                                   offset, index + 1))
        first = min(c for c in contributions if c[4] == index)
        contribution = struct.pack("<HHiiIHHII", first[0], 0, first[1], first[2], first[3], index, 0, 0, 0)
        info = (struct.pack("<I", 0) + contribution
                + struct.pack("<HHIIIHHIII", 0, FIRST_MODULE_STREAM + index, symbols_size, 0,
                              lines_size, len(paths), 0, 0, 0, 0)
                + cstring(module.name) + cstring(module.name))
        module_infos.append(pad4(info))

    # The symbol records that the publics and the globals point at.
    records = bytearray()
    public_entries, global_entries = [], []
    for (name, rva), code in publics:
        segment, offset = image.section_of(rva)
        public_entries.append((name, len(records), segment, offset))
        records += symbol_record(S_PUB32, struct.pack("<IIH", PUBLIC_FUNCTION if code else 0,
                                                      offset, segment) + cstring(name))
    for name, kind, offset, module_number in procedure_refs:
        global_entries.append((name, len(records)))
        records += symbol_record(kind, struct.pack("<IIH", 0, offset, module_number) + cstring(name))
    public_hash = gsi_hash([(name, at) for name, at, _, _ in public_entries])
    address_map = [at for _, at, _, _ in sorted(public_entries, key=lambda e: (e[2], e[3], e[0]))]
    publics_stream = (struct.pack("<IIIIHHII", len(public_hash), 4 * len(address_map), 0, 0, 0, 0, 0, 0)
                      + public_hash + struct.pack(f"<{len(address_map)}I", *address_map))
    globals_stream = gsi_hash(global_entries)

    contributions.sort()
    contribution_data = struct.pack("<I", SECTION_CONTRIBUTIONS_V60) + b"".join(
        struct.pack("<HHiiIHHII", segment, 0, offset, size, characteristics, module, 0, 0, 0)
        for segment, offset, size, characteristics, module in contributions)

    names = bytearray()
    name_at, offsets = {}, []
    for paths in file_lists:
        for path in paths:
            if path not in name_at:
                name_at[path] = len(names)
                names += cstring(path)
            offsets.append(name_at[path])
    starts, start = [], 0
    for paths in file_lists:
        starts.append(start & 0xFFFF)
        start += len(paths)
    file_info = pad4(struct.pack("<HH", len(modules), min(len(offsets), 0xFFFF))
                     + struct.pack(f"<{len(modules)}H", *starts)
                     + struct.pack(f"<{len(modules)}H", *[min(len(p), 0xFFFF) for p in file_lists])
                     + struct.pack(f"<{len(offsets)}I", *offsets) + bytes(names))

    optional_headers = [NO_STREAM] * 11
    optional_headers[5] = SECTION_HEADERS_STREAM
    optional_header_data = struct.pack("<11H", *optional_headers)
    map_data = section_map(image.sections)
    module_data = b"".join(module_infos)
    # The edit-and-continue names: none but the empty one, which the modules' indices name.
    edit_names = StringTable().stream()
    # The build number says "a toolchain of version 14.0", in the format that has major and
    # minor parts, which readers expect.
    dbi = struct.pack("<iIIHHHHHHiiiiiIiiHHI", -1, DBI_VERSION_V70, age, GLOBALS_STREAM, 0x8E00,
                      PUBLICS_STREAM, 0, SYMBOL_RECORDS, 0,
                      len(module_data), len(contribution_data), len(map_data), len(file_info),
                      0, 0, len(optional_header_data), len(edit_names), 0, MACHINE_AMD64, 0)
    dbi += module_data + contribution_data + map_data + file_info + edit_names + optional_header_data

    section_headers = b"".join(section.header for section in image.sections)
    streams = {OLD_DIRECTORY: b"", TPI_STREAM: type_stream_header(), DBI_STREAM: dbi,
               IPI_STREAM: type_stream_header(), NAMES_STREAM: strings.stream(),
               SYMBOL_RECORDS: bytes(records), PUBLICS_STREAM: publics_stream,
               GLOBALS_STREAM: globals_stream, SECTION_HEADERS_STREAM: section_headers,
               INFO_STREAM: info_stream(guid, age, [("/names", NAMES_STREAM)])}
    for index, stream in enumerate(streams_of_modules):
        streams[FIRST_MODULE_STREAM + index] = stream
    Path(pdb_path).write_bytes(msf([streams[index] for index in range(len(streams))]))


def make_symbols(full_image, image, pdb_path, pdb_name=None, age=1):
    """Adds to image the CodeView record of the PDB named pdb_name (by default pdb_path's
    file name) and writes that PDB to pdb_path. The GUID is a hash of the full image, so
    that the same build gives the same GUID and any other build another. Returns the GUID
    and the age."""
    full_data = Path(full_image).read_bytes()
    guid = hashlib.sha256(full_data).digest()[:16]
    add_codeview_record(image, pdb_name or Path(pdb_path).name, guid, age)
    full = Image(full_data)
    modules, publics = image_modules(full)
    attach_lines(modules, line_rows(full_image, full.image_base))
    for module in modules:
        # Named by the full path of its source file where the lines give it.
        paths = {row[2] for function in module.functions for row in function.lines}
        module.name = min((p for p in paths if posixpath.basename(p).startswith(module.name)),
                          default=module.name)
    write_pdb(pdb_path, Image(Path(image).read_bytes()), modules, publics, guid, age)
    return guid, age


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    guid, age = make_symbols(*arguments)
    print(f"{arguments[2]}: {symbol_server_key(guid, age)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
