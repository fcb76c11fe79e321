#!/bin/sh
# The third-party notices of the binaries as built here: every archive and object file
# that the links' maps name (but this project's own) is listed under a notice, and a map
# naming a piece whose terms nobody has read is refused by name.
# usage: third_party_notices.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -eu
source_dir=$1 build=$2 work=$3
generate="python3 $source_dir/tools/third_party_notices.py"
rm -rf "$work" && mkdir -p "$work"
$generate "$work/notices.txt" vlxnum.dll="$build/vlxnum.dll.map" vlxcheck.exe="$build/vlxcheck.exe.map"
for map in "$build/vlxnum.dll.map" "$build/vlxcheck.exe.map"; do
  # The map's own account, read apart from the generator: the archives that members were
  # taken from, and the object files loaded whole.
  { sed -n '/^Archive member included/,/^\(Discarded input sections\|Allocating common symbols\|Memory Configuration\)/p' "$map" |
      grep -v '^Archive member included' | sed -n 's/^\([^ ][^(]*\)(.*/\1/p'
    sed -n 's/^LOAD \(.*\.o\)$/\1/p' "$map"; } | sed 's|.*/||' | sort -u >"$work/pieces"
  # (this project's own archives are the rows of tools/notices/pieces.tab marked "own")
  own=$(awk '!/^#/ && $3 == "own" { printf " -e %s", $1 }' "$source_dir/tools/notices/pieces.tab")
  for piece in $(grep -v -x $own "$work/pieces"); do
    grep -q "[ :]$piece\( (\|,\|$\)" "$work/notices.txt" ||
      { echo "$map names $piece, which no notice lists"; exit 1; }
  done
done
grep -c '^=====' "$work/notices.txt" | xargs echo "notices:"
# A piece without a row stops the notices, and the message names it.
sed 's|^Archive member included.*|&\n/usr/lib/libunheard.a(strange.o)\n                              vlx.o (strange)|' \
  "$build/vlxnum.dll.map" >"$work/unheard.map"
if $generate "$work/refused.txt" vlxnum.dll="$work/unheard.map" 2>"$work/refusal.txt"; then
  echo "notices made for a piece of unknown terms"; exit 1
fi
grep -q 'libunheard.a(strange.o)' "$work/refusal.txt" || { cat "$work/refusal.txt"; exit 1; }
[ ! -e "$work/refused.txt" ] || { echo "a refused notices file was written"; exit 1; }
echo "every piece that the maps name has its notice; an unknown one is refused"
