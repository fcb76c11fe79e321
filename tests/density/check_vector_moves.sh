#!/bin/sh
# The Windows DLL holds no aligned move of a 32- or 64-byte vector to or from memory:
# Windows aligns the stack to 16 bytes only, so such a move of a spilled AVX or AVX-512
# register would fault. The build has the assembler write them as unaligned moves.
# usage: check_vector_moves.sh LIBRARY_OR_OBJECT
set -eu
found=$(x86_64-w64-mingw32-objdump -d "$1" |
  grep -E '[[:space:]]v?mov(ap[sd]|dqa(32|64)?)[[:space:]].*%[yz]mm' | grep '(' || true)
if [ -n "$found" ]; then
  echo "aligned wide vector moves in $1:"
  echo "$found" | head -20
  exit 1
fi
echo "no aligned wide vector moves in $1"
