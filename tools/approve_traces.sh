#!/bin/sh
# Records every station's timeline again from a run of the code as it is: each station test
# named PlaysItsRecordedTimeline writes its run's trace to tests/fixtures/traces/<station>.jsonl
# instead of comparing it. Then shows which recordings changed (git diff shows how); committing
# them approves the new timelines.
#   tools/approve_traces.sh [PRESET]      (default: release)
set -e
cd "$(dirname "$0")/.."
preset=${1:-release}
cmake --build --preset "$preset" --target al_tests -j "${JOBS:-4}"
AL_APPROVE_TRACES=1 "build/$preset/tests/al_tests" --gtest_filter='*.PlaysItsRecordedTimeline' \
    --gtest_brief=1
git --no-pager diff --stat -- tests/fixtures/traces
git ls-files --others --exclude-standard -- tests/fixtures/traces
