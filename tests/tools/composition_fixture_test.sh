#!/bin/sh
# The composition check bites: scene 13 with its drop zone moved under the banner, a package
# waiting half off the left edge and "next" stopping past the top edge must fail the check and
# list each of the three by scene, object and kind.
#
# Usage: composition_fixture_test.sh CONTACT_SHEET FIXTURE_SCENE_FILE
set -u
out=$("$1" --check --scene-file "$2" --scene 13 --max-time 20 2>&1)
code=$?
echo "$out"
if [ "$code" -ne 1 ]; then
    echo "FAIL: the check exited $code, not 1"
    exit 1
fi
for want in \
    'scene 13 (visit 1), react \[drop\], at [0-9.]* s: 65 px under the banner' \
    'scene 13 (visit 1), package3 \[drag\], at [0-9.]* s: 52 px past the left edge' \
    'scene 13 (visit 1), next \[press\], at [0-9.]* s: 43 px past the top edge'; do
    if ! echo "$out" | grep -q "^out of place: $want\$"; then
        echo "FAIL: not listed: $want"
        exit 1
    fi
done
if [ "$(echo "$out" | grep -c '^out of place:')" -ne 3 ]; then
    echo "FAIL: more than the three faults listed"
    exit 1
fi
