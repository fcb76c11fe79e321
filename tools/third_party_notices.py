#!/usr/bin/env python3
"""THIRD-PARTY-NOTICES.txt from what the links really pulled in.

    third_party_notices.py OUTPUT BINARY=MAP [BINARY=MAP ...]

Each MAP is the GNU linker's map file of the link of BINARY (-Wl,-Map=...). Every archive
member that the link took and every object file that it loaded is looked up in
tools/notices/pieces.tab; the notice of each piece's row goes into OUTPUT once, with the
binaries and pieces that carry it. A piece without a row is an error: nothing is shipped
whose terms have not been read.
"""
import fnmatch
import posixpath
import re
import sys
from pathlib import Path

NOTICES = Path(__file__).resolve().parent / "notices"
MEMBER = re.compile(r"^(\S+)\((\S+)\)$")


class UnknownPiece(Exception):
    pass


def read_pieces(path=NOTICES / "pieces.tab"):
    rows = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split()
        if len(fields) != 3:
            raise ValueError(f"{path}:{number}: expected file, members and notice")
        if fields[2] != "own" and not (NOTICES / f"{fields[2]}.txt").is_file():
            raise ValueError(f"{path}:{number}: no notice file {fields[2]}.txt")
        rows.append(tuple(fields))
    return rows


def linked_pieces(map_text):
    """(file, member) of every archive member that the link included and (file, "-") of
    every object file that it loaded, the files without their folders."""
    pieces = set()
    inside = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            inside = True
            continue
        if inside and line and not line[0].isspace():
            if re.match(r"^(Discarded input sections|Allocating common symbols|Memory Configuration)", line):
                inside = False
            else:
                match = MEMBER.match(line.split()[0])
                if match:
                    pieces.add((posixpath.basename(match.group(1)), match.group(2)))
        if line.startswith("LOAD ") and line.endswith(".o"):
            pieces.add((posixpath.basename(line[5:].strip()), "-"))
    return pieces


def notice_of(piece, rows):
    file, member = piece
    for row_file, pattern, notice in rows:
        if row_file == file and (pattern == member if "-" == pattern or member == "-"
                                 else fnmatch.fnmatchcase(member, pattern)):
            return notice
    raise UnknownPiece(f"{file}({member})" if member != "-" else file)


def notices_text(maps, rows):
    users = {}   # notice -> binary -> pieces
    unknown = set()
    for binary, map_text in maps:
        for piece in sorted(linked_pieces(map_text)):
            try:
                notice = notice_of(piece, rows)
            except UnknownPiece as missing:
                unknown.add(f"{binary}: {missing}")
                continue
            users.setdefault(notice, {}).setdefault(binary, []).append(piece)
    if unknown:
        raise UnknownPiece("no notice is known for " + ", ".join(sorted(unknown)) +
                           "; add a row to tools/notices/pieces.tab once its terms are read")
    order = []
    for _, _, notice in rows:
        if notice in users and notice != "own" and notice not in order:
            order.append(notice)
    parts = ["Third-party notices for vlxnum.dll and vlxcheck.exe\n\n"
             "These binaries contain code of the following libraries, linked in statically. Each\n"
             "section names the library, which binaries contain which of its parts (archive and\n"
             "member, as the linker took them), and its copyright and licence notice.\n"]
    for notice in order:
        text = (NOTICES / f"{notice}.txt").read_text().rstrip("\n")
        title, _, rest = text.partition("\n")
        contained = []
        for binary in sorted(users[notice]):
            pieces = users[notice][binary]
            archives = {}
            for file, member in pieces:
                archives.setdefault(file, []).append(member)
            described = ", ".join(f"{file} ({len(members)} member{'s' if len(members) > 1 else ''})"
                                  if members != ["-"] else file
                                  for file, members in sorted(archives.items()))
            contained.append(f"  {binary}: {described}")
        parts.append("\n" + "=" * 78 + "\n" + title + "\n" + "\n".join(contained) + "\n" + rest + "\n")
    return "".join(parts)


def main(arguments):
    if len(arguments) < 2 or any("=" not in a for a in arguments[1:]):
        print(__doc__, file=sys.stderr)
        return 2
    maps = []
    for argument in arguments[1:]:
        binary, _, map_path = argument.partition("=")
        maps.append((binary, Path(map_path).read_text(errors="replace")))
    try:
        text = notices_text(maps, read_pieces())
    except UnknownPiece as failure:
        print(f"third_party_notices: {failure}", file=sys.stderr)
        return 1
    Path(arguments[0]).write_text(text, newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
