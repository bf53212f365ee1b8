#!/bin/sh
# The include check on a fixture tree that breaks every rule once and keeps the allowed edges
# beside them: it must fail, naming exactly the offences listed in the fixture's expected.txt.
# Usage: check_layers_test.sh CHECKER FIXTURE_ROOT
set -u
checker=$1
fixture=$2
actual=$(sh "$checker" "$fixture" 2>/dev/null)
status=$?
if [ "$status" -ne 1 ]; then
    echo "expected exit status 1 from $checker, got $status"
    exit 1
fi
printf '%s\n' "$actual" | diff -u "$fixture/expected.txt" - || {
    echo "the offences found differ from $fixture/expected.txt (- expected, + found)"
    exit 1
}
