#!/usr/bin/env python3
"""The routine tables' reader: a bad row stops the generator with its file, its line and
what is wrong (never a traceback), and a pass-through row gives its module routine's row.

Each case adds one row to a small good source tree and runs tools/gen_glue.py (or, for the
Fortran client's names, tools/tables.py) on it.
usage: routine_tables_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import tables  # noqa: E402

GOOD = {
    "src/frame/subsystems.tab": ["# folder title", "frame    call frame",
                                 "linalg   linear algebra"],
    "src/frame/own_exports.tab": ["GETIFA   frame  1 1 none none -",
                                  "F03AAF$  linalg 6 6 none none lda:2,n:3"],
    "src/passthrough/chapters.tab": [
        "S15ABF$  S15ABF  2  2       none            real  -",
        "G01EAF$  G01EAF  4  3       received:1      real  -",
        "G01CEF$  G01FAF  2  2       text:Lower-tail real  -",
        "G01FAF$  G01FAF  4  3       received:1      real  -",
        "F08AEF$  F08AEF  8  host:8  none            none  m:1,n:2,lda:4,lwork:7"],
    "src/frame/module_routines.tab": ["X04ACF  5  4  none"],
    "src/frame/own_arguments.tab": [
        "GETIFA  state first-call",
        "GETIFA  1 IFAIL integer out - entry: ignored; exit: -1",
        "F03AAF$ state none",
        "F03AAF$ 1 A     real    inout LDA,N the matrix",
        "F03AAF$ 2 LDA   integer in    -     its leading dimension",
        "F03AAF$ 3 N     integer in    -     order",
        "F03AAF$ 4 DET   real    out   -     the determinant",
        "F03AAF$ 5 PIV   real    out   N     pivot record",
        "F03AAF$ 6 IFAIL integer out   -     entry: ignored; exit: 0 success"],
    "tests/fortran/external_names.tab": ["s15abf_  S15ABF$"],
}
OWN, PASS, MODULE, SUBSYSTEMS = ("src/frame/own_exports.tab", "src/passthrough/chapters.tab",
                                 "src/frame/module_routines.tab", "src/frame/subsystems.tab")
ARGS = "src/frame/own_arguments.tab"
FORTRAN = "tests/fortran/external_names.tab"

# (what is wrong, table, the row added at its end, the message for that row). In a message,
# {own}, {pass} and {module} stand for those tables' paths. A module routine's row that a
# pass-through row also gives is reported at the pass-through row: a case of its own below.
BAD_ROWS = [
    ("too few fields", OWN, "F04AJF linalg 7 - none none",
     "6 fields; expected 7: routine subsystem received ifail lengths result sizes"),
    ("count not a number", OWN, "F04AJF linalg seven - none none -",
     "received seven: expected a count"),
    ("name not in capitals", OWN, "f04ajf linalg 7 - none none -",
     "routine f04ajf: expected capitals, digits, $ and _"),
    ("unknown subsystem", OWN, "F04AJF algebra 7 - none none -",
     "unknown subsystem algebra: not a row of subsystems.tab"),
    ("fixed lengths not counted", OWN, "F04AJF linalg 7 - fixed:abc none -",
     "lengths fixed:abc: expected fixed:N with N from 1"),
    ("no lengths given a count", OWN, "F04AJF linalg 7 - none:3 none -",
     "lengths none:3: expected none, received:N or fixed:K"),
    ("zero received lengths", PASS, "G01EBF$ G01EBF 5 4 received:0 real -",
     "lengths received:0: expected received:N with N from 1"),
    ("more lengths than words", PASS, "X02AJF$ X02AJF 0 - received:1 real -",
     "lengths received:1: more lengths than the 0 received words"),
    ("a text in a routine done here", OWN, "F04AJF linalg 7 - text:abc none -",
     "lengths text:abc: expected none, received:N or fixed:K"),
    ("a text that would break its literal", PASS, 'G01CFF$ G01FAF 2 2 text:a"b real -',
     'lengths text:a"b: the text may hold letters, digits and - + . _ only'),
    ("unknown result", OWN, "F04AJF linalg 7 - none double -",
     "result double: expected real, integer or none"),
    ("failure indicator malformed", OWN, "F04AJF linalg 7 x none none -",
     "ifail x: expected a count"),
    ("host indicator in a routine done here", OWN, "F04AJF linalg 7 host:7 none none -",
     "ifail host:7: expected N or -"),
    ("failure indicator at place 0", PASS, "S15ACF$ S15ACF 2 0 none real -",
     "ifail 0: places count from 1"),
    ("failure indicator that is a length", PASS, "G01EBF$ G01EBF 5 5 received:1 real -",
     "ifail 5: argument 5 is a length; the failure indicator is one of the 4 declared "
     "arguments"),
    ("failure indicator beyond the words", PASS, "S15ACF$ S15ACF 2 3 none real -",
     "ifail 3: argument 3 is beyond the received words; the failure indicator is one of the 2 "
     "declared arguments"),
    ("size that is a length", PASS, "G01EBF$ G01EBF 5 4 received:1 real tail:5",
     "size tail:5: argument 5 is a length; a size is one of the 4 declared arguments"),
    ("size beyond the arguments", OWN, "F04AJF linalg 7 - none none n:8",
     "size n:8: argument 8 is beyond the arguments; a size is one of the 7 declared arguments"),
    ("size that is the preset indicator", PASS, "S15ACF$ S15ACF 2 2 none real x:1,ifail:2",
     "size ifail:2: argument 2 is the failure indicator"),
    ("size that is the host's indicator", PASS, "F08KAF$ F08KAF 13 host:13 none none info:13",
     "size info:13: argument 13 is the failure indicator"),
    ("size malformed", OWN, "F04AJF linalg 7 - none none n=1",
     "size 'n=1': expected name:place, the name in lower case"),
    ("size named in capitals", OWN, "F04AJF linalg 7 - none none N:1",
     "size 'N:1': expected name:place, the name in lower case"),
    ("size given twice", OWN, "F04AJF linalg 7 - none none n:1,lda:1",
     "size lda:1: name or place given twice"),
    ("more sizes than the trace holds", OWN,
     "F04AJF linalg 9 - none none a:1,b:2,c:3,d:4,e:5,f:6,g:7,h:8,i:9",
     "9 sizes: the trace has room for 8"),
    ("routine listed twice across tables", PASS, "F03AAF$ F03AAF 6 6 none none -",
     "F03AAF$ listed twice, first at {own}:2"),
    ("two names of one symbol", PASS, "F03AAF_ F03AAF 6 6 none none -",
     "F03AAF_ and F03AAF$ (at {own}:2) share the symbol vlx_F03AAF_"),
    ("rows of one module routine that disagree", PASS, "G01FBF$ G01FAF 5 4 received:1 real -",
     "G01FAF is called here with 5 words, ifail 4 and result real, by G01CEF$ at {pass}:3 "
     "with 4 words, ifail 3 and result real"),
    ("module routine listed twice", MODULE, "X04ACF 5 4 none",
     "X04ACF listed twice, first at {module}:1"),
    ("module indicator beyond its words", MODULE, "X04AAF 2 3 none",
     "ifail 3: beyond the 2 words"),
    ("subsystem listed twice", SUBSYSTEMS, "linalg linear algebra again",
     "subsystem linalg listed twice, first at line 3"),
    ("subsystem without a title", SUBSYSTEMS, "density", "subsystem density has no title"),
    # The argument reference: each added row follows the good rows of F03AAF$ (lines 3-9).
    ("arguments of a routine not done here", ARGS, "S15ABF$ state none",
     "routine S15ABF$: not a row of own_exports.tab"),
    ("a routine's rows apart", ARGS, "GETIFA 2 X integer in - more",
     "GETIFA: its rows stand together, the first at line 1"),
    ("an argument beyond the received words", ARGS, "F03AAF$ 7 X integer in - more",
     "place 7: F03AAF$ receives 6 words"),
    ("a second state row", ARGS, "F03AAF$ state none", "F03AAF$: a second state row"),
    ("a result for a subroutine", ARGS, "F03AAF$ result real the determinant",
     "F03AAF$ is no function in own_exports.tab"),
]

# Rows of the argument reference that replace the good rows of F03AAF$: (what is wrong,
# rows, line of the message, message).
F03AAF_ROWS = GOOD[ARGS][2:]
BAD_ARGUMENTS = [
    ("a place out of order", F03AAF_ROWS[:2] + F03AAF_ROWS[3:4],
     5, "place 3: expected 2, the next argument of F03AAF$"),
    ("an unknown state", [r.replace("state none", "state global") for r in F03AAF_ROWS], 3,
     "state global: expected none or first-call, random, reuse, work"),
    ("too few arguments", F03AAF_ROWS[:-1], 3, "F03AAF$: 5 arguments; own_exports.tab gives 6 words"),
    ("rows that begin without the state", F03AAF_ROWS[1:], 3,
     "F03AAF$: its rows begin with its state row"),
    ("an unknown type", [r.replace("DET   real", "DET   double") for r in F03AAF_ROWS], 7,
     "type double: expected integer, real, flag, character, procedure, any, length"),
    ("an unknown direction", [r.replace("N     integer in ", "N     integer read") for r in
                              F03AAF_ROWS], 6, "direction read: expected in, out, inout, on"),
    ("a name in lower case", [r.replace(" PIV ", " piv ") for r in F03AAF_ROWS], 8,
     "name piv: expected capitals and digits (- for a length)"),
    ("a text that would end its cell", [r.replace("pivot record", "a | b") for r in F03AAF_ROWS],
     8, "a text may not hold |, which would end its cell"),
    ("a failure indicator that is an array", [r.replace("IFAIL integer out   - ",
                                                        "IFAIL integer out   2 ")
                                              for r in F03AAF_ROWS],
     9, "argument 6 is the failure indicator: expected an integer of extent -, out or inout"),
    ("a failure indicator without its meaning on entry", [
        r.replace("entry: ignored; exit: 0 success", "0 success") for r in F03AAF_ROWS], 9,
     'argument 6 is the failure indicator: its text says "entry: ...; exit: ..."'),
    ("a character argument without a length", [r.replace("DET   real ", "DET   character ")
                                               for r in F03AAF_ROWS], 3,
     "F03AAF$: 1 character arguments; its lengths column gives 0"),
]

# The same for the Fortran client's names, which CMake reads through tables.py.
BAD_EXTERNAL_NAMES = [
    ("a name that is not exported", "s15acf_ S15ACF$", "S15ACF$ is not an exported routine"),
    ("a name without gfortran's underscore", "s15abf S15ABF$",
     "fortran name s15abf: expected lower case and one _ behind"),
    ("a name given twice", "s15abf_ G01EAF$", "s15abf_ listed twice, first at line 1"),
    ("a row without its exported name", "g01eaf_", "1 fields; expected 2: fortran exported"),
]


def make_tree(root, extra=None):
    for path, rows in GOOD.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        added = [extra[1]] if extra and extra[0] == path else []
        with open(full, "w") as f:
            f.write("\n".join(rows + added) + "\n")


def run_tool(tool, *arguments):
    """Runs a tool of tools/: (exit status, standard error, standard output)."""
    done = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "tools", tool), *arguments],
                          capture_output=True, text=True)
    return done.returncode, done.stderr, done.stdout


def generate(root):
    """Runs the generator on a tree: (exit status, what it wrote to standard error)."""
    return run_tool("gen_glue.py", os.path.join(root, "glue"), root)[:2]


class BadRows(unittest.TestCase):
    def test_each_bad_row_is_rejected_with_its_file_line_and_reason(self):
        for what, table, row, message in BAD_ROWS:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, (table, row))
                paths = {key: os.path.join(root, path)
                         for key, path in (("own", OWN), ("pass", PASS), ("module", MODULE))}
                line = len(GOOD[table]) + 1
                status, stderr = generate(root)
                self.assertNotEqual(status, 0)
                self.assertEqual(stderr, f"{os.path.join(root, table)}:{line}: "
                                         f"{message.format(**paths)}\n")

    def test_each_bad_argument_reference_is_rejected_with_its_line_and_reason(self):
        for what, rows, line, message in BAD_ARGUMENTS:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root)
                with open(os.path.join(root, ARGS), "w") as f:
                    f.write("\n".join(GOOD[ARGS][:2] + rows) + "\n")
                status, stderr = generate(root)
                self.assertNotEqual(status, 0)
                self.assertEqual(stderr, f"{os.path.join(root, ARGS)}:{line}: {message}\n")

    def test_each_bad_fortran_name_is_rejected_with_its_line_and_reason(self):
        for what, row, message in BAD_EXTERNAL_NAMES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, (FORTRAN, row))
                status, stderr, _ = run_tool("tables.py", "external-names", root)
                self.assertNotEqual(status, 0)
                self.assertEqual(stderr, f"{os.path.join(root, FORTRAN)}:2: {message}\n")

    def test_module_row_of_a_pass_through_target_is_rejected_at_the_pass_through_row(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, (MODULE, "S15ABF 2 2 real"))
            status, stderr = generate(root)
            self.assertNotEqual(status, 0)
            self.assertEqual(stderr, f"{os.path.join(root, PASS)}:1: S15ABF is also a row of "
                                     f"{os.path.join(root, MODULE)}:2; the module routine of a "
                                     "pass-through row takes its row from it\n")

    def test_missing_table_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root)
            os.remove(os.path.join(root, MODULE))
            status, stderr = generate(root)
            self.assertNotEqual(status, 0)
            self.assertEqual(stderr, f"{os.path.join(root, MODULE)}: cannot be read: "
                                     "No such file or directory\n")


class GoodTree(unittest.TestCase):
    def test_pass_through_rows_give_the_module_rows_after_the_module_table(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root)
            read = tables.read_tree(root)
            shapes = [(r.name, r.words, r.ifail, r.result) for r in read.module.values()]
            # G01FAF behind the text of G01CEF$: the text's address first, its length last,
            # so the failure indicator one place on; F08AEF keeps the host's indicator in 8.
            self.assertEqual(shapes, [("X04ACF", 5, 4, "none"), ("S15ABF", 2, 2, "real"),
                                      ("G01EAF", 4, 3, "real"), ("G01FAF", 4, 3, "real"),
                                      ("F08AEF", 8, 8, "none")])
            self.assertEqual(generate(root), (0, ""))
            self.assertEqual(run_tool("tables.py", "external-names", root),
                             (0, "", "s15abf_=S15ABF$\n"))


if __name__ == "__main__":
    unittest.main()
