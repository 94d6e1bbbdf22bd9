#!/usr/bin/env bash
# Runs one GoogleTest suite for CTest: "run_gtest_suite.sh PROGRAM ARGS...".
# The program's own exit code decides pass or fail; a run that succeeded
# without a single passing case (every case skipped itself, e.g. for want of
# ../shared) exits 77, which CTest reports as skipped. A suite whose cases all
# failed stays a failure.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -eq 0 ] && grep -q '^\[  PASSED  \] 0 tests' "$log"; then
  exit 77
fi
exit "$rc"
