#!/bin/sh
# Runs one Windows program under Wine for CTest (the cross build's test
# emulator). Wine's own processes (services.exe, the desktop's explorer.exe
# and the services they start) take the standard error of whichever program
# starts them and live as long as the Wine session. Were that a test's
# output pipe, CTest would see the test running until every Wine program of
# the run had ended, long after the test itself. So the program's standard
# error goes to a file, which is copied out once the program has ended.
# Usage: wine-run.sh PROGRAM [ARGS...]
wine=$(command -v wine || command -v wine64 || command -v wine-stable) || {
  echo "wine-run.sh: no wine found" >&2
  exit 127
}
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 127
"$wine" "$@" 2>"$err"
status=$?
cat "$err" >&2
rm -f "$err"
exit "$status"
