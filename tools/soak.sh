#!/bin/sh
# The soak (make soak): HOURS hours of game time headless, the monkey on top of the autoplay, in
# one run of the game, so that its memory is measured across the whole of it. The game tells its
# own resident memory (--report-memory) after the first loop of the line, when every scene has
# been loaded once and warmed up, and after its last frame. Then one report: the run's wall time,
# the loops of the line it finished, crashes (a signal, a sanitizer report; goal 0), error lines
# (goal 0) and the memory at the start and the end (goal: flat within 1 MB).
#
#   tools/soak.sh HOURS PRESET SEED      e.g. tools/soak.sh 10 release 1
#
# Exits 1 when the run crashed, wrote an error line, ended early or grew by more than the goal.
# The game's output is kept in build/PRESET/soak/ (soak.log, soak.err).
set -u
hours=${1:-10}
preset=${2:-release}
seed=${3:-1}
game=build/$preset/assemblyline
dir=build/$preset/soak

case $hours in
    '' | *[!0-9.]* | *.*.* | .) echo "soak: HOURS must be a number of hours, not '$hours'" >&2; exit 2 ;;
esac
seconds=$(awk "BEGIN { printf \"%.0f\", $hours * 3600 }")
if [ "$seconds" -le 0 ]; then
    echo "soak: HOURS must be more than 0" >&2
    exit 2
fi
if [ ! -x "$game" ]; then
    echo "soak: no $game (make soak builds it)" >&2
    exit 2
fi
mkdir -p "$dir"
log=$dir/soak.log
err=$dir/soak.err

# The sanitizers stop at their first report, as the asan preset's tests do.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

echo "soak: $hours h of game time ($seconds s), seed $seed, the $preset build; output in $dir/"
start=$(date +%s.%N)
"$game" --headless --autoplay --monkey --max-time "$seconds" --seed "$seed" --report-memory \
    >"$log" 2>"$err"
status=$?
end=$(date +%s.%N)
wall=$(awk "BEGIN { printf \"%.1f\", $end - $start }")

# A signal (the shell reports 128 + its number) or a sanitizer's report is a crash.
crashes=0
if [ "$status" -ge 128 ] || grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:' "$err"; then
    crashes=1
fi
errors=$(grep -c '^error: ' "$err")
loops=$(grep -c '^autoplay: loop [0-9]*:' "$log")
played=$(sed -n 's/^autoplay: loop [0-9]*: \([0-9.]*\) s of game time.*/\1/p' "$log" |
    awk '{ t += $1 } END { printf "%.0f", t }')
warm=$(sed -n 's/^memory: \([0-9]*\) kB resident after loop 1.*/\1/p' "$log")
last=$(sed -n 's/^memory: \([0-9]*\) kB resident at the end.*/\1/p' "$log")
reached=$(sed -n 's/^memory: [0-9]* kB resident at the end (\([0-9.]*\) s of game time).*/\1/p' "$log")

echo "soak: $wall s of wall time for ${reached:-?} s of game time; exit status $status"
echo "soak: $loops loops of the line finished ($played s of game time in them)"
grep '^monkey: ' "$log" | sed 's/^/soak: /'
echo "soak: crashes: $crashes (goal 0); error lines: $errors (goal 0)"
# Under a sanitizer the resident size is no measure of leaks: freed memory waits in its
# quarantine (256 MB) and every allocation's stack is kept; LeakSanitizer tells real leaks at exit.
sanitized=
grep -qs '^AL_SANITIZE:[A-Z]*=..*' "build/$preset/CMakeCache.txt" && sanitized=1
verdict=0
if [ -n "$warm" ] && [ -n "$last" ]; then
    grown=$((last - warm))
    within="within the goal of 1 MB"
    if [ -n "$sanitized" ]; then
        within="not held to the goal under a sanitizer: its quarantine keeps freed memory"
    elif [ "$grown" -gt 1024 ] || [ "$grown" -lt -1024 ]; then
        within="OVER the goal of 1 MB"
        verdict=1
    fi
    sign=; [ "$grown" -ge 0 ] && sign=+
    echo "soak: resident memory $warm kB after loop 1, $last kB at the end: $sign$grown kB ($within)"
else
    echo "soak: resident memory: no figures (the run ended before it told them, or the system" \
        "does not tell them)"
    verdict=1
fi
if [ "$crashes" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$status" -ne 0 ]; then
    verdict=1
    echo "soak: the run's last lines on stderr:"
    tail -n 20 "$err" | sed 's/^/    /'
fi
[ "$verdict" -eq 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit "$verdict"
