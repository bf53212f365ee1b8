#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs them on their corpora.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   each target SECONDS long (default 60); all five
#                                         by default: scene, settings, input_script, sound, picture
#   tools/fuzz.sh --build                 build the five targets, run none (the test fuzz_build,
#                                         so the build is not counted in a target's run)
#   tools/fuzz.sh --can                   exit 0 when clang with libFuzzer is here, else 1
#
# Corpora grow in build/fuzz/corpus/TARGET (seeded each run with the shipped files); a crash
# is kept as build/fuzz/crashes/TARGET/crash-* and makes the exit code 1. Each target ends with
# one line: its executions, executions per second and what it found. Exit 77: no clang with
# libFuzzer (CTest counts that as skipped).
set -euo pipefail
cd "$(dirname "$0")/.."

have_fuzzer() {
    command -v clang++ >/dev/null || return 1
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null
}
if [[ ${1:-} == --can ]]; then have_fuzzer; exit; fi

build_only=0
if [[ ${1:-} == --build ]]; then build_only=1; shift; fi
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(scene settings input_script sound picture)

if ! have_fuzzer; then
    echo "fuzz: clang++ with libFuzzer is missing (Debian: clang libclang-rt-14-dev;" \
         "tools/deps.sh --fuzz installs them)" >&2
    exit 77
fi

out=build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# One build at a time: CTest starts the targets side by side.
mkdir -p build
exec 9>"$out.lock"
flock 9
mkdir -p "$out"
if ! { cmake --preset fuzz "${launcher[@]}" &&
       cmake --build --preset fuzz -j "${JOBS:-2}" --target "${targets[@]/#/fuzz_}"; } \
       >"$out/build.log" 2>&1; then
    tail -n 30 "$out/build.log" >&2
    echo "fuzz: the build failed (all of it in $out/build.log)" >&2
    exit 1
fi
flock -u 9
[[ $build_only -eq 0 ]] || exit 0

seeds() {
    case $1 in
        scene) echo assets/scenes/*.json tests/fixtures/*/scenes/*.json tests/fixtures/golden/*.json ;;
        settings) echo assets/settings.json ;;
        input_script) echo tests/fuzz/seeds/input/*.txt ;;
        sound) echo tests/fuzz/seeds/sound/*.ogg ;;
        picture) echo assets/sprites/*.svg tests/fixtures/pictures/*.svg ;;
    esac
}
# The words of the shipped files as a dictionary: keys, behaviour types, handlers, names. The
# sound files are binary: their words are the Ogg and Vorbis markers and the loop marks' keys.
dictionary() {
    if [[ $1 == sound ]]; then
        printf '"%s"\n' OggS '\x01vorbis' '\x03vorbis' '\x05vorbis' LOOPSTART= LOOPLENGTH= \
            LOOPEND= LOOP_START= loop-end= 4294967295 4294967296 '\xff\xff\xff\xff'
        return
    fi
    local files
    files=$(seeds "$1")
    # shellcheck disable=SC2086
    grep -ohE '"[A-Za-z_][A-Za-z0-9_]*"' $files | sort -u || true
    if [[ $1 == input_script ]]; then
        printf '"%s"\n' scene press drag down move up pause resume '#'
    fi
    # SVG: the elements, attributes and words the parser knows, beside the shipped files' own.
    if [[ $1 == picture ]]; then
        printf '"%s"\n' '<svg' '</svg>' '<g' '</g>' '<path' '<rect' '<circle' '<ellipse' \
            '<line' '<polyline' '<polygon' '<defs>' '<linearGradient' '<radialGradient' \
            '<stop' 'viewBox=' 'width=' 'height=' 'd=' 'points=' 'transform=' 'matrix(' \
            'translate(' 'scale(' 'rotate(' 'skewX(' 'fill=' 'stroke=' 'stroke-width=' \
            'stroke-dasharray=' 'stroke-dashoffset=' 'stroke-linecap=' 'stroke-linejoin=' \
            'stroke-miterlimit=' 'fill-rule=' 'evenodd' 'opacity=' 'offset=' 'stop-color=' \
            'stop-opacity=' 'gradientUnits=' 'userSpaceOnUse' 'gradientTransform=' \
            'xlink:href=' 'url(#' 'style=' 'rgb(' 'round' 'none' 'e38' 'e-38' ' A'
    fi
}

# An undefined-behaviour report is a finding like a crash.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}
status=0
for t in "${targets[@]}"; do
    corpus=$out/corpus/$t crashes=$out/crashes/$t
    mkdir -p "$corpus" "$crashes"
    # shellcheck disable=SC2046
    cp $(seeds "$t") "$corpus"/ 2>/dev/null || true
    dictionary "$t" | awk '{ printf "w%d=%s\n", NR, $0 }' >"$out/$t.dict"
    log=$out/$t.log
    set +e
    "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
        -dict="$out/$t.dict" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1
    code=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    found=$(find "$crashes" -type f | wc -l)
    echo "fuzz: $t: ${runs:-?} executions in ${seconds} s (${speed:-?}/s)," \
         "corpus $(find "$corpus" -type f | wc -l) files, $found crash files in $crashes"
    if [[ $code -ne 0 ]]; then
        echo "fuzz: $t stopped with $code; the end of $log:" >&2
        tail -n 30 "$log" >&2
        status=1
    fi
done
exit $status
