#!/bin/sh
# The trace of VLXNUM_TRACE and the message file on paths that are no regular file, and one
# trace file shared by several host processes.
# Under Wine the Windows DLL meets a Unix FIFO through drive Z:, which Windows has no
# counterpart of: there a pipe is a named pipe (\\.\pipe\...) and a device a name such as
# NUL, both refused by the same test of the file's type. Wine's appends are not atomic, so
# the shared file tests the lock that orders the lines there; on Windows the append access
# alone would keep them whole.
# usage: trace_paths_check.sh --list linux|windows
#        trace_paths_check.sh CASE linux|windows WORK_DIR [RUNNER] PROGRAM
set -u
if [ "$1" = --list ]; then
  echo special_trace_paths_leave_tracing_off
  echo processes_sharing_a_trace_file_keep_every_line_whole
  # Under Wine the Documents folder is the prefix's, which the other tests share.
  [ "$2" = linux ] && echo special_message_file_is_never_opened
  exit 0
fi
case_name=$1 kind=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED ($case_name): $*"; exit 1; }
# The path as the program sees it: under Wine, the Unix root is drive Z:.
path_for_program() {
  if [ "$kind" = windows ]; then printf 'Z:%s' "$1" | tr / '\\'; else printf '%s' "$1"; fi
}
# A host that waits on a pipe would never end: every run is bounded.
host() { timeout 300 "$@"; }
untraced() { env -u VLXNUM_TRACE sh -c 'cd "$1" && shift && exec "$@"' - "$work" timeout 300 "$@" calls "$work/none" >"$work/untraced.out" || fail "the untraced run failed"; }

case "$case_name" in
special_trace_paths_leave_tracing_off)
  # A FIFO without a reader blocked the open at load; with a reader gone, the first write
  # killed the host with SIGPIPE. A device meant for writing is refused alike.
  untraced "$@"
  mkfifo "$work/fifo"
  if [ "$kind" = windows ]; then devices="NUL"; else devices="/dev/null /dev/zero"; fi
  for path in "$(path_for_program "$work/fifo")" $devices; do
    VLXNUM_TRACE=$path host "$@" calls "$work/none" >"$work/special.out" ||
      fail "the run with VLXNUM_TRACE=$path ended with $?"
    cmp -s "$work/untraced.out" "$work/special.out" || fail "results differ with VLXNUM_TRACE=$path"
  done
  [ -p "$work/fifo" ] || fail "the FIFO was replaced"
  ;;
processes_sharing_a_trace_file_keep_every_line_whole)
  # Four host processes of nine threads each, all appending to one file at once.
  trace=$(path_for_program "$work/shared.txt")
  for p in 1 2 3 4; do
    VLXNUM_TRACE=$trace host "$@" writer "$trace" >"$work/writer$p.out" 2>&1 &
  done
  wait
  env -u VLXNUM_TRACE "$@" shared "$work/shared.txt" 4 >"$work/shared.out" ||
    { cat "$work/shared.out"; fail "lines lost or torn"; }
  echo "$(wc -l <"$work/shared.txt") lines, all whole"
  ;;
special_message_file_is_never_opened)
  # A FIFO where the message file goes made the first call wait for a reader for ever.
  untraced "$@"
  documents="$work/Documents"
  mkdir -p "$documents/Varlox/res" "$work/current"
  mkfifo "$documents/Varlox/res/nagifail.txt"
  run_in_current() {
    (cd "$work/current" && XDG_DOCUMENTS_DIR=$documents host "$@" calls "$work/none") >"$work/special.out" ||
      fail "the run ended with $?"
    cmp -s "$work/untraced.out" "$work/special.out" || fail "results differ"
  }
  # The file goes to the current folder, as for any file that cannot be opened ...
  run_in_current "$@"
  head -1 "$work/current/nagifail.txt" | grep -q "FTN95 NAG error/message file" ||
    fail "no message file in the current folder"
  # ... and where that name is a FIFO too, nowhere.
  rm "$work/current/nagifail.txt"
  mkfifo "$work/current/nagifail.txt"
  run_in_current "$@"
  [ -p "$work/current/nagifail.txt" ] && [ -p "$documents/Varlox/res/nagifail.txt" ] ||
    fail "a FIFO was replaced"
  ;;
*)
  echo "unknown case $case_name"; exit 2 ;;
esac
echo "ok ($case_name)"
