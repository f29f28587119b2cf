#!/bin/sh
# Runs a JVM test binary and fails when the JVM's JNI checker (-Xcheck:jni) complained, even if
# every test passed: the checker only warns, so its lines must be looked for.
#   run_checked.sh [--expect-warning] BINARY [ARGS...]
# --expect-warning turns it round: pass only when the tests pass AND the checker did complain
# (proves the watch works).
expect=0
if [ "$1" = "--expect-warning" ]; then
  expect=1
  shift
fi
log=$(mktemp) || exit 1
"$@" >"$log" 2>&1
status=$?
cat "$log"
if grep -E "WARNING in native method|FATAL ERROR in native method|JNI WARNING" "$log" >/dev/null; then
  warned=1
else
  warned=0
fi
rm -f "$log"
[ $status -eq 0 ] || exit $status
if [ $expect -eq 1 ] && [ $warned -eq 0 ]; then
  echo "run_checked: expected a JNI checker warning, saw none"
  exit 1
fi
if [ $expect -eq 0 ] && [ $warned -eq 1 ]; then
  echo "run_checked: the JNI checker complained (lines above)"
  exit 1
fi
exit 0
