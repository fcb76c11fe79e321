#!/bin/sh
# Compares the library's exported names with the expected lists taken together.
# usage: check_exports.sh windows|linux LIBRARY EXPECTED_NAMES...
set -eu
kind=$1 library=$2
shift 2
actual=$(mktemp) want=$(mktemp)
trap 'rm -f "$actual" "$want"' EXIT
if [ "$kind" = windows ]; then
  # The names of the export table, from "[Ordinal/Name Pointer] Table" to the blank line.
  x86_64-w64-mingw32-objdump -p "$library" |
    awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}' |
    sort >"$actual"
  imports=$(x86_64-w64-mingw32-objdump -p "$library" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
  echo "imports: $imports"
  for dll in $imports; do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll|msvcrt.dll|shell32.dll|nlw6i27de_nag.dll|api-ms-win-*) ;;
      *) echo "unexpected import: $dll"; exit 1 ;;
    esac
  done
else
  nm -D --defined-only "$library" | awk '$2 ~ /^[TDBWV]$/ {print $3}' | sort >"$actual"
fi
cat "$@" | grep -v '^#' | awk 'NF {print $1}' | sort >"$want"
if ! diff -u "$want" "$actual"; then
  echo "export table differs from the expected names (- expected, + found)"
  exit 1
fi
echo "$(wc -l <"$actual") exported names as expected"
