#!/bin/sh
# The field check and the demonstration host under Wine, each in a folder of its own set
# up as an installation: the stand-in module beside the DLL, a stand-in that lacks DTRSV
# (built by CMake without that one entry), and no module at all.
# Usage: fieldcheck.sh CASE BUILD_DIR
#        fieldcheck.sh --list     the cases, one a line (each arm of the case below)
set -u
case_name=$1
if [ "$case_name" = --list ]; then
    sed -n 's/^\([a-z_]*\))$/\1/p' "$0"
    exit 0
fi
build=$2
run="$build/wine-run"
folder="$build/fieldcheck-tests/$case_name"
rm -rf "$folder"
mkdir -p "$folder"
output="$folder/output.txt"
fixtures=$(dirname "$0")

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- output:"
    cat "$output"
    exit 1
}
expect_line() {
    grep -q -- "$1" "$output" || fail "no line matching: $1"
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "exit code $status, expected $1"
}
# Wine maps / to drive Z:, and Windows takes forward slashes.
windows_path() { echo "Z:$1"; }
# A path on drive C: of the runner's prefix as this side sees it.
unix_path() {
    printf '%s\n' "$1" | sed -e "s|^[Cc]:|${VLX_WINE_ROOT:-$build/wine}/prefix/drive_c|" -e 's|\\|/|g'
}

case "$case_name" in
stand_in_accepted_with_option)
    cp "$build/vlxnum.dll" "$build/nlw6i27de_nag.dll" "$folder/"
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    status=$?
    expect_status 0
    expect_line "^ok      module: .*nlw6i27de_nag.dll, version .*stand-in, accepted by --stand-in"
    expect_line "^ok      imports: all [0-9]* routines that vlxnum.dll imports are in"
    expect_line "^ok      versions: vlxnum.dll [0-9.]*, vlxcheck.exe [0-9.]*, of one release"
    versions=$(sed -n 's/^ok      versions: vlxnum.dll \([0-9.]*\), vlxcheck.exe \([0-9.]*\),.*/\1 \2/p' "$output")
    [ "${versions% *}" = "${versions#* }" ] || fail "two versions said to be one: $versions"
    expect_line "^ok      library: .*vlxnum.dll"
    expect_line "^ok      S15ABF\\$: normal distribution function at 0 = 0.5 "
    expect_line "^ok      message file: .*Varlox.res.nagifail.txt"
    expect_line "^summary: [0-9]* checks: [0-9]* ok, 0 FAILED, 0 skipped"
    ! grep -q "^FAILED\|^skipped" "$output" || fail "a check did not pass"
    ;;
stand_in_refused_without_option)
    cp "$build/vlxnum.dll" "$build/nlw6i27de_nag.dll" "$folder/"
    "$run" "$build/vlxcheck.exe" "$(windows_path "$folder")" >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  module: .*nlw6i27de_nag.dll is the vlxnum project's test stand-in, not the vendor's module"
    expect_line "^summary: [0-9]* checks: [0-9]* ok, 1 FAILED, 0 skipped"
    ;;
module_lacking_dtrsv_named_with_its_users)
    # Run from the installation's folder without arguments, as a field engineer would.
    cp "$build/vlxcheck.exe" "$build/vlxnum.dll" "$build/lacking-DTRSV/nlw6i27de_nag.dll" "$folder/"
    "$run" "$folder/vlxcheck.exe" --stand-in >"$output" 2>&1
    status=$?
    expect_status 1
    # DTRSV is reached only from routines done in the library: the factorizations and
    # solves, through their own code.
    expect_line "^FAILED  imports: .*nlw6i27de_nag.dll lacks DTRSV, needed by .*F03AFF\\$.*F04AJF\\$.*; Windows refuses to load vlxnum.dll without it"
    [ "$(grep -c "^FAILED" "$output")" -eq 1 ] || fail "only DTRSV is missing"
    expect_line "^skipped library: not loaded, since Windows refuses to load vlxnum.dll while its module lacks a routine"
    expect_line "^summary: "
    ;;
no_module_explained_in_one_line)
    cp "$build/vlxcheck.exe" "$build/vlxnum.dll" "$folder/"
    "$run" "$folder/vlxcheck.exe" >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  module: nlw6i27de_nag.dll not found; looked in .*fieldcheck-tests.no_module_explained_in_one_line (the host's folder), .*system32 (the system folder), .*windows (the Windows folder) and the [0-9]* folders of PATH"
    [ "$(grep -c "nlw6i27de_nag.dll not found" "$output")" -eq 1 ] || fail "more than one line on the missing module"
    expect_line "^skipped imports: no usable nlw6i27de_nag.dll"
    expect_line "^skipped library: not loaded, since Windows refuses to load vlxnum.dll without a usable module"
    expect_line "^summary: "
    ;;
damaged_module_reported_without_crash)
    # The first 4 KiB of the stand-in: headers whose tables point beyond the file's end.
    cp "$build/vlxcheck.exe" "$build/vlxnum.dll" "$folder/"
    head -c 4096 "$build/nlw6i27de_nag.dll" >"$folder/nlw6i27de_nag.dll"
    "$run" "$folder/vlxcheck.exe" --stand-in >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  module: .*nlw6i27de_nag.dll is cut off or damaged"
    expect_line "^summary: "
    ;;
library_importing_a_name_beginning_with_hash_is_looked_up_by_name)
    # A hand-made vlxnum.dll whose import entries hold the name "#TRSV", the ordinal 7
    # and X04AAF: the name is a name, the ordinal an ordinal, whatever the text looks like.
    cp "$build/nlw6i27de_nag.dll" "$folder/"
    python3 "$fixtures/make_pe.py" hash_import "$folder/vlxnum.dll"
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  imports: .*nlw6i27de_nag.dll lacks #TRSV, needed by no exported routine"
    [ "$(grep -c "^FAILED  imports" "$output")" -eq 1 ] || fail "only #TRSV is missing"
    expect_line "^summary: "
    ;;
absurd_name_table_fails_at_the_module)
    # Names of 4000 bytes each, read through sections that alias one block: more of them
    # than a module holds (262144), or fewer but of 64 MB in all (16384).
    cp "$build/vlxnum.dll" "$folder/"
    for kind in aliased_names long_names; do
        python3 "$fixtures/make_pe.py" $kind "$folder/nlw6i27de_nag.dll"
        "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
        status=$?
        expect_status 1
        expect_line "^FAILED  module: .*nlw6i27de_nag.dll is damaged: its export table holds more than 65536 names or 1048576 bytes of names"
        expect_line "^skipped imports: no usable nlw6i27de_nag.dll"
        expect_line "^summary: "
    done
    ;;
module_of_another_architecture_fails_at_the_module)
    cp "$build/vlxnum.dll" "$folder/"
    for kind in i386 arm64; do
        python3 "$fixtures/make_pe.py" $kind "$folder/nlw6i27de_nag.dll"
        "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
        status=$?
        expect_status 1
        case $kind in
        i386) words="32-bit x86 (COFF machine i386, PE32)" ;;
        arm64) words="ARM64 (PE32+)" ;;
        esac
        expect_line "^FAILED  module: .*nlw6i27de_nag.dll is built for $words, not for x86-64 (PE32+)"
        ! grep -q "^ok      imports" "$output" || fail "imports checked against a $kind module"
    done
    ;;
library_of_another_architecture_fails_at_the_library)
    cp "$build/nlw6i27de_nag.dll" "$folder/"
    python3 "$fixtures/make_pe.py" i386 "$folder/vlxnum.dll"
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  library: .*vlxnum.dll is built for 32-bit x86 (COFF machine i386, PE32), not for x86-64"
    expect_line "^skipped imports: no vlxnum.dll to read them from"
    ;;
dll_of_another_release_fails_the_versions_check)
    # A DLL rolled back beside a newer check: its version resource made 9.8.7.6 in a copy.
    cp "$build/nlw6i27de_nag.dll" "$folder/"
    python3 - "$build/vlxnum.dll" "$folder/vlxnum.dll" <<'PATCH' || fail "no version resource to patch"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO: signature, struct version, file version
assert at > 0
data[at + 8:at + 16] = struct.pack("<HHHH", 8, 9, 6, 7)
open(sys.argv[2], "wb").write(data)
PATCH
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    status=$?
    expect_status 1
    expect_line "^FAILED  versions: vlxnum.dll 9.8.7.6, vlxcheck.exe [0-9.]*: not of one release"
    expect_line "^ok      library: .*vlxnum.dll, version 9.8.7.6"
    expect_line "^summary: [0-9]* checks: [0-9]* ok, 1 FAILED, 0 skipped"
    ;;
message_file_found_is_kept_before_the_known_answers)
    # The host's messages in the message file: each run of the check that finds some keeps
    # a copy before its first known-answer case starts the library; a second run does not
    # overwrite the first one's copy, and a file of only the title (what a check leaves)
    # is not copied.
    cp "$build/vlxnum.dll" "$build/nlw6i27de_nag.dll" "$folder/"
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    file=$(sed -n 's/^ok      message file: \(.*nagifail.txt\) (.*/\1/p' "$output")
    [ -n "$file" ] || fail "no message file line"
    res=$(dirname "$(unix_path "$file")")
    [ -d "$res" ] || fail "the message file's folder $res is not where this script looks"
    rm -f "$res"/nagifail.before-check*.txt
    printf 'FTN95 NAG error/message file\n ** the host: its own message\n' >"$res/nagifail.txt"
    for copy in before-check before-check.2; do
        printf 'FTN95 NAG error/message file\n ** the host: its message %s\n' $copy >"$res/nagifail.txt"
        "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
        status=$?
        expect_status 0
        expect_line "^ok      message file: .*nagifail.txt (folder exists, file can be written); the file found was kept as .*nagifail.$copy.txt before the known-answer cases"
        grep -q "the host: its message $copy" "$res/nagifail.$copy.txt" ||
            fail "nagifail.$copy.txt does not hold the host's message"
    done
    "$run" "$build/vlxcheck.exe" --stand-in "$(windows_path "$folder")" >"$output" 2>&1
    ! grep -q "kept as" "$output" || fail "a file of only the title was copied"
    [ ! -e "$res/nagifail.before-check.3.txt" ] || fail "a file of only the title was copied"
    rm -f "$res"/nagifail.before-check*.txt
    ;;
help_says_the_cases_create_the_message_file)
    "$run" "$build/vlxcheck.exe" --help >"$output" 2>&1
    status=$?
    expect_status 0
    expect_line "creates the message file, as the host's first call would"
    expect_line "nagifail.before-check.txt"
    expect_line "^  --stand-in"
    ;;
import_table_follows_calls_through_routines_done_here)
    # CDFVAL$ and G08CBF$ reach the module's S15ABF through the pass-through S15ABF$, and
    # G08CBF$ forwards some distribution codes to G08CBF: both found from the objects.
    output="$build/fieldcheck/import_users.cpp"
    expect_line '{"S15ABF", "[^"]*CDFVAL\$[^"]*"}'
    expect_line '{"S15ABF", "[^"]*G08CBF\$[^"]*"}'
    expect_line '{"G08CBF", "[^"]*G08CBF\$[^"]*"}'
    expect_line '{"DGEMV", "[^"]*F03AFF\$[^"]*"}'
    ! grep -q '"PKS2\|[" ]PKS2[" ]' "$output" || fail "PKS2 needs nothing from the module"
    ;;
host_names_the_missing_module)
    cp "$build/demo_host.exe" "$build/vlxnum.dll" "$folder/"
    "$run" "$folder/demo_host.exe" >"$output" 2>&1
    status=$?
    expect_status 2
    expect_line "cannot load vlxnum.dll (found, but the module it needs, nlw6i27de_nag.dll, is not beside the host"
    ;;
host_names_the_missing_library)
    cp "$build/demo_host.exe" "$folder/"
    "$run" "$folder/demo_host.exe" >"$output" 2>&1
    status=$?
    expect_status 2
    expect_line "cannot load vlxnum.dll: vlxnum.dll not found beside the host"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok ($case_name)"
