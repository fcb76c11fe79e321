#!/bin/sh
# Builds the package twice, from copies of the same sources in two folders of different
# names and depths, one after the other, and requires the same bytes of both packages
# (the customer's and the symbols'); then checks that their checksums verify, that the
# DLL carries no link time and that the debug files are in the symbols package only.
# usage: reproducible_dist.sh SOURCE_DIR WORK_DIR [JOBS]
set -eu
source_dir=$1 work=$2 jobs=${3:-2}
rm -rf "$work"
mkdir -p "$work/one" "$work/the-second/copy-in-a-deeper-folder"
for copy in "$work/one" "$work/the-second/copy-in-a-deeper-folder"; do
  # The files of the working tree that git would commit, without any build output (a
  # tree that is no git checkout: everything but build/ and dist/).
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
       xargs -0 tar cf - --no-recursion --ignore-failed-read) | tar xf - -C "$copy"
  else
    (cd "$source_dir" && tar cf - --exclude=./build --exclude=./dist .) | tar xf - -C "$copy"
  fi
  python3 "$copy/tools/make_dist.py" --jobs "$jobs" >"$copy.log" 2>&1 || { cat "$copy.log"; exit 1; }
done
# Both packages, the customer's and the symbols', each the same bytes from both folders.
for kind in win64 win64-symbols; do
  first=$(ls "$work"/one/dist/vlxnum-*-$kind.zip)
  second=$(ls "$work"/the-second/copy-in-a-deeper-folder/dist/vlxnum-*-$kind.zip)
  if ! cmp "$first" "$second"; then
    echo "the two $kind packages differ"
    (cd "$work" && rm -rf x y && mkdir -p x y && unzip -qo "$first" -d x &&
     unzip -qo "$second" -d y && diff -r x y) || true
    exit 1
  fi
  rm -rf "$work/unpacked-$kind" && mkdir -p "$work/unpacked-$kind" &&
    unzip -qo "$first" -d "$work/unpacked-$kind"
  (cd "$work/unpacked-$kind"/*/ && sha256sum --check --quiet SHA256SUMS)
  echo "same bytes from two folders: $(basename "$first"), $(wc -c <"$first") bytes; checksums verify"
done
package=$(ls -d "$work"/unpacked-win64/*/)
symbols=$(ls -d "$work"/unpacked-win64-symbols/*/)
x86_64-w64-mingw32-objdump -p "$package/vlxnum.dll" | grep -q '^Time/Date.*1970' ||
  { echo "vlxnum.dll carries a link time"; exit 1; }
# What goes to customers holds no debug file; the symbols hold one for each binary.
debug_files=$(cd "$package" && find . -name '*.debug' -o -name '*.pdb' -o -name '*.full')
[ -z "$debug_files" ] || { echo "the customer's package holds debug files: $debug_files"; exit 1; }
for binary in vlxnum.dll vlxcheck.exe; do
  [ -f "$symbols/$binary.debug" ] || { echo "the symbols package lacks $binary.debug"; exit 1; }
done
for file in THIRD-PARTY-NOTICES.txt vlxnum.lib libvlxnum.dll.a; do
  [ -f "$package/$file" ] || { echo "the package lacks $file"; exit 1; }
done
# The Windows symbols: each binary's PDB found by its record, read by the LLVM tools, and
# the DLL's functions and lines named from its PDB alone.
python3 "$(dirname "$0")/check_windows_symbols.py" "$package" "$symbols" "$work/one/build/dist/vlxnum.dll"
