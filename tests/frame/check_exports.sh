#!/bin/sh
# Compares the library's exported names with the expected lists taken together.
# usage: check_exports.sh windows|linux LIBRARY EXPECTED_NAMES...
set -eu
kind=$1 library=$2
shift 2
actual=$(mktemp) want=$(mktemp)
trap 'rm -f "$actual" "$want"' EXIT
if [ "$kind" = windows ]; then
  # Read by the field check's own reader of DLL files.
  listing="python3 $(dirname "$0")/../../tools/pe_listing.py"
  $listing --exports "$library" | sort >"$actual"
  imports=$($listing --imports "$library" | tr '\n' ' ')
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
