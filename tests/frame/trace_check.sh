#!/bin/sh
# A host's runs with VLXNUM_TRACE, one behaviour a case:
#   one_line_per_call_with_its_ifail_and_sizes   the traced run's file, line by line
#   tracing_changes_no_result                    traced and untraced results bit for bit
#   unopenable_path_changes_no_result            the variable names a directory: the same
#                                                results, and no trace file beside it
#   failing_writes_change_no_result              a file that takes no byte (Linux only:
#                                                a file size limit of 0): the same results
#   concurrent_calls_leave_whole_lines           eight threads at once
#   special_paths_leave_tracing_off              a FIFO or a device: the same results, and
#                                                the host neither waits nor dies
#   processes_sharing_a_file_keep_every_line     four processes at once: every line whole
#   special_message_file_is_never_opened         a FIFO where the message file goes (Linux
#                                                only: under Wine the Documents folder is
#                                                the prefix's, which other tests share)
# Under Wine the Windows DLL meets a Unix FIFO through drive Z:, which Windows has no
# counterpart of: there a pipe is a named pipe (\\.\pipe\...) and a device a name such as
# NUL, both refused by the same test of the file's type. Wine's appends are not atomic, so
# the shared file tests the lock that orders the lines there; on Windows the append access
# alone would keep them whole.
# usage: trace_check.sh --list linux|windows
#        trace_check.sh CASE linux|windows WORK_DIR [RUNNER] PROGRAM
# Exits 77 where the case cannot be run here.
set -eu
if [ "$1" = --list ]; then
  echo one_line_per_call_with_its_ifail_and_sizes
  echo tracing_changes_no_result
  echo unopenable_path_changes_no_result
  [ "$2" = linux ] && echo failing_writes_change_no_result
  echo concurrent_calls_leave_whole_lines
  echo special_paths_leave_tracing_off
  echo processes_sharing_a_file_keep_every_line
  [ "$2" = linux ] && echo special_message_file_is_never_opened
  exit 0
fi
case_name=$1 kind=$2 work=$3/$1
shift 3
rm -rf "$work"
mkdir -p "$work/a-directory"
# The path as the program sees it: under Wine, the Unix root is drive Z:.
path_for_program() {
  if [ "$kind" = windows ]; then
    printf 'Z:%s' "$1" | tr / '\\'
  else
    printf '%s' "$1"
  fi
}
trace=$(path_for_program "$work/trace.txt")
# The fixed calls' results with VLXNUM_TRACE=$1, then without the variable, compared. The
# traced run is given another file to read than the variable names, so that it only
# prints; the untraced run checks that the trace file does not appear.
same_results_with() {
  value=$1
  shift
  VLXNUM_TRACE=$value "$@" calls "$work/not-the-trace" >"$work/traced.out"
  rm -f "$work/trace.txt"
  env -u VLXNUM_TRACE "$@" calls "$trace" >"$work/untraced.out"
  cmp -s "$work/untraced.out" "$work/traced.out" ||
    { echo "FAILED: results differ with VLXNUM_TRACE=$value"; diff "$work/untraced.out" "$work/traced.out"; exit 1; }
}

case "$case_name" in
one_line_per_call_with_its_ifail_and_sizes)
  # The program reads the trace back and says which line is wrong.
  status=0
  VLXNUM_TRACE=$trace "$@" calls "$trace" || status=$?
  echo "== the trace"
  cat "$work/trace.txt" || true
  [ "$status" -eq 0 ] || exit "$status"
  ;;
tracing_changes_no_result)
  same_results_with "$trace" "$@"
  ;;
unopenable_path_changes_no_result)
  same_results_with "$(path_for_program "$work/a-directory")" "$@"
  [ ! -e "$work/trace.txt" ] || { echo "FAILED: a trace file beside the directory"; exit 1; }
  ;;
failing_writes_change_no_result)
  # Every write fails (EFBIG); the signal that would end the host is ignored, as a host
  # that sets such a limit would have it.
  env -u VLXNUM_TRACE "$@" calls "$work/none" >"$work/untraced.out"
  # Its results go through a pipe, which the limit does not hold to.
  (trap '' XFSZ; ulimit -f 0 && VLXNUM_TRACE=$trace exec "$@" calls "$work/none") | cat >"$work/limited.out"
  cmp -s "$work/untraced.out" "$work/limited.out" || { echo "FAILED: results differ when writes fail"; exit 1; }
  # Tracing was on (the file was made) and took no byte.
  [ -e "$work/trace.txt" ] && [ ! -s "$work/trace.txt" ] ||
    { echo "FAILED: no empty trace file: tracing off, or a byte written past the limit"; exit 1; }
  ;;
concurrent_calls_leave_whole_lines)
  VLXNUM_TRACE=$trace "$@" threads "$trace"
  ;;
special_paths_leave_tracing_off)
  # A FIFO without a reader would block the open at load; with a reader gone, the first
  # write would end the host with SIGPIPE. A device meant for writing is refused alike.
  # Every run is bounded, so that a host that waits fails instead of hanging the tests.
  mkfifo "$work/fifo"
  if [ "$kind" = windows ]; then devices="NUL"; else devices="/dev/null /dev/zero /dev/full"; fi
  for value in "$(path_for_program "$work/fifo")" $devices; do
    same_results_with "$value" timeout 300 "$@"
  done
  [ -p "$work/fifo" ] || { echo "FAILED: the FIFO was replaced"; exit 1; }
  ;;
processes_sharing_a_file_keep_every_line)
  # Four host processes of nine threads each, all appending to one file at once.
  for p in 1 2 3 4; do
    VLXNUM_TRACE=$trace timeout 300 "$@" writer "$trace" >"$work/writer$p.out" 2>&1 &
  done
  wait
  env -u VLXNUM_TRACE "$@" shared "$trace" 4
  echo "$(wc -l <"$work/trace.txt") lines, all whole"
  ;;
special_message_file_is_never_opened)
  # A FIFO where the message file goes made the first call wait for a reader for ever.
  env -u VLXNUM_TRACE "$@" calls "$work/none" >"$work/untraced.out"
  documents="$work/Documents"
  mkdir -p "$documents/Varlox/res" "$work/current"
  mkfifo "$documents/Varlox/res/nagifail.txt"
  run_in_current() {
    (cd "$work/current" && env -u VLXNUM_TRACE XDG_DOCUMENTS_DIR="$documents" timeout 300 "$@" calls "$work/none") \
      >"$work/special.out"
    cmp -s "$work/untraced.out" "$work/special.out" || { echo "FAILED: results differ"; exit 1; }
  }
  # The file goes to the current folder, as for any file that cannot be opened ...
  run_in_current "$@"
  head -1 "$work/current/nagifail.txt" | grep -q "FTN95 NAG error/message file" ||
    { echo "FAILED: no message file in the current folder"; exit 1; }
  # ... and where that name is a FIFO too, nowhere.
  rm "$work/current/nagifail.txt"
  mkfifo "$work/current/nagifail.txt"
  run_in_current "$@"
  [ -p "$work/current/nagifail.txt" ] && [ -p "$documents/Varlox/res/nagifail.txt" ] ||
    { echo "FAILED: a FIFO was replaced"; exit 1; }
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "ok ($case_name)"
