#!/usr/bin/env python3
"""Writes small hand-made DLL files that the field check and the fuzzer of its DLL reader
are tried on, each showing one way in which a file can be damaged or foreign.

    make_pe.py KIND OUT      one file
    make_pe.py --all FOLDER  every kind, each named after it

Kinds:
  plain          an x86-64 DLL (PE32+) importing two routines from nlw6i27de_nag.dll
                 and exporting two names
  hash_import    the same, importing one routine by a name that begins with '#' and one by
                 ordinal
  aliased_names  an export table of 262144 names, every one the same 4000-byte name, its
                 name table one 4 KiB block of the file seen through 256 sections
  long_names     the same with 16 sections: 16384 names, within the count that a reader
                 takes but 64 MB of names
  i386           a 32-bit x86 DLL (COFF machine i386, PE32)
  arm64          an ARM64 DLL (PE32+)
"""
import struct
import sys
from pathlib import Path

MACHINES = {"amd64": 0x8664, "i386": 0x014C, "arm64": 0xAA64}
FILE_ALIGN = 0x200
SECTION_ALIGN = 0x1000


class Data:
    """The bytes of one section, laid out at a relative virtual address."""

    def __init__(self, rva):
        self.rva, self.bytes = rva, bytearray()

    def put(self, blob):
        at = self.rva + len(self.bytes)
        self.bytes += blob
        while len(self.bytes) % 8:
            self.bytes.append(0)
        return at


def import_block(data, wide, dll, routines):
    """routines: names (str) or ordinals (int). Returns (rva, size) of the directory."""
    entry = "<Q" if wide else "<I"
    by_ordinal = 1 << 63 if wide else 1 << 31
    values = []
    for routine in routines:
        if isinstance(routine, int):
            values.append(by_ordinal | routine)
        else:
            values.append(data.put(struct.pack("<H", 0) + routine.encode() + b"\0"))
    lookup = data.put(b"".join(struct.pack(entry, v) for v in values + [0]))
    thunks = data.put(b"".join(struct.pack(entry, v) for v in values + [0]))
    name = data.put(dll.encode() + b"\0")
    directory = data.put(struct.pack("<IIIII", lookup, 0, 0, name, thunks) + bytes(20))
    return directory, 40


def export_block(data, names, claimed=None, names_table=None):
    name_rvas = [data.put(n.encode() + b"\0") for n in names]
    count = len(names)
    functions = data.put(b"".join(struct.pack("<I", 0x1000) for _ in range(max(count, 1))))
    if names_table is None:
        names_table = data.put(b"".join(struct.pack("<I", r) for r in name_rvas))
    ordinals = data.put(b"".join(struct.pack("<H", k) for k in range(max(count, 1))))
    module = data.put(b"fixture.dll\0")
    directory = data.put(struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, module, 1, max(count, 1),
                                     claimed if claimed is not None else count, functions,
                                     names_table, ordinals))
    return directory, 40


def image(machine="amd64", wide=True, imports=None, exports=None, aliased_names=None):
    data = Data(SECTION_ALIGN)
    directories = [(0, 0)] * 16
    if exports is not None:
        directories[0] = export_block(data, exports)
    if imports is not None:
        directories[1] = import_block(data, wide, "nlw6i27de_nag.dll", imports)
    sections = [(data.rva, data.bytes)]
    if aliased_names is not None:
        # The name table: one 4 KiB block of pointers, all to one 4000-byte name, mapped
        # at 256 virtual places by as many sections that share its bytes in the file.
        copies = aliased_names
        long_name = data.put(b"A" * 4000 + b"\0")
        block_rva = SECTION_ALIGN * 2
        block = struct.pack("<I", long_name) * 1024
        directories[0] = export_block(data, [], claimed=copies * 1024, names_table=block_rva)
        sections = [(data.rva, data.bytes)]
        for k in range(copies):
            sections.append((block_rva + k * 4096, block if k == 0 else None))
    return layout(machine, wide, directories, sections)


def layout(machine, wide, directories, sections):
    optional_size = (112 if wide else 96) + 16 * 8
    headers = 0x40 + 4 + 20 + optional_size + 40 * len(sections)
    headers_size = (headers + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN
    raw, offset, table = bytearray(), headers_size, []
    shared = None
    for rva, blob in sections:
        if blob is None:  # an alias of the first block
            table.append((rva, 4096, shared[0], shared[1]))
            continue
        size = (len(blob) + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN or FILE_ALIGN
        table.append((rva, len(blob) or 1, offset, size))
        if rva != SECTION_ALIGN:
            shared = (offset, size)
        raw += bytes(blob) + bytes(size - len(blob))
        offset += size
    image_size = max(rva + SECTION_ALIGN for rva, *_ in table)
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    coff = struct.pack("<HHIIIHH", MACHINES[machine], len(table), 0, 0, 0, optional_size, 0x2022)
    if wide:
        optional = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, 2, 0, 0, 0, 0, 0, 0,
                               0x180000000, SECTION_ALIGN, FILE_ALIGN, 6, 0, 0, 0, 6, 0, 0,
                               image_size, headers_size, 0, 3, 0x160, 0x100000, 0x1000,
                               0x100000, 0x1000, 0, 16)
    else:
        optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 2, 0, 0, 0, 0, 0, 0,
                               0, 0x10000000, SECTION_ALIGN, FILE_ALIGN, 6, 0, 0, 0, 6, 0, 0,
                               image_size, headers_size, 0, 3, 0x140, 0x100000, 0x1000,
                               0x100000, 0x1000, 0, 16)
    optional += b"".join(struct.pack("<II", rva, size) for rva, size in directories)
    assert len(optional) == optional_size
    section_table = b"".join(
        struct.pack("<8sIIIIIIHHI", b".data%d" % k, vsize, rva, rsize, roff, 0, 0, 0, 0,
                    0xC0000040)
        for k, (rva, vsize, roff, rsize) in enumerate(table))
    head = dos + b"PE\0\0" + coff + optional + section_table
    return bytes(head + bytes(headers_size - len(head)) + raw)


KINDS = {
    "plain": lambda: image(imports=["X04AAF", "DTRSV"], exports=["ONE", "TWO"]),
    "hash_import": lambda: image(imports=["#TRSV", 7, "X04AAF"], exports=["ONE"]),
    "aliased_names": lambda: image(imports=["X04AAF"], aliased_names=256),
    "long_names": lambda: image(imports=["X04AAF"], aliased_names=16),
    "i386": lambda: image(machine="i386", wide=False, imports=["X04AAF"], exports=["ONE"]),
    "arm64": lambda: image(machine="arm64", imports=["X04AAF"], exports=["ONE"]),
}


def main(argv):
    if len(argv) == 3 and argv[1] == "--all":
        folder = Path(argv[2])
        folder.mkdir(parents=True, exist_ok=True)
        for kind, make in KINDS.items():
            (folder / f"hand_made_{kind}").write_bytes(make())
        return 0
    if len(argv) != 3 or argv[1] not in KINDS:
        print(__doc__, file=sys.stderr)
        return 2
    Path(argv[2]).write_bytes(KINDS[argv[1]]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
