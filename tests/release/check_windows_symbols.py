#!/usr/bin/env python3
"""The Windows symbols of an unpacked package, read as a support engineer would.

    check_windows_symbols.py PACKAGE_DIR SYMBOLS_DIR LINKED_DLL

For vlxnum.dll and vlxcheck.exe of PACKAGE_DIR: the CodeView record names a PDB that
SYMBOLS_DIR holds under <name>.pdb/<GUID><age>/ with the same GUID and age, and that
llvm-pdbutil reads whole, and from which llvm-symbolizer names vlxcheck.exe's main. For vlxnum.dll, llvm-symbolizer, given the stripped DLL and the PDB
alone, names the function and the line of addresses inside G01DDF$'s code, inside a static
function and one byte into every function of the symbol table, on the lines that the DWARF
file gives; and the sections of code and data are those of LINKED_DLL, the DLL as
linked.
"""
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

PREFIX = "x86_64-w64-mingw32-"


def run(*command, **kwargs):
    return subprocess.run([str(c) for c in command], check=True, capture_output=True,
                          text=True, **kwargs).stdout


def codeview_record(image):
    match = re.search(r"\(format RSDS signature ([0-9a-f]{32}) age (\d+) pdb (\S+)\)",
                      run(PREFIX + "objdump", "-p", image))
    if not match:
        sys.exit(f"{image} has no CodeView record")
    return match.group(1).upper(), int(match.group(2)), match.group(3)


def check_pdb(image, symbols):
    signature, age, pdb = codeview_record(image)
    if pdb != f"{image.stem}.pdb":
        sys.exit(f"{image.name} names {pdb}")
    key = f"{signature}{age:X}"
    path = symbols / pdb / key / pdb
    if not path.is_file():
        sys.exit(f"{image.name}: no {pdb}/{key}/{pdb} in the symbols package")
    dump = subprocess.run(["llvm-pdbutil", "dump", "-all", str(path)], capture_output=True, text=True)
    if dump.returncode != 0 or dump.stderr.strip():
        sys.exit(f"llvm-pdbutil cannot read {path}: {dump.stderr[:2000]}")
    summary = run("llvm-pdbutil", "dump", "-summary", path)
    guid = re.search(r"GUID: \{([0-9A-F-]+)\}", summary).group(1).replace("-", "")
    pdb_age = int(re.search(r"Age: (\d+)", summary).group(1))
    if (guid, pdb_age) != (signature, age):
        sys.exit(f"{path} is {guid} age {pdb_age}; {image.name} asks for {signature} age {age}")
    print(f"{image.name}: {pdb}/{key}/{pdb} matches and reads whole")
    return path


def section_bytes(image, name):
    with tempfile.NamedTemporaryFile() as out:
        run(PREFIX + "objcopy", "-O", "binary", "-j", name, image, out.name)
        return Path(out.name).read_bytes()


def location(text):
    """file:line of a symbolizer's or addr2line's second line, the path normalised."""
    path, _, rest = text.partition(":")
    line = rest.split(":")[0]
    return f"{posixpath.normpath(path)}:{line}" if path not in ("??", "") else "??"


def main(package, symbols, linked):
    package, symbols, linked = Path(package), Path(symbols), Path(linked)
    pdbs = {name: check_pdb(package / name, symbols) for name in ("vlxnum.dll", "vlxcheck.exe")}

    # The record and the stripping leave every section of code and data as linked.
    headers = run(PREFIX + "objdump", "-h", package / "vlxnum.dll")
    for name in re.findall(r"^\s+\d+ (\.\w+)\s", headers, re.M):
        if name in (".buildid", ".gnu_debuglink", ".bss"):
            continue
        if section_bytes(package / "vlxnum.dll", name) != section_bytes(linked, name):
            sys.exit(f"section {name} of the packaged vlxnum.dll differs from the linked one")
    print("every section of code and data is as linked")

    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        # The stripped DLL with its PDB only, and apart, its DWARF file.
        (work / "pdb").mkdir()
        (work / "dwarf").mkdir()
        shutil.copy(package / "vlxnum.dll", work / "pdb")
        shutil.copy(pdbs["vlxnum.dll"], work / "pdb")
        shutil.copy(symbols / "vlxnum.dll.debug", work / "dwarf")

        functions = {}
        for line in run(PREFIX + "nm", work / "dwarf" / "vlxnum.dll.debug").splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[1] in "tT" and not fields[2].startswith("."):
                functions.setdefault(int(fields[0], 16), (fields[1], fields[2]))
        by_name = {name: address for address, (_, name) in functions.items()}
        statics = sorted(a for a, (kind, name) in functions.items()
                         if kind == "t" and "_GLOBAL__N_" in name)
        if "vlx_G01DDF_" not in by_name or not statics:
            sys.exit("no G01DDF$ code or no static function among the DLL's symbols")
        chosen = {"G01DDF$": by_name["vlx_G01DDF_"] + 16, "a static function": statics[0] + 1}
        addresses = sorted(set(a + 1 for a in functions) | set(chosen.values()))
        text = "\n".join(hex(a) for a in addresses) + "\n"
        from_pdb = run("llvm-symbolizer", "--obj", work / "pdb" / "vlxnum.dll", input=text)
        from_pdb = [block.splitlines() for block in from_pdb.strip().split("\n\n")]
        # (binutils 2.40's addr2line takes some DWARF 5 file numbers for the next file's,
        # so the DWARF is read with llvm-symbolizer too, with inlined frames folded, as the
        # PDB's lines are.)
        from_dwarf = run("llvm-symbolizer", "--no-inlines", "--obj",
                         work / "dwarf" / "vlxnum.dll.debug", input=text)
        from_dwarf = [block.splitlines() for block in from_dwarf.strip().split("\n\n")]
        answers = dict(zip(addresses, zip(from_pdb, from_dwarf)))

        for what, address in chosen.items():
            (name, place), (_, dwarf_place) = answers[address]
            symbol = functions[max(a for a in functions if a <= address)][1]
            expected = run(PREFIX + "c++filt", symbol).strip()
            if name != expected or location(place) != location(dwarf_place):
                sys.exit(f"{what} at {address:#x}: the PDB gives {name} {place}; "
                         f"expected {expected} {dwarf_place}")
            print(f"{what} at {address:#x}: {name} at {location(place)}")

        unnamed = [a for a, ((name, _), _) in answers.items() if name == "??"]
        wrong_line = [a for a, ((_, place), (_, dwarf_place)) in answers.items()
                      if location(place) != location(dwarf_place)]
        if unnamed or wrong_line:
            for address in (unnamed + wrong_line)[:10]:
                print(f"{address:#x}: PDB {answers[address][0]}, DWARF {answers[address][1]}")
            sys.exit(f"of {len(addresses)} addresses, {len(unnamed)} unnamed and "
                     f"{len(wrong_line)} with another line than the DWARF's")
        print(f"{len(addresses)} addresses, one byte into each function: named, and on the "
              "DWARF's line")

        # The field check's PDB serves its program alike.
        (work / "check").mkdir()
        shutil.copy(package / "vlxcheck.exe", work / "check")
        shutil.copy(pdbs["vlxcheck.exe"], work / "check")
        main_at = [line.split()[0] for line in
                   run(PREFIX + "nm", symbols / "vlxcheck.exe.debug").splitlines()
                   if line.endswith(" T main")]
        if not main_at:
            sys.exit("vlxcheck.exe has no main")
        answer = run("llvm-symbolizer", "--obj", work / "check" / "vlxcheck.exe",
                     hex(int(main_at[0], 16) + 1)).splitlines()
        if answer[0] != "main" or "vlxcheck.cpp:" not in answer[1]:
            sys.exit(f"vlxcheck.exe's main is read from its PDB as {answer}")
        print(f"vlxcheck.exe: main at {location(answer[1])}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
