#!/usr/bin/env python3
"""Builds the Windows packages from a clean build of the windows preset:
dist/vlxnum-<version>-win64.zip, what goes to customers, and
dist/vlxnum-<version>-win64-symbols.zip, what support keeps (the debug files).

    make_dist.py [--jobs N] [--build-dir DIR] [--out-dir DIR]
                 [--sign-cert CERT --sign-key KEY [--sign-ca CA] [--sign-timestamp URL]]
    make_dist.py --package-only STAGE_DIR ZIP    (package a staged folder as it is)

Only the targets the package needs are built. The same commit gives the same bytes in any
folder: the DLL carries no link time and no build path, the zip's entries are sorted and
carry one fixed time. The package holds only the files listed in PACKAGE_FILES, each of its
kind; a stage that holds anything else, or the stand-in module under any name, is refused.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import authenticode
import pdb_writer
import third_party_notices

SOURCE = Path(__file__).resolve().parent.parent
TOOL_PREFIX = "x86_64-w64-mingw32-"
# 1980-01-01, the earliest time a zip entry can hold.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
DOCUMENTS = ["CHANGELOG.md", "docs/routines.md", "docs/behaviour.md", "docs/deploying.md",
             "docs/limits.md"]
# Every file that a package may hold, and what each must be. Anything else in the stage
# (an archive, a compressed copy, a Linux library, a second module) is refused, and so is
# a listed file whose bytes are not of its kind.
PACKAGE_FILES = {
    "vlxnum.dll": "x64 program",
    "vlxnum.dll.debug": "debug information",
    "vlxcheck.exe": "x64 program",
    "vlxcheck.exe.debug": "debug information",
    "libvlxnum.dll.a": "import library",
    "vlxnum.lib": "import library",
    "THIRD-PARTY-NOTICES.txt": "text",
    "vlxnum.def": "text",
    **{document: "text" for document in DOCUMENTS},
}
# The symbols package's PDBs, each in a symbol server's layout: <name>.pdb/<GUID><age>/<name>.pdb.
PDB_IN_STORE = re.compile(r"^(vlxnum|vlxcheck)\.pdb/[0-9A-F]{33,40}/\1\.pdb$")
PDB_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"
# The module's file names, which the package never holds under any spelling.
MODULE_NAMES = ("nlw6i27de_nag", "libnlw6i27de_nag")

sys.path.insert(0, str(SOURCE / "tools"))
import pe_listing  # noqa: E402  the field check's reader of DLL files


class Refused(Exception):
    pass


def run(command, **kwargs):
    print("+", " ".join(str(part) for part in command), flush=True)
    subprocess.run([str(part) for part in command], check=True, **kwargs)


def standin_recognition():
    """product_name and export_prefix from standin/recognition.txt."""
    found = {}
    for line in (SOURCE / "standin" / "recognition.txt").read_text().splitlines():
        match = re.match(r"^([a-z_]+) = (.*)$", line)
        if match:
            found[match.group(1)] = match.group(2)
    return found


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    match = re.search(r"project\(vlxnum\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", text)
    if not match:
        raise Refused("no project(vlxnum VERSION x.y.z) in CMakeLists.txt")
    return match.group(1)


def check_changelog(version):
    # The version lives in CMakeLists.txt; the changelog's top entry must name it.
    for line in (SOURCE / "CHANGELOG.md").read_text().splitlines():
        if line.startswith("## "):
            if not re.match(r"## \[?%s\]?(\s|$)" % re.escape(version), line):
                raise Refused(f"CHANGELOG.md starts with '{line}', not version {version}")
            return
    raise Refused("CHANGELOG.md has no entry")


def refuse_if_standin(found, name):
    standin = standin_recognition()
    if (found.strings.get("ProductName") == standin["product_name"]
            or any(e.startswith(standin["export_prefix"]) for e in found.exports)):
        raise Refused(f"{name} is the stand-in module under another name")


def check_program(path, name):
    """A Windows program or DLL for x86-64 that the field check's reader accepts, and not
    the stand-in module under another name."""
    try:
        found = pe_listing.listing(path)
    except pe_listing.Refused as refusal:
        raise Refused(f"{name} {refusal}")
    if not found.x64:
        raise Refused(f"{name} is built for {found.architecture}, not for x86-64")
    refuse_if_standin(found, name)


def check_stage(stage):
    for path in sorted(stage.rglob("*")):
        name = path.relative_to(stage).as_posix()
        if path.is_dir() and not path.is_symlink():
            continue
        if path.name.lower().startswith(MODULE_NAMES):
            raise Refused(f"{name} is the stand-in module's name; the package never ships a module")
        kind = PACKAGE_FILES.get(name) or ("program database" if PDB_IN_STORE.match(name) else None)
        if kind is None or path.is_symlink() or not path.is_file():
            raise Refused(f"{name} is not a file that the package holds (it holds only "
                          + ", ".join(sorted(PACKAGE_FILES)) + ")")
        data = path.read_bytes()
        if kind == "x64 program":
            check_program(path, name)
        elif kind == "debug information":
            # objcopy --only-keep-debug keeps the headers: a PE image without code.
            if data[:2] != b"MZ":
                raise Refused(f"{name} is not the debug file of a Windows program")
            try:
                refuse_if_standin(pe_listing.listing(path), name)
            except pe_listing.Refused:
                pass  # its tables may lie in sections that the debug file leaves empty
        elif kind == "program database":
            if not data.startswith(PDB_MAGIC):
                raise Refused(f"{name} is not a PDB")
        elif kind == "import library":
            if not data.startswith(b"!<arch>\n"):
                raise Refused(f"{name} is not an import library (an ar archive)")
        elif kind == "text":
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                raise Refused(f"{name} is not UTF-8 text")
            if "\0" in text:
                raise Refused(f"{name} is not text (it holds a NUL byte)")


def exported_names(dll):
    return sorted(pe_listing.listing(dll).exports)


def split_debug(built, stage, symbols, name):
    """Copies the binary stripped into stage and its debug information into symbols,
    named by the binary's .gnu_debuglink (gdb and addr2line find it beside the binary).
    Returns the unstripped copy, which the caller removes."""
    debug = f"{name}.debug"
    full = symbols / f"{name}.full"
    shutil.copyfile(built, full)
    run([TOOL_PREFIX + "objcopy", "--only-keep-debug", full.name, debug], cwd=symbols)
    # The link is made where the debug file lies, so that objcopy finds it for its CRC.
    run([TOOL_PREFIX + "objcopy", "--strip-all", f"--add-gnu-debuglink={debug}",
         full.name, name], cwd=symbols)
    (symbols / name).replace(stage / name)
    if exported_names(stage / name) != exported_names(full):
        raise Refused(f"stripping changed the export table of {name}")
    return full


def add_windows_symbols(full, image, symbols):
    """Gives the stripped image a CodeView debug record and writes its PDB into symbols in
    the layout of a symbol server, <name>.pdb/<GUID><age>/<name>.pdb, from which WinDbg,
    Visual Studio and llvm-symbolizer find it by the record."""
    pdb = f"{Path(image).stem}.pdb"
    written = symbols / f"{pdb}.partial"
    guid, age = pdb_writer.make_symbols(full, image, written, pdb_name=pdb)
    folder = symbols / pdb / pdb_writer.symbol_server_key(guid, age)
    folder.mkdir(parents=True)
    written.replace(folder / pdb)


def write_notices(build_dir, stage, binaries):
    """THIRD-PARTY-NOTICES.txt from the links' maps: the notice of every piece of code
    that they pulled in."""
    maps = [(name, (build_dir / f"{name}.map").read_text(errors="replace")) for name in binaries]
    try:
        text = third_party_notices.notices_text(maps, third_party_notices.read_pieces())
    except third_party_notices.UnknownPiece as failure:
        raise Refused(str(failure))
    (stage / "THIRD-PARTY-NOTICES.txt").write_text(text, newline="\n")


def sign_binaries(stage, options):
    """Signs the package's binaries with the team's certificate and verifies them, before
    the checksums are made; without a certificate they stay unsigned."""
    if not options.sign_cert:
        return
    for binary in sorted(stage.glob("*.dll")) + sorted(stage.glob("*.exe")):
        try:
            authenticode.sign(binary, options.sign_cert, options.sign_key, options.sign_ca,
                              options.sign_timestamp)
        except authenticode.SigningFailed as failure:
            raise Refused(str(failure))
        print(f"signed {binary.name}; the signature verifies", flush=True)


def package(stage, zip_path):
    check_stage(stage)
    files = sorted(p.relative_to(stage).as_posix() for p in stage.rglob("*")
                   if p.is_file() and p.name != "SHA256SUMS")
    with open(stage / "SHA256SUMS", "w", newline="\n") as sums:
        for name in files:
            digest = hashlib.sha256((stage / name).read_bytes()).hexdigest()
            sums.write(f"{digest}  {name}\n")
    top = zip_path.name[:-len(".zip")] if zip_path.name.endswith(".zip") else zip_path.name
    zip_path.parent.mkdir(parents=True, exist_ok=True)
    temporary = zip_path.with_suffix(".partial")
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in sorted(files + ["SHA256SUMS"]):
            entry = zipfile.ZipInfo(f"{top}/{name}", date_time=ENTRY_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            # Made on "Unix" with mode 0644, whatever the build machine, so unzip gives
            # readable files and every build writes the same bytes.
            entry.create_system = 3
            entry.external_attr = 0o100644 << 16
            archive.writestr(entry, (stage / name).read_bytes(), compresslevel=9)
    temporary.replace(zip_path)
    print(f"{zip_path}: {zip_path.stat().st_size} bytes, {len(files) + 1} files")


def build_and_stage(build_dir, stage, symbols, jobs):
    shutil.rmtree(build_dir, ignore_errors=True)
    # The windows preset, with debug information for the separate debug file (-g leaves
    # the code as it is: the sections of the tested DLL and of the stripped one agree).
    # The whole tree is configured, wherever the field check's target is defined, but
    # only the package's targets are built.
    run(["cmake", "--preset", "windows", "-B", build_dir, "-DCMAKE_CXX_FLAGS=-g"],
        cwd=SOURCE, stdout=subprocess.DEVNULL)
    targets = ["vlxnum", "vlxnum_msvc_import_library"]
    listed = subprocess.run(["cmake", "--build", str(build_dir), "--target", "help"],
                            check=True, capture_output=True, text=True).stdout
    has_field_check = re.search(r"^\.\.\. vlxcheck$", listed, re.M) is not None
    if has_field_check:
        targets.append("vlxcheck")
    run(["cmake", "--build", build_dir, "-j", str(jobs), "--target", *targets],
        stdout=subprocess.DEVNULL)

    for folder in (stage, symbols):
        shutil.rmtree(folder, ignore_errors=True)
    (stage / "docs").mkdir(parents=True)
    symbols.mkdir(parents=True)
    binaries = ["vlxnum.dll"] + (["vlxcheck.exe"] if has_field_check else [])
    write_notices(build_dir, stage, binaries)
    for name in binaries:
        full = split_debug(build_dir / name, stage, symbols, name)
        add_windows_symbols(full, stage / name, symbols)
        full.unlink()
    shutil.copyfile(build_dir / "lib" / "libvlxnum.dll.a", stage / "libvlxnum.dll.a")
    shutil.copyfile(build_dir / "lib" / "vlxnum.lib", stage / "vlxnum.lib")
    shutil.copyfile(build_dir / "glue" / "vlxnum.def", stage / "vlxnum.def")
    for document in DOCUMENTS:
        shutil.copyfile(SOURCE / document, stage / document)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--build-dir", type=Path, default=SOURCE / "build" / "dist")
    parser.add_argument("--out-dir", type=Path, default=SOURCE / "dist")
    parser.add_argument("--package-only", nargs=2, type=Path, metavar=("STAGE_DIR", "ZIP"))
    parser.add_argument("--sign-cert", help="the signer's certificate (with its chain)")
    parser.add_argument("--sign-key", help="the certificate's private key")
    parser.add_argument("--sign-ca", default=authenticode.SYSTEM_AUTHORITIES,
                        help="the authorities to verify the signatures against")
    parser.add_argument("--sign-timestamp", help="a time-stamping server's URL")
    options = parser.parse_args()
    if bool(options.sign_cert) != bool(options.sign_key):
        parser.error("--sign-cert and --sign-key go together")
    # objcopy would stamp the stripped DLL with the time of day; 0 means "no time", as the
    # linker leaves it, and the compiler's __DATE__ is fixed too.
    os.environ["SOURCE_DATE_EPOCH"] = "0"
    try:
        if options.package_only:
            package(*options.package_only)
            return 0
        version = project_version()
        check_changelog(version)
        name = f"vlxnum-{version}-win64"
        stage = options.build_dir.resolve() / "package"
        symbols = options.build_dir.resolve() / "symbols"
        build_and_stage(options.build_dir.resolve(), stage, symbols, options.jobs)
        sign_binaries(stage, options)
        package(stage, options.out_dir.resolve() / f"{name}.zip")
        package(symbols, options.out_dir.resolve() / f"{name}-symbols.zip")
    except Refused as refusal:
        print(f"make_dist: refused: {refusal}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
