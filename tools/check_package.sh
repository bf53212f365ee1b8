#!/usr/bin/env bash
# Checks the Debian package without installing it: its control data and contents
# (dpkg-deb --info/--contents), its size, and the game played from the package extracted into
# a scratch folder, which must take its data from there (../share/assemblyline) and nowhere else.
#
#   tools/check_package.sh DEB RECIPES                  checks DEB
#   tools/check_package.sh --make CONFIG OUTDIR RECIPES makes the package first (cpack --config
#                                                       CONFIG, into OUTDIR), then checks it
#
# RECIPES is tools/soundgen/recipes.txt: every clip of it must ship. CPACK names the cpack to
# run (cpack on PATH). Prints one line per check; exit status 0 when all pass, 1 when one
# fails, 2 wrong use.
set -euo pipefail

max_bytes=2500000
if [[ $# -eq 4 && $1 == --make ]]; then
    config=$2 outdir=$3 recipes=$4
    rm -rf "$outdir"
    "${CPACK:-cpack}" --config "$config" -B "$outdir" >/dev/null
    deb=$(find "$outdir" -maxdepth 1 -name '*.deb' | head -n 1)
    [[ -n $deb ]] || { echo "package: cpack made no .deb in $outdir"; exit 1; }
elif [[ $# -eq 2 ]]; then
    deb=$1 recipes=$2
else
    echo "usage: $0 DEB RECIPES | --make CONFIG OUTDIR RECIPES" >&2
    exit 2
fi

failed=0
fail() { echo "package: FAIL $*"; failed=1; }
pass() { echo "package: ok   $*"; }

info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')

# Control data: the name, and the libraries opened at run time besides those linked.
grep -q '^ Package: assemblyline$' <<<"$info" && pass "named assemblyline" || fail "no Package: assemblyline"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libsdl2-mixer-2.0-0 libasound2 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" && pass "depends on $lib" || fail "no dependency on $lib ($depends)"
done

# Contents: the game, its data, the menu entry and its icons in the usual places.
share=./usr/share/assemblyline
wanted=(./usr/games/assemblyline ./usr/share/applications/assemblyline.desktop
        ./usr/share/icons/hicolor/scalable/apps/assemblyline.svg
        ./usr/share/icons/hicolor/48x48/apps/assemblyline.png
        $share/fonts/labels.ttf $share/assets/settings.json $share/assets/scenes/scene00.json)
for clip in $(awk '$1 == "clip" {print $2}' "$recipes"); do wanted+=("$share/sounds/$clip.ogg"); done
missing=()
for f in "${wanted[@]}"; do grep -qxF "$f" <<<"$contents" || missing+=("$f"); done
[[ ${#missing[@]} -eq 0 ]] && pass "holds the game, its data, the menu entry and icons (${#wanted[@]} files checked)" \
    || fail "missing ${missing[*]}"
if grep -q '\.wav$' <<<"$contents"; then fail "a WAV clip ships"; fi

deb_bytes=$(stat -c %s "$deb")
((deb_bytes <= max_bytes)) && pass "$(basename "$deb"): $deb_bytes bytes (at most $max_bytes)" \
    || fail "$(basename "$deb") is $deb_bytes bytes, more than $max_bytes"

# The package extracted: the menu entry names what ships, and the game plays from there.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/assemblyline.desktop
grep -qx 'Exec=assemblyline' "$desktop" && grep -qx 'Icon=assemblyline' "$desktop" &&
    grep -qx 'Type=Application' "$desktop" && pass "menu entry runs assemblyline with its icon" \
    || fail "menu entry $desktop does not name the game and its icon"
game=$root/usr/games/assemblyline
data=$root/usr/share/assemblyline
prefs=$scratch/prefs
export SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER  # the window runs get a virtual screen of their own

out=$scratch/out
if "$game" --headless --autoplay --loops 1 --prefs "$prefs" >"$out" 2>&1 &&
    grep -q 'autoplay: loop 1: .*, 0 errors' "$out"; then
    pass "the extracted game plays the line headless: $(grep -o '[0-9.]* s of game time.*' "$out")"
else
    fail "the extracted game does not play the line: $(tail -n 3 "$out")"
fi
# A frame with labels, drawn offscreen: the font opens.
if "$game" --headless --scene 15 --screenshot "$scratch/shot.png" --at 1 --prefs "$prefs" >"$out" 2>&1 &&
    ! grep -q '^Error' "$out" && [[ -s $scratch/shot.png ]]; then
    pass "the extracted game draws a station's labels"
else
    fail "the extracted game cannot draw a station's labels: $(grep '^Error' "$out" | head -n 2)"
fi
# With a window (a virtual one) the clips are played from the package too.
if command -v xvfb-run >/dev/null; then
    if xvfb-run -a "$game" --max-time 2 --prefs "$prefs" >"$out" 2>&1 && ! grep -q '^Error' "$out" &&
        ! grep -q '^no display' "$out"; then
        pass "the extracted game plays the title's sounds in a window"
    else
        fail "the extracted game in a window: $(grep -E '^(Error|no display)' "$out" | head -n 2)"
    fi
fi

# Each data folder is the package's own: spoilt there, the game says so, naming that place.
printf 'not a font' >"$data/fonts/labels.ttf"
"$game" --headless --scene 15 --screenshot "$scratch/shot.png" --at 1 --prefs "$prefs" >"$out" 2>&1 || true
grep -qF "no font for labels ($data/fonts/labels.ttf)" "$out" && pass "the font is taken from $data/fonts" \
    || fail "the font is not taken from the package: $(grep '^Error' "$out" | head -n 1)"
if command -v xvfb-run >/dev/null; then
    rm "$data/sounds/swish_ding.ogg"
    xvfb-run -a "$game" --max-time 2 --prefs "$prefs" >"$out" 2>&1 || true
    grep -qF "($data/sounds/swish_ding.ogg)" "$out" && pass "the clips are taken from $data/sounds" \
        || fail "the clips are not taken from the package: $(grep -E '^(Error|no display)' "$out" | head -n 1)"
fi
printf '{' >"$data/assets/scenes/scene00.json"
if "$game" --headless --autoplay --loops 1 --prefs "$prefs" >"$out" 2>&1; then
    fail "the game played with a spoilt scene file in $data/assets: its assets come from elsewhere"
else
    grep -qF "scene00.json: not valid JSON" "$out" && pass "the assets are taken from $data/assets" \
        || fail "the assets are not taken from the package: $(tail -n 1 "$out")"
fi
exit $failed
