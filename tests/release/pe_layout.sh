#!/bin/sh
# The layout that the PE reader gives the symbols writer, case by case (pe_layout_test.py).
#   pe_layout.sh --list linux|windows     the cases of that tree
#   pe_layout.sh CASE SOURCE_DIR WORK [DLL]
exec python3 "$(dirname "$0")/pe_layout_test.py" "$@"
