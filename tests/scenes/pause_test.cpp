// Pausing: while the game is away nothing of it moves, and it goes on from exactly where it
// stood, so a pause changes no time measured in game time: not of the scene's choreography,
// not of the ad networks' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::ScriptedRun;

// Three passes of the sheet cutting station and on to the interlude, by a child who presses
// "buttonOn" when it lights in each pass and "next" when it works.
const test::LiveScript kChild = test::LiveScript().press("buttonOn", 3).press("next");

// On the run's clock: with `paused`, a pause of 60 s in the middle of the first pass (the
// cutter on its way) and one of 30 s just after the second load, before that load's banner
// request is answered; the child acts on game time, so its presses come as much later on the
// run's clock.
std::string pauses(bool paused) {
    test::Script s;
    if (paused) s.scene(1).pause(5).resume(65).scene(1).pause(0.2).resume(30.2);
    return s.text();
}

std::vector<ordered_json> play(const std::string& timed, ScriptedRun& run) {
    run.play(timed, kChild, 1, test::untilLoaded(2, 1.0, run), 300);
    return run.stage.tw.trace.events;
}

TEST(Pause, PausesChangeNoTimeOfThePassesInGameTime) {
    ScriptedRun plain({0, 1}, {2}), paused({0, 1}, {2});
    const std::vector<ordered_json> a = play(pauses(false), plain);
    const std::vector<ordered_json> b = play(pauses(true), paused);
    ASSERT_TRUE(paused.stage.tw.errors().empty()) << paused.stage.tw.errors().front();
    ASSERT_EQ(paused.stage.loads(), (std::vector<int>{1, 1, 1, 2}));

    // The paused run is the plain one, event for event and to the frame, with each pause and
    // its resume next to each other: nothing happened in between.
    std::vector<ordered_json> rest;
    std::vector<std::string> holds;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i]["ev"] == "pause") {
            ASSERT_LT(i + 1, b.size());
            EXPECT_EQ(b[i + 1]["ev"], "resume");
            EXPECT_EQ(b[i]["cause"], "script");
            EXPECT_EQ(b[i + 1]["t"], b[i]["t"]);
            EXPECT_EQ(b[i + 1]["f"], b[i]["f"]);
        }
        if (b[i]["ev"] != "pause" && b[i]["ev"] != "resume") rest.push_back(b[i]);
    }
    EXPECT_EQ(paused.stage.tw.trace.of("pause").size(), 2u);
    ASSERT_EQ(rest.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(rest[i], a[i]) << "event " << i;

    // Sound is held while away and let go after.
    EXPECT_EQ(paused.stage.tw.platform.audio.holds(),
              (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
    EXPECT_TRUE(plain.stage.tw.platform.audio.holds().empty());
    // 90 s of the run's clock went by without the game.
    EXPECT_NEAR(paused.pause->pausedSeconds(), 90.0, 1e-6);
}

TEST(Pause, TouchesWhileAwayAreDropped) {
    ScriptedRun run({0, 1}, {2});
    run.play(test::Script().scene(1).pause(3.7).press(3.8, "buttonOn").resume(4).text(), 1,
             [](World& w) { return w.time() > 6; });
    EXPECT_TRUE(run.trace().ev("press").empty()) << "the press came while the game was away";
    EXPECT_TRUE(run.trace().ev("input").empty());
}

// Causes overlap: the first one set pauses and names itself, the last one cleared resumes and
// names itself, and the game's time stands still for as long as any holds (a page held upright
// while it also lost the focus goes on only when both are over).
TEST(Pause, OverlappingCausesPauseOnceAndTheLastOneResumes) {
    test::TestWorld tw;
    tw.scene(0, R"({"objects": []})");
    World& w = tw.launch(0);
    PauseControl pause(w, kPauseAd);
    struct Step {
        PauseCause cause;
        bool on;
        const char* event;  // the event the step writes, "" for none
        const char* cause_;
    } steps[] = {
        {kPausePortrait, true, "pause", "portrait"},
        {kPauseAway, true, "", ""},
        {kPausePortrait, false, "", ""},
        {kPauseAway, false, "resume", "away"},
        {kPauseAway, true, "pause", "away"},
        {kPausePortrait, true, "", ""},
        {kPauseAway, false, "", ""},
        {kPausePortrait, false, "resume", "portrait"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.cause_) + (step.on ? " on" : " off"));
        const std::size_t before = tw.trace.events.size();
        const double time = w.time();
        pause.set(step.cause, step.on);
        const bool ran = pause.step(test::TestWorld::kDt);
        EXPECT_EQ(ran, !pause.paused());
        EXPECT_EQ(w.time() > time, ran) << "game time moved while paused";
        std::vector<ordered_json> written;
        for (std::size_t i = before; i < tw.trace.events.size(); ++i)
            if (tw.trace.events[i]["ev"] == "pause" || tw.trace.events[i]["ev"] == "resume")
                written.push_back(tw.trace.events[i]);
        if (*step.event == '\0') {
            EXPECT_TRUE(written.empty()) << written.front().dump();
        } else {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0]["ev"], step.event);
            EXPECT_EQ(written[0]["cause"], step.cause_);
        }
    }
    EXPECT_NEAR(pause.pausedSeconds(), 6 * test::TestWorld::kDt, 1e-9);
}

}  // namespace
}  // namespace al
