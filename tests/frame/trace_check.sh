#!/bin/sh
# A host's runs with VLXNUM_TRACE, one behaviour a case:
#   one_line_per_call_with_its_ifail_and_sizes   the traced run's file, line by line
#   tracing_changes_no_result                    traced and untraced results bit for bit
#   unopenable_path_changes_no_result            the variable names a directory: the same
#                                                results, and no trace file beside it
#   failing_writes_change_no_result              /dev/full (Linux only): the same results
#   concurrent_calls_leave_whole_lines           eight threads at once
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
  [ -w /dev/full ] || { echo "no writable /dev/full here"; exit 77; }
  same_results_with /dev/full "$@"
  ;;
concurrent_calls_leave_whole_lines)
  VLXNUM_TRACE=$trace "$@" threads "$trace"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "ok ($case_name)"
