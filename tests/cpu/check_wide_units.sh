#!/bin/sh
# Each unit built for a set wider than the baseline (its object named *_avx.cpp.o or
# *_avx512.cpp.o) defines one external name, its kernel table, and nothing else: no
# global function and no weak (inline, template) definition. The linker keeps one copy
# of a weak definition for the whole library, and one built for AVX could then run on a
# processor without it.
# usage: check_wide_units.sh NM OBJECT...
set -eu
nm=$1
shift
checked=0 failed=0
for object in "$@"; do
  case $object in
    *_avx.cpp.o | *_avx512.cpp.o | *_avx.cpp.obj | *_avx512.cpp.obj) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  external=$("$nm" -C --defined-only --extern-only "$object")
  count=$(printf '%s\n' "$external" | grep -c . || true)
  weak=$(printf '%s\n' "$external" | grep -E ' [WVu] ' || true)
  if [ "$count" -ne 1 ] || [ -n "$weak" ]; then
    echo "$object defines more than its kernel table:"
    printf '%s\n' "$external" | head -20
    failed=$((failed + 1))
  fi
done
if [ "$checked" -eq 0 ]; then
  echo "no unit built for a wider set among the objects"
  exit 1
fi
echo "$checked units built for wider sets, $failed with more than their kernel table"
[ "$failed" -eq 0 ]
