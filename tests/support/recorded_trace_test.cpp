// The difference a station's recorded timeline shows when a run departs from it.
#include "support/recorded_trace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace al::test {
namespace {

using nlohmann::ordered_json;

// Event i falls at 0.1 * i seconds on frame 6 * i, so event 10 is at 1.0 s on frame 60. The
// numbered names make every event distinct, which leaves the alignment only one way to match two
// such lists.
std::vector<ordered_json> events(int count) {
    std::vector<ordered_json> out;
    for (int i = 0; i < count; ++i) {
        std::string name(1, 's');
        name += std::to_string(i);
        out.push_back({{"t", 0.1 * i},
                       {"f", 6 * i},
                       {"scene", 3},
                       {"ev", "sound"},
                       {"name", name},
                       {"op", "play"}});
    }
    return out;
}

TEST(RecordedTrace, TheSameRunShowsNoDifference) {
    EXPECT_EQ(traceDifference(events(20), events(20)), "");
}

// Each kind of departure is shown as itself, after three events of context, and the rest is
// summed up rather than listed.
TEST(RecordedTrace, ShowsTheFirstDifferingEventsWithTheirContextAndSumsUpTheRest) {
    const std::vector<ordered_json> recorded = events(20);
    std::vector<ordered_json> later = recorded, extra = recorded, lost = recorded;
    // Time and frame are left out when events are matched, so events 10 to 19 still pair with
    // their recorded selves and count as moved, not as lost and added.
    for (std::size_t i = 10; i < later.size(); ++i) {
        later[i]["t"] = later[i]["t"].get<double>() + 0.1;
        later[i]["f"] = later[i]["f"].get<int>() + 6;
    }
    // Everything after the insertion sits one index later in the run but keeps its time, so only
    // the new event differs.
    extra.insert(extra.begin() + 10, ordered_json{{"t", 0.95},
                                                  {"f", 57},
                                                  {"scene", 3},
                                                  {"ev", "button"},
                                                  {"name", "next"},
                                                  {"on", true}});
    lost.erase(lost.begin() + 10);

    // All ten moved events are counted in the summary though only two are listed. The second has
    // no context of its own, because the lines before it are already shown.
    const std::string moved = traceDifference(recorded, later, 3, 2);
    EXPECT_EQ(moved,
              "this run (20 events) differs from its recording (20 events):\n"
              "  #7   0.7000 s  sound s7  op=play\n"
              "  #8   0.8000 s  sound s8  op=play\n"
              "  #9   0.9000 s  sound s9  op=play\n"
              "~ #10   1.1000 s  sound s10  op=play  (recorded at 1.0000 s)\n"
              "~ #11   1.2000 s  sound s11  op=play  (recorded at 1.1000 s)\n"
              "in all: 10 at another time (10 by +100 ms), 0 only in the recording, 0 only in "
              "this run\n");
    const std::string added = traceDifference(recorded, extra, 1, 1);
    EXPECT_NE(added.find("  #9   0.9000 s  sound s9  op=play\n"
                         "+ #10   0.9500 s  button next  on=true\n"
                         "in all: 0 at another time, 0 only in the recording, 1 only in this run"),
              std::string::npos)
        << added;
    // With a context of 0 the lost event must follow the heading's colon directly.
    const std::string gone = traceDifference(recorded, lost, 0, 1);
    EXPECT_NE(gone.find(":\n- #10   1.0000 s  sound s10  op=play\nin all: 0 at another time, 1 "
                        "only in the recording, 0 only in this run"),
              std::string::npos)
        << gone;
}

// A field of an event that differs, even with the time the same, is a departure.
TEST(RecordedTrace, AnEventWithAnotherFieldIsLostAndAdded) {
    std::vector<ordered_json> run = events(5);
    // The op is part of what an event is, so s2 no longer matches. Dropping either side leaves the
    // same two matches, s3 and s4, and the tie goes to the recorded event: the "-" line comes
    // before the "+" line.
    run[2]["op"] = "stop";
    const std::string d = traceDifference(events(5), run);
    EXPECT_NE(d.find("- #2   0.2000 s  sound s2  op=play\n+ #2   0.2000 s  sound s2  op=stop\n"),
              std::string::npos)
        << d;
}

}  // namespace
}  // namespace al::test
