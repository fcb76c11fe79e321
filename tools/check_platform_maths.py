#!/usr/bin/env python3
"""Fails when a source calls the platform's elementary functions instead of src/maths.

Every C and C++ file under the folders given is read with its comments and string
literals blanked out; a call of exp, log, pow, ... (with or without std:: or ::, and
their float and long double forms) that is not the project's own maths:: one is
reported with its file and line. In src/maths itself, which defines those names, only
the std:: and :: forms count.
Usage: check_platform_maths.py FOLDER...
"""
import pathlib
import re
import sys

NAMES = ("exp exp2 expm1 log log2 log10 log1p pow sin cos tan asin acos atan atan2 sinh cosh tanh "
         "asinh acosh atanh erf erfc lgamma tgamma cbrt hypot").split()
NAME = "(?:" + "|".join(NAMES) + ")[fl]?"
# A call: the name as a whole word, not a member (.exp) and not one of ours (maths::exp).
CALL = re.compile(r"(?<![\w.>])((?:std)?::)?(" + NAME + r")\s*\(")
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".h", ".hpp", ".inc", ".in"}


def blank_comments_and_strings(text):
    """The text with comments and string and character literals replaced by spaces
    (newlines kept, so that line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def direct_calls(path, own_folder):
    text = blank_comments_and_strings(path.read_text(errors="replace"))
    for match in CALL.finditer(text):
        qualifier = match.group(1) or ""
        before = text[max(0, match.start() - 8):match.start()]
        if before.endswith("maths::") or before.endswith("maths ::"):
            continue
        if own_folder and not qualifier:
            continue  # the definitions and calls of src/maths's own functions
        if not qualifier:
            # a declaration or definition of a function of that name (a type before it)
            line_start = text.rfind("\n", 0, match.start()) + 1
            head = text[line_start:match.start()].strip()
            if re.fullmatch(r"(?:static\s+|inline\s+|constexpr\s+)*(?:double|float|long double|auto)", head):
                continue
        line = text.count("\n", 0, match.start()) + 1
        yield line, (qualifier + match.group(2))


def main():
    found = 0
    for folder in sys.argv[1:]:
        root = pathlib.Path(folder)
        for path in sorted(root.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own = "maths" in path.relative_to(root).parts[:1] or root.name == "maths"
            for line, name in direct_calls(path, own):
                print(f"{path}:{line}: {name}() is the platform's; call vlx::maths::{name.split('::')[-1]}")
                found += 1
    if found:
        print(f"{found} direct calls of the platform's elementary functions")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
