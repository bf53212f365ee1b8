#!/usr/bin/env bash
# Installs the browser test's npm packages (tests/web/package.json and its lock file) into
# DIR/node_modules with `npm ci`, only when the lock file changed since the last install.
# playwright-core downloads no browser: the test drives the machine's Chromium.
#
# Usage: tools/web_test_setup.sh DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: $0 DIR}
mkdir -p "$dir"
lock=$root/tests/web/package-lock.json
stamp=$dir/node_modules/.installed-lock
if [[ -f $stamp ]] && cmp -s "$lock" "$stamp"; then
    exit 0
fi
cp "$root/tests/web/package.json" "$lock" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$lock" "$stamp"
