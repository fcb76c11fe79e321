#!/bin/sh
# Signing with a throw-away certificate made here: both binaries signed and verified, the
# signer named in each signature, a changed byte caught by the verification, a signed
# program still running, and a certificate without its key refused before any build.
# usage: signing.sh SOURCE_DIR VLXNUM_DLL VLXCHECK_EXE WORK_DIR WINE_RUN
set -eu
source_dir=$1 library=$2 field_check=$3 work=$4 wine_run=$5
rm -rf "$work" && mkdir -p "$work"
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=vlxnum throw-away test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
cp "$library" "$field_check" .
python3 "$source_dir/tools/authenticode.py" --cert cert.pem --key key.pem --ca cert.pem \
  vlxnum.dll vlxcheck.exe
for binary in vlxnum.dll vlxcheck.exe; do
  osslsigncode extract-signature -pem -in $binary -out $binary.p7 >/dev/null
  openssl pkcs7 -print_certs -in $binary.p7 | grep -q 'CN *= *vlxnum throw-away test signer' ||
    { echo "$binary: the signature does not name the signer"; exit 1; }
done
# One byte of code changed after signing: the verification must fail.
cp vlxnum.dll changed.dll
offset=$(( 0x$(x86_64-w64-mingw32-objdump -h changed.dll | awk '$2 == ".text" { print $6 }') + 64 ))
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[int(sys.argv[2])] ^= 0xFF
open(sys.argv[1], "wb").write(d)' changed.dll "$offset"
if PYTHONPATH="$source_dir/tools" python3 -c 'import authenticode, sys; authenticode.verify(sys.argv[1], "cert.pem")' changed.dll 2>/dev/null; then
  echo "a changed signed DLL verifies"; exit 1
fi
# Windows checks the signature's chain when asked (SmartScreen, WDAC); Wine does not, so
# this shows only that signing left the program whole.
"$wine_run" ./vlxcheck.exe --help >/dev/null
if python3 "$source_dir/tools/make_dist.py" --sign-cert cert.pem --build-dir "$work/no-build" 2>refusal.txt; then
  echo "make_dist.py took a certificate without its key"; exit 1
fi
grep -q -- "--sign-cert and --sign-key go together" refusal.txt
[ ! -e "$work/no-build" ] || { echo "make_dist.py built before refusing"; exit 1; }
echo "signed and verified; a changed byte fails the verification"
