#!/bin/sh
# The packaging step of make dist holds only the package's own files, each of its kind:
# a stage that holds the stand-in inside an archive, compressed, as a versioned Linux
# library, or a listed file that is not what its name says, is refused and no package is
# written.
# usage: dist_refuses_foreign_files.sh ROOT STANDIN_DLL WORK_DIR LIBRARY_DLL
set -eu
root=$1 standin=$2 work=$3 library=$4
make_dist="python3 $root/tools/make_dist.py --package-only"
rm -rf "$work" && mkdir -p "$work"
stage="$work/stage"
# A stage of the library and a document, then what the case adds or replaces.
fresh_stage() {
  rm -rf "$stage" "$work/out" && mkdir -p "$stage/docs"
  cp "$library" "$stage/vlxnum.dll"
  cp "$root/CHANGELOG.md" "$stage/"
}
refused() {  # refused WHAT REASON: the stage as it is must be refused, giving REASON
  if $make_dist "$stage" "$work/out/package.zip" 2>"$work/refusal.txt"; then
    echo "FAILED: packaged $1"; exit 1
  fi
  grep -q "refused: .*$2" "$work/refusal.txt" || { echo "FAILED: $1:"; cat "$work/refusal.txt"; exit 1; }
  [ ! -e "$work/out/package.zip" ] || { echo "FAILED: a package was written with $1"; exit 1; }
  echo "$1: $(cat "$work/refusal.txt")"
}

fresh_stage
python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').write(sys.argv[2], 'nlw6i27de_nag.dll')" \
  "$stage/extras.zip" "$standin"
refused "the stand-in inside a zip" "extras.zip is not a file that the package holds"

fresh_stage
gzip -c "$standin" >"$stage/module.gz"
refused "the stand-in gzipped" "module.gz is not a file that the package holds"

fresh_stage
gzip -c "$standin" >"$stage/CHANGELOG.md"
refused "the stand-in gzipped under a document's name" "CHANGELOG.md is not UTF-8 text"

fresh_stage
cp "$standin" "$stage/libnlw6i27de_nag.so.27"
refused "a versioned Linux module" "libnlw6i27de_nag.so.27 is the stand-in module's name"

fresh_stage
cp "$library" "$stage/libvlxnum.so.1"
refused "a versioned Linux library" "libvlxnum.so.1 is not a file that the package holds"

fresh_stage
# "PE" made "QE": a header the reader does not accept.
python3 - "$stage/vlxnum.dll" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = struct.unpack_from("<I", data, 0x3C)[0]
data[at] = ord("Q")
open(sys.argv[1], "wb").write(data)
PY
refused "a damaged header" "vlxnum.dll is not a Windows executable"

fresh_stage
python3 "$root/tests/fieldcheck/make_pe.py" i386 "$stage/vlxnum.dll"
refused "a 32-bit library" "vlxnum.dll is built for 32-bit x86"

fresh_stage
cp "$library" "$stage/docs/behaviour.md"
refused "a program under a document's name" "docs/behaviour.md is not "

fresh_stage
$make_dist "$stage" "$work/out/package.zip"
echo "every foreign file is refused; the library and a document are packaged"
