#!/usr/bin/env python3
"""The routine tables: the one reader of every table, for every tool.

  src/frame/subsystems.tab       the subsystems, one folder each under src/, in order
  src/frame/own_exports.tab      the exported routines done here
  src/passthrough/*.tab          the exported routines that forward to the module, one
                                 table per chapter group
  src/frame/module_routines.tab  the module routines that only routines done here call
  src/frame/own_arguments.tab    the arguments of each routine done here, its result and state
  tests/fortran/external_names.tab  the Fortran client's external names

Format. A row is one line of fields separated by blanks; a line whose first non-blank
character is '#' is a comment, and a blank line is nothing. A table that breaks a rule
below is rejected with its file and line.

subsystems.tab: subsystem title
  subsystem  its folder under src/ (frame: the call frame); title: the rest of the line,
             the subsystem's name in the reference page. The demonstration runs its
             sections in this order.

own_exports.tab and the pass-through tables:
  routine subsystem|module received ifail lengths result sizes
  routine    the exported name as the host calls it (capitals, digits, "$", "_").
  subsystem  (own_exports.tab) the routine's folder, a row of subsystems.tab.
  module     (pass-through tables) the module routine called.
  received   the argument words read from the host and handed on in order: the declared
             arguments, then the character lengths that the host passes and the routine
             reads (received:N).
  ifail      N: the failure indicator is declared argument N; a pass-through routine
             presets it through GETIFA, a routine done here reports through it.
             host:N (pass-through tables): argument N is the module routine's failure
             indicator, handed on as the host left it, without GETIFA. -: none.
  lengths    none; received:N: the last N received words are character lengths;
             fixed:K: no length read, K lengths of value 1 passed behind the received
             words (by a routine done here, where it forwards); text:T (pass-through
             tables): the text T passed first and its length last.
  result     real (a 64-bit real), integer (a 32-bit integer) or none.
  sizes      the size arguments that the trace of VLXNUM_TRACE reports, name:place with
             commas between (e.g. n:1,lda:3), or - for none: at most 8, each a lower-case
             name and a declared argument, neither a length nor the failure indicator;
             the trace reads each as an integer passed by address.

module_routines.tab: routine words ifail result
  words      argument words in a call: the declared arguments, then one 64-bit length
             per character argument; ifail: the failure indicator's place, or -.
  The module routine that a pass-through row calls takes its row from that row: words
  are the received words, the fixed lengths and, for a text, two more; ifail the row's
  place (one further on behind a text); the same result. Rows that call one module
  routine must agree.

own_arguments.tab: rows of three shapes, those of one routine of own_exports.tab together:
  routine state S        the state that the routine touches between calls: none, or kinds
                         with commas between, each one of: first-call (the first-call flag
                         and the message unit, read or prepared), random (the hidden
                         generator and the reference vectors' parameters), reuse (the reuse
                         flag of the older kernel density routine), work (the persistent
                         work array of the newer one). One state row a routine.
  routine result T text  a function's result: T its type as in own_exports.tab (real or
                         integer), text what it is. Present exactly for the functions.
  routine place name type direction extent text
                         one argument word, places 1 to the received words, each once, in
                         order. name: capitals and digits, or - for a length. type: integer
                         (32-bit, by address), real (64-bit, by address), flag (a 32-bit
                         integer, 0 false), character (a text by address, its length
                         hidden behind), procedure (an entry address), any (an address
                         handed on whose target this library never reads), length (a
                         64-bit character length by value: the received lengths, the last
                         words, one per character argument in order). direction: in, out,
                         inout, or on (handed on to the module without being read here).
                         extent: - for one value, else the array's extent (LDA,N; N/2; 5).
                         text: what it means, up to the end of the line, without "|".
  A row whose place is the routine's failure indicator is an integer of extent -, out or
  inout, and its text gives both sides: "entry: ...; exit: ...". A fixed:K routine has K
  character arguments and a received:N one N, with N length rows behind them.

external_names.tab: fortran exported
  fortran    the name that gfortran gives an external procedure (lower case, one "_"
             behind); exported: the exported routine that it stands for.

Naming: the C++ symbol of an exported name is "vlx_" and the name with "$" made "_"
(S15ABF$ -> vlx_S15ABF_), its exported entry "vlx_entry_" and the same (symbol_of).

Command line, for CMake: tables.py subsystems SOURCE_DIR prints the subsystems as a
CMake list; tables.py external-names SOURCE_DIR prints the rows of external_names.tab
as a CMake list of fortran=exported.
"""
import glob
import os
import re
import sys
from dataclasses import dataclass, field

RESULT_TYPES = {"real": "double", "integer": "int", "none": "void"}
MAX_TRACED_SIZES = 8  # as many sizes as the trace line has room for (vlx::trace::max_sizes)
EXPORTED_NAME = re.compile(r"[A-Z][A-Z0-9_$]*$")
MODULE_NAME = re.compile(r"[A-Z][A-Z0-9_]*$")
SUBSYSTEM_NAME = re.compile(r"[a-z][a-z0-9_]*$")
FORTRAN_NAME = re.compile(r"[a-z][a-z0-9]*_$")
SIZE_NAME = re.compile(r"[a-z][a-z0-9_]*$")
TEXT = re.compile(r"[A-Za-z0-9_.+-]+$")  # goes into a C++ string literal as it is
COUNT = re.compile(r"\d{1,3}$")


class TableError(Exception):
    """A table that breaks its format, with the file and line: 'path:line: message', or
    'path: message' for a table that cannot be read."""

    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: {message}" if line else f"{path}: {message}")


def symbol_of(exported):
    """The C++ spelling of an exported name: "$" becomes "_" ('G10BAF$_OLD' -> 'G10BAF__OLD')."""
    return exported.replace("$", "_")


def internal_name(exported):
    """The routine behind an exported name: 'S15ABF$' -> 'vlx_S15ABF_', and the support
    routine 'F04AJF' -> 'vlx_F04AJF', so that a routine and its support routine of the
    same letters stay apart."""
    return "vlx_" + symbol_of(exported)


def entry_name(exported):
    """The exported entry in front of the routine: 'S15ABF$' -> 'vlx_entry_S15ABF_'."""
    return "vlx_entry_" + symbol_of(exported)


@dataclass
class Subsystem:
    name: str
    title: str


@dataclass
class Exported:
    """A row of own_exports.tab (subsystem set) or of a pass-through table (target set)."""
    name: str
    path: str
    line: int
    received: int
    ifail: int          # the place that GETIFA presets or a routine done here reports through; 0: none
    host_ifail: int     # host:N of a pass-through row; 0 otherwise
    lengths: str        # none, received, fixed or text
    length_count: int   # N of received:N, K of fixed:K, the text's length for text:T
    text: str
    result: str
    sizes: list = field(default_factory=list)  # [(name, place)]
    subsystem: str = ""
    target: str = ""

    @property
    def declared(self):
        """The declared arguments: the received words less the received lengths."""
        return self.received - (self.length_count if self.lengths == "received" else 0)

    @property
    def fixed(self):
        return self.length_count if self.lengths == "fixed" else 0

    def where(self):
        return f"{self.path}:{self.line}"


@dataclass
class ModuleRoutine:
    name: str
    words: int
    ifail: int
    result: str
    origin: str  # file:line of the row it comes from
    caller: str = ""  # the pass-through routine whose row it was made from


@dataclass
class Tables:
    subsystems: list
    own: list
    passthrough: list   # [(path, [Exported])], one entry a table
    module: dict        # name -> ModuleRoutine, in the order of the module's routine list
    references: dict = field(default_factory=dict)  # routine done here -> Reference

    def exported(self):
        """Every exported routine: those done here, then the pass-through rows."""
        return self.own + [row for _, rows in self.passthrough for row in rows]


def rows_of(path):
    """Yields (line number, fields) of each row."""
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError as error:
        raise TableError(path, None, f"cannot be read: {error.strerror}") from None
    except UnicodeDecodeError:
        raise TableError(path, None, "cannot be read: not UTF-8 text") from None
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if text and not text.startswith("#"):
            yield number, text.split()


def count_of(field_text, what, path, number):
    if not COUNT.match(field_text):
        raise TableError(path, number, f"{what} {field_text}: expected a count")
    return int(field_text)


def read_subsystems(path):
    subsystems, seen = [], {}
    for number, fields in rows_of(path):
        name, title = fields[0], " ".join(fields[1:])
        if not SUBSYSTEM_NAME.match(name):
            raise TableError(path, number, f"subsystem {name}: expected a folder name in lower case")
        if not title:
            raise TableError(path, number, f"subsystem {name} has no title")
        if name in seen:
            raise TableError(path, number, f"subsystem {name} listed twice, first at line {seen[name]}")
        seen[name] = number
        subsystems.append(Subsystem(name, title))
    return subsystems


def parse_ifail(text, host_allowed, path, number):
    """(preset or reporting place, host place) of the ifail column."""
    if text == "-":
        return 0, 0
    kind, colon, value = text.partition(":")
    if colon and kind == "host" and host_allowed:
        place = count_of(value, "ifail", path, number)
        if place == 0:
            raise TableError(path, number, f"ifail {text}: places count from 1")
        return 0, place
    if not colon:
        place = count_of(text, "ifail", path, number)
        if place == 0:
            raise TableError(path, number, f"ifail {text}: places count from 1")
        return place, 0
    forms = "N, host:N or -" if host_allowed else "N or -"
    raise TableError(path, number, f"ifail {text}: expected {forms}")


def parse_lengths(text, text_allowed, path, number):
    """(kind, count, text) of the lengths column."""
    if text == "none":
        return "none", 0, ""
    kind, colon, value = text.partition(":")
    if colon and kind in ("received", "fixed"):
        if not COUNT.match(value) or int(value) == 0:
            raise TableError(path, number, f"lengths {text}: expected {kind}:N with N from 1")
        return kind, int(value), ""
    if colon and kind == "text" and text_allowed:
        if not TEXT.match(value):
            raise TableError(path, number, f"lengths {text}: the text may hold letters, digits "
                                           "and - + . _ only")
        return kind, len(value), value
    forms = "none, received:N, fixed:K or text:T" if text_allowed else "none, received:N or fixed:K"
    raise TableError(path, number, f"lengths {text}: expected {forms}")


def parse_sizes(text, row):
    """The sizes column of a row whose other columns are read."""
    path, number = row.path, row.line
    if text == "-":
        return []
    entries = text.split(",")
    if len(entries) > MAX_TRACED_SIZES:
        raise TableError(path, number, f"{len(entries)} sizes: the trace has room for "
                                       f"{MAX_TRACED_SIZES}")
    sizes = []
    for entry in entries:
        name, colon, place = entry.partition(":")
        if not (colon and SIZE_NAME.match(name) and COUNT.match(place)):
            raise TableError(path, number, f"size {entry!r}: expected name:place, the name in "
                                           "lower case")
        place = int(place)
        if not 1 <= place <= row.declared:
            what = "a length" if row.declared < place <= row.received else "beyond the arguments"
            raise TableError(path, number, f"size {entry}: argument {place} is {what}; a size "
                                           f"is one of the {row.declared} declared arguments")
        if place in (row.ifail, row.host_ifail):
            raise TableError(path, number, f"size {entry}: argument {place} is the failure "
                                           "indicator")
        if any(name == n or place == p for n, p in sizes):
            raise TableError(path, number, f"size {entry}: name or place given twice")
        sizes.append((name, place))
    return sizes


def read_exported(path, own, subsystems=()):
    """The rows of own_exports.tab (own) or of a pass-through table."""
    second = "subsystem" if own else "module"
    rows = []
    for number, fields in rows_of(path):
        if len(fields) != 7:
            raise TableError(path, number, f"{len(fields)} fields; expected 7: routine {second} "
                                           "received ifail lengths result sizes")
        name, other, received, ifail, lengths, result, sizes = fields
        if not EXPORTED_NAME.match(name):
            raise TableError(path, number, f"routine {name}: expected capitals, digits, $ and _")
        if own and other not in subsystems:
            raise TableError(path, number, f"unknown subsystem {other}: not a row of subsystems.tab")
        if not own and not MODULE_NAME.match(other):
            raise TableError(path, number, f"module routine {other}: expected capitals, digits "
                                           "and _")
        received = count_of(received, "received", path, number)
        preset, host = parse_ifail(ifail, not own, path, number)
        kind, length_count, text = parse_lengths(lengths, not own, path, number)
        if result not in RESULT_TYPES:
            raise TableError(path, number, f"result {result}: expected real, integer or none")
        row = Exported(name=name, path=path, line=number, received=received, ifail=preset,
                       host_ifail=host, lengths=kind, length_count=length_count, text=text,
                       result=result, subsystem=other if own else "",
                       target="" if own else other)
        if kind == "received" and length_count > received:
            raise TableError(path, number, f"lengths {lengths}: more lengths than the "
                                           f"{received} received words")
        place = preset or host
        if place > row.declared:
            what = "a length" if place <= received else "beyond the received words"
            raise TableError(path, number, f"ifail {ifail}: argument {place} is {what}; the "
                                           f"failure indicator is one of the {row.declared} "
                                           "declared arguments")
        row.sizes = parse_sizes(sizes, row)
        rows.append(row)
    return rows


STATE_KINDS = ("first-call", "random", "reuse", "work")
ARGUMENT_TYPES = ("integer", "real", "flag", "character", "procedure", "any", "length")
DIRECTIONS = ("in", "out", "inout", "on")
ARGUMENT_NAME = re.compile(r"[A-Z][A-Z0-9]*$")
EXTENT = re.compile(r"[A-Z0-9][A-Za-z0-9(),/*+-]*$")


@dataclass
class Argument:
    place: int
    name: str
    type: str
    direction: str
    extent: str
    meaning: str
    line: int


@dataclass
class Reference:
    """The argument reference of one routine done here, from own_arguments.tab."""
    routine: str
    state: list = field(default_factory=list)  # kinds of STATE_KINDS; empty: none
    result: str = ""     # what a function's result is
    arguments: list = field(default_factory=list)
    line: int = 0        # its state row


def read_arguments(path, own_rows):
    """The argument reference of every routine done here: {routine: Reference}."""
    by_name = {row.name: row for row in own_rows}
    references, current = {}, None
    for number, fields in rows_of(path):
        name, kind = fields[0], fields[1] if len(fields) > 1 else ""
        row = by_name.get(name)
        if row is None:
            raise TableError(path, number, f"routine {name}: not a row of own_exports.tab")
        if current is None or current.routine != name:
            if name in references:
                raise TableError(path, number, f"{name}: its rows stand together, the first at "
                                               f"line {references[name].line}")
            if kind != "state":
                raise TableError(path, number, f"{name}: its rows begin with its state row")
            current = references[name] = Reference(name, line=number)
        if kind == "state":
            if len(fields) != 3:
                raise TableError(path, number, f"{len(fields)} fields; expected 3: routine state S")
            if number != current.line:
                raise TableError(path, number, f"{name}: a second state row")
            if fields[2] != "none":
                kinds = fields[2].split(",")
                for state in kinds:
                    if state not in STATE_KINDS:
                        raise TableError(path, number, f"state {state}: expected none or "
                                                       f"{', '.join(STATE_KINDS)}")
                current.state = kinds
        elif kind == "result":
            if len(fields) < 4:
                raise TableError(path, number, "expected: routine result type text")
            if row.result == "none":
                raise TableError(path, number, f"{name} is no function in own_exports.tab")
            if fields[2] != row.result:
                raise TableError(path, number, f"result {fields[2]}: own_exports.tab gives "
                                               f"{row.result}")
            if current.arguments or current.result:
                raise TableError(path, number, f"{name}: the result row stands before the "
                                               "arguments, once")
            current.result = meaning_of(fields[3:], path, number)
        else:
            current.arguments.append(read_argument(fields, row, len(current.arguments) + 1,
                                                   path, number))
    for row in own_rows:
        reference = references.get(row.name)
        if reference is None:
            raise TableError(path, None, f"{row.name} has no rows")
        check_reference(reference, row, path)
    return references


def meaning_of(words, path, number):
    text = " ".join(words)
    if "|" in text:
        raise TableError(path, number, "a text may not hold |, which would end its cell")
    return text


def read_argument(fields, row, expected_place, path, number):
    if len(fields) < 7:
        raise TableError(path, number, f"{len(fields)} fields; expected 7 or more: routine "
                                       "place name type direction extent text")
    _, place, name, kind, direction, extent = fields[:6]
    place = count_of(place, "place", path, number)
    if place != expected_place:
        raise TableError(path, number, f"place {place}: expected {expected_place}, the next "
                                       f"argument of {row.name}")
    if place > row.received:
        raise TableError(path, number, f"place {place}: {row.name} receives {row.received} "
                                       "words")
    if kind not in ARGUMENT_TYPES:
        raise TableError(path, number, f"type {kind}: expected {', '.join(ARGUMENT_TYPES)}")
    if not (ARGUMENT_NAME.match(name) or (name == "-" and kind == "length")):
        raise TableError(path, number, f"name {name}: expected capitals and digits (- for a "
                                       "length)")
    if direction not in DIRECTIONS:
        raise TableError(path, number, f"direction {direction}: expected {', '.join(DIRECTIONS)}")
    if extent != "-" and not EXTENT.match(extent):
        raise TableError(path, number, f"extent {extent}: expected - or an extent such as LDA,N")
    if place == row.ifail and not (kind == "integer" and extent == "-" and
                                   direction in ("out", "inout")):
        raise TableError(path, number, f"argument {place} is the failure indicator: expected "
                                       "an integer of extent -, out or inout")
    meaning = meaning_of(fields[6:], path, number)
    if place == row.ifail and not (meaning.startswith("entry: ") and "; exit: " in meaning):
        raise TableError(path, number, f"argument {place} is the failure indicator: its text "
                                       'says "entry: ...; exit: ..."')
    return Argument(place, name, kind, direction, extent, meaning, number)


def check_reference(reference, row, path):
    arguments = reference.arguments
    if len(arguments) != row.received:
        raise TableError(path, reference.line, f"{row.name}: {len(arguments)} arguments; "
                                               f"own_exports.tab gives {row.received} words")
    if row.result != "none" and not reference.result:
        raise TableError(path, reference.line, f"{row.name}: a function without a result row")
    lengths = [a.place for a in arguments if a.type == "length"]
    received = row.length_count if row.lengths == "received" else 0
    if lengths != list(range(row.declared + 1, row.received + 1)):
        raise TableError(path, reference.line, f"{row.name}: the lengths are the last "
                                               f"{received} words, as own_exports.tab gives")
    characters = sum(1 for a in arguments if a.type == "character")
    expected = received or row.fixed
    if characters != expected:
        raise TableError(path, reference.line, f"{row.name}: {characters} character arguments; "
                                               f"its lengths column gives {expected}")


def module_row_of(row):
    """The module routine's row that a pass-through row implies."""
    text_words = 2 if row.lengths == "text" else 0
    place = row.ifail or row.host_ifail
    return ModuleRoutine(name=row.target, words=row.received + row.fixed + text_words,
                         ifail=place + (1 if place and text_words else 0), result=row.result,
                         origin=row.where(), caller=row.name)


def read_module_table(path):
    routines = {}
    for number, fields in rows_of(path):
        if len(fields) != 4:
            raise TableError(path, number, f"{len(fields)} fields; expected 4: routine words "
                                           "ifail result")
        name, words, ifail, result = fields
        if not MODULE_NAME.match(name):
            raise TableError(path, number, f"routine {name}: expected capitals, digits and _")
        words = count_of(words, "words", path, number)
        place, _ = parse_ifail(ifail, False, path, number)
        if place > words:
            raise TableError(path, number, f"ifail {ifail}: beyond the {words} words")
        if result not in RESULT_TYPES:
            raise TableError(path, number, f"result {result}: expected real, integer or none")
        if name in routines:
            raise TableError(path, number, f"{name} listed twice, first at {routines[name].origin}")
        routines[name] = ModuleRoutine(name, words, place, result, f"{path}:{number}")
    return routines


def describe(routine):
    return (f"{routine.words} words, ifail {routine.ifail or '-'} and result "
            f"{routine.result}")


def read(subsystems_path, own_path, passthrough_paths, module_path, arguments_path):
    """Reads and cross-checks the tables."""
    subsystems = read_subsystems(subsystems_path)
    own = read_exported(own_path, True, {s.name for s in subsystems})
    passthrough = [(path, read_exported(path, False)) for path in passthrough_paths]
    module = read_module_table(module_path)
    derived = {}
    for _, rows in passthrough:
        for row in rows:
            made = module_row_of(row)
            if made.name in module:
                raise TableError(row.path, row.line,
                                 f"{made.name} is also a row of {module[made.name].origin}; the "
                                 "module routine of a pass-through row takes its row from it")
            earlier = derived.setdefault(made.name, made)
            if (earlier.words, earlier.ifail, earlier.result) != (made.words, made.ifail,
                                                                  made.result):
                raise TableError(row.path, row.line,
                                 f"{made.name} is called here with {describe(made)}, by "
                                 f"{earlier.caller} at {earlier.origin} with {describe(earlier)}")
    module.update(derived)
    seen, symbols = {}, {}
    for row in own + [row for _, rows in passthrough for row in rows]:
        if row.name in seen:
            raise TableError(row.path, row.line, f"{row.name} listed twice, first at "
                                                 f"{seen[row.name].where()}")
        seen[row.name] = row
        symbol = symbol_of(row.name)
        if symbol in symbols:
            raise TableError(row.path, row.line, f"{row.name} and {symbols[symbol].name} (at "
                                                 f"{symbols[symbol].where()}) share the symbol "
                                                 f"{internal_name(row.name)}")
        symbols[symbol] = row
    references = read_arguments(arguments_path, own)
    return Tables(subsystems, own, passthrough, module, references)


def table_paths(source_dir):
    """(subsystems, own exports, pass-through tables, module routines, own arguments) of a
    source tree."""
    frame = os.path.join(source_dir, "src", "frame")
    return (os.path.join(frame, "subsystems.tab"), os.path.join(frame, "own_exports.tab"),
            sorted(glob.glob(os.path.join(source_dir, "src", "passthrough", "*.tab"))),
            os.path.join(frame, "module_routines.tab"), os.path.join(frame, "own_arguments.tab"))


def read_tree(source_dir):
    return read(*table_paths(source_dir))


def read_external_names(path, exported):
    """[(fortran name, exported name)] of the Fortran client's table; exported: the names
    of the exported routines."""
    names, seen = [], {}
    for number, fields in rows_of(path):
        if len(fields) != 2:
            raise TableError(path, number, f"{len(fields)} fields; expected 2: fortran exported")
        fortran, name = fields
        if not FORTRAN_NAME.match(fortran):
            raise TableError(path, number, f"fortran name {fortran}: expected lower case and "
                                           "one _ behind")
        if name not in exported:
            raise TableError(path, number, f"{name} is not an exported routine")
        if fortran in seen:
            raise TableError(path, number, f"{fortran} listed twice, first at line {seen[fortran]}")
        seen[fortran] = number
        names.append((fortran, name))
    return names


def main(argv):
    commands = {"subsystems": 3, "external-names": 3}
    if len(argv) < 2 or commands.get(argv[1]) != len(argv):
        sys.exit(__doc__)
    try:
        if argv[1] == "subsystems":
            print(";".join(s.name for s in read_subsystems(table_paths(argv[2])[0])))
        else:
            exported = {row.name for row in read_tree(argv[2]).exported()}
            path = os.path.join(argv[2], "tests", "fortran", "external_names.tab")
            print(";".join(f"{f}={e}" for f, e in read_external_names(path, exported)))
    except TableError as error:
        sys.exit(str(error))


if __name__ == "__main__":
    main(sys.argv)
