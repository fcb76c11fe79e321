#!/usr/bin/env python3
"""Generates, for the field check, which exported routines need each module routine.

Reads the library's own object files (compiled with one section a function and a datum)
with objdump: the symbol table says which section defines each symbol, the relocations
which symbols each section refers to. From the section of each exported routine it
follows those references through the library's own code, whatever the route (a
pass-through row, a routine done here that calls a pass-through routine, a table of
module entry points), to the module routines reached. So the table stays true when the
code changes, without a list kept by hand.

Usage: gen_import_users.py OBJDUMP SOURCE_DIR EXPORTED_NAMES OUTPUT OBJECT...
  SOURCE_DIR: the source tree, whose routine tables name the module routines.
  OUTPUT: a C++ source defining vlx::fieldcheck::import_users[], one row a module routine
  that some exported routine reaches, its users in the order of EXPORTED_NAMES; or, for a
  name ending in .md, docs/routines.md: the page of the routine tables, then the same rows
  as its list of the module routines that the library imports.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import gen_glue  # noqa: E402  (the page of the routine tables)
import tables  # noqa: E402  (the routine tables' reader, beside the other tools)
from tables import internal_name  # noqa: E402

# COFF symbol table line: [  16](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x...0700 vlx_F03AFF_
COFF_SYMBOL = re.compile(r"^\[\s*\d+\]\(sec\s+(-?\d+)\)\(fl[^)]*\)\(ty[^)]*\)\(scl\s+(\d+)\)"
                         r"\s*\(nx\s+\d+\)\s+0x[0-9a-f]+\s+(\S+)$")
# ELF symbol table line: 0000000000000000 g     F .text.vlx_F03AFF_	0000000000000123 vlx_F03AFF_
ELF_SYMBOL = re.compile(r"^[0-9a-f]+\s(.{7})\s(\S+)\s+[0-9a-f]+\s+(?:\.hidden\s+)?(\S+)$")
SECTION_HEADER = re.compile(r"^\s*(\d+)\s+(\S+)\s+[0-9a-f]+\s+[0-9a-f]+")
RELOCATIONS_FOR = re.compile(r"^RELOCATION RECORDS FOR \[(.+)\]:$")
RELOCATION = re.compile(r"^[0-9a-f]+\s+\S+\s+(\S+?)(?:[+-]0x[0-9a-f]+)?$")

COFF_EXTERNAL = "2"  # storage class of a symbol seen by other objects


def objdump(tool, flag, path):
    return subprocess.run([tool, flag, path], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def read_object(tool, path):
    """Returns (defined, globals, references) of one object file: defined maps each symbol
    to the section holding it, globals the subset seen by other objects, references maps
    each section to the symbols that its relocations name."""
    section_names = {}
    for line in objdump(tool, "-h", path):
        match = SECTION_HEADER.match(line)
        if match:
            section_names[int(match.group(1)) + 1] = match.group(2)
    defined, globals_ = {}, set()
    for line in objdump(tool, "-t", path):
        match = COFF_SYMBOL.match(line)
        if match:
            number, storage, name = int(match.group(1)), match.group(2), match.group(3)
            if number <= 0:
                continue  # undefined, absolute or debugging
            defined[name] = section_names.get(number, f"#{number}")
            if storage == COFF_EXTERNAL:
                globals_.add(name)
            continue
        match = ELF_SYMBOL.match(line)
        if match:
            flags, section, name = match.groups()
            if section in ("*UND*", "*ABS*") or section.startswith("*COM"):
                continue
            defined[name] = section
            if "g" in flags or "w" in flags:
                globals_.add(name)
    for name in section_names.values():
        defined.setdefault(name, name)  # a reference to a section itself
    references, current = {}, None
    for line in objdump(tool, "-r", path):
        match = RELOCATIONS_FOR.match(line)
        if match:
            current = references.setdefault(match.group(1), set())
            continue
        match = RELOCATION.match(line)
        if match and current is not None and not line.startswith("OFFSET"):
            current.add(match.group(1))
    return defined, globals_, references


def imports_section(users_of, module):
    """The page's list of the module routines imported, with the routines that need each."""
    unused = sorted(module - set(users_of))
    lines = ["## Module routines that the library imports", "",
             f"`vlxnum.dll` imports these {len(users_of)} routines by name from "
             "`nlw6i27de_nag.dll`; Windows refuses to load it while any one is missing "
             "(`vlxcheck.exe` names the missing ones). Each is listed with the exported "
             "routines that reach it, directly or through routines done here, traced through "
             "the library's object files when it was built: the table that `vlxcheck.exe` "
             "holds; `dumpbin /imports vlxnum.dll` (or "
             "`x86_64-w64-mingw32-objdump -p vlxnum.dll`) lists the same names.", "",
             "| module routine | needed by |", "|---|---|"]
    for routine, users in users_of.items():
        lines.append(f"| `{routine}` | {', '.join(f'`{u}`' for u in users)} |")
    if unused:
        lines += ["", "Routines of the tables that no exported routine reaches, and so not "
                      "imported: " + ", ".join(f"`{r}`" for r in unused) + "."]
    return lines + [""]


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    tool, source_dir, exported_path, output = sys.argv[1:5]
    objects = sys.argv[5:]
    try:
        read = tables.read_tree(source_dir)
    except tables.TableError as error:
        sys.exit(str(error))
    module = set(read.module)
    with open(exported_path) as f:
        exported = [line.strip() for line in f if line.strip()]

    # Nodes are (object, section); a global symbol leads to the section that defines it.
    nodes_of_global, local, edges = {}, [], {}
    for index, path in enumerate(objects):
        defined, globals_, references = read_object(tool, path)
        local.append(defined)
        for name in globals_:
            nodes_of_global.setdefault(name, (index, defined[name]))
        for section, names in references.items():
            edges[(index, section)] = names

    def targets(node):
        """The sections and module routines that one section refers to."""
        index, section = node
        for name in edges.get(node, ()):
            plain = name[len("__imp_"):] if name.startswith("__imp_") else name
            if plain in module and plain not in local[index] and plain not in nodes_of_global:
                yield plain
            elif name in local[index]:
                yield (index, local[index][name])
            elif name in nodes_of_global:
                yield nodes_of_global[name]

    reached_by = {}
    missing_roots = []
    for name in exported:
        # Windows objects hold the internal name; ELF ones the exported name itself.
        root = nodes_of_global.get(internal_name(name)) or nodes_of_global.get(name)
        if root is None:
            missing_roots.append(name)
            continue
        seen, stack = {root}, [root]
        while stack:
            for target in targets(stack.pop()):
                if isinstance(target, str):
                    reached_by.setdefault(target, []).append(name)
                elif target not in seen:
                    seen.add(target)
                    stack.append(target)
    if missing_roots:
        sys.exit("no object defines " + ", ".join(missing_roots[:5]))

    users_of = {routine: sorted(set(reached_by[routine]), key=exported.index)
                for routine in sorted(reached_by)}
    if output.endswith(".md"):
        # The routines done here that reach the module's open of the message file are the
        # ones that the reference says touch the first-call flag.
        opening = set(users_of.get("X04ACF", ()))
        for name, reference in read.references.items():
            if ("first-call" in reference.state) != (name in opening):
                reach = "reaches" if name in opening else "does not reach"
                sys.exit(f"{name}: its state in own_arguments.tab disagrees with its code, "
                         f"which {reach} X04ACF, the open of the message file")
        text = gen_glue.reference_page(read) + "\n".join(imports_section(users_of, module))
        with open(output, "w") as f:
            f.write(text)
        return

    lines = ["// Generated by fieldcheck/gen_import_users.py from the library's object files.",
             '#include "fieldcheck/import_users.h"', "", "namespace vlx::fieldcheck {", "",
             "const ImportUsers import_users[] = {"]
    for routine in sorted(reached_by):
        users = sorted(set(reached_by[routine]), key=exported.index)
        lines.append(f'    {{"{routine}", "{" ".join(users)}"}},')
    lines += ["};", f"const int import_users_count = {len(reached_by)};", "",
              "}  // namespace vlx::fieldcheck", ""]
    text = "\n".join(lines)
    with open(output, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
