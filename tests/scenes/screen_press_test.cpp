// The screen press played from the shipped scene data: one visit with its two presses, by a
// child who presses the button when it lights, read back from the trace, and the way back to
// the shipped conveyor interlude, whose second visit goes on to the second half of the line
// (scene 12, an empty stand-in). The timeline is held by the recording
// (tests/fixtures/traces/screen_press.jsonl).
#include "scenes/screen_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.hpp"
#include "scenes/press_visit.hpp"

namespace al {
namespace {

using test::on;
using test::PressVisit;

// A visit (test::kPressVisit) played on through the interlude until scene 12 has loaded, as
// the second half of a run reaches it: the interlude's first visit has left `adCount` at 1.
struct Visit : PressVisit {
    Visit() : PressVisit(11, {0, 11, 2}, {12}) {
        run.beforeLaunch = [](World& w) { GameManager::Instance(w).adCount = 1; };
        play(12, 0.5);
    }
};

TEST(ScreenPress, TwoPressesEachMakeOneScreenThenNextLeadsBackToTheInterlude) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{11, 2, 12}));

    // Only the two presses when it lit count, each in its frame; the button is given back
    // once, after the first.
    const std::vector<double> presses = v.presses();
    test::expectTimes(v.times("press", "onPress"), presses);
    EXPECT_EQ(v.tapsOn("onPress"), 5u) << "every tap landed on the button, dark or lit";
    EXPECT_EQ(v.switches("onPress"), (std::vector<bool>{false, true, false, true, false}));

    // Each pass makes exactly its own screen; the hand comes back for the second board only.
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{"hand 0", "lcds 0", "lcds1 0", "hand 1",   // start
                                        "hand 0", "boards 0", "lcds 1", "hand 1",  // press 1
                                        "hand 0", "boards1 0", "lcds1 1"}));       // press 2

    // Six lights, 0.1 s apart, all off together when the head is back up; here the warning
    // stops before the lights.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const double off = test::expectLightsOfPass(v, presses[pass], pass == 0 ? presses[1] : 1e9);
        EXPECT_EQ(v.soundsAndLights(off, off + 0.01),
                  (std::vector<std::string>{"machineSound stop", "danger stop", "light1 stop",
                                            "light2 stop", "light3 stop", "light4 stop",
                                            "light5 stop", "light6 stop"}));
    }

    EXPECT_EQ(v.pressDown, (std::vector<float>{-1.8f, -1.8f}));
    EXPECT_EQ(v.pressUp, (std::vector<float>{-0.6f, -0.6f}));
    EXPECT_EQ(v.beltWhenLit, (std::vector<float>{9.6f, 19.2f, 28.8f}));

    // "next" has slid to world x 3.95 and spun back upright once it has come in; it was
    // ignored while it moved, and two presses 0.3 s apart load the interlude once, a second
    // after the first.
    EXPECT_NEAR(v.nextPlace.x, 3.95f, 1e-4);
    EXPECT_NEAR(test::degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], presses[1]);
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.times("press", "next"),
                      {v.acted(test::kNextSteps[0]), v.acted(test::kNextSteps[1])});
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(2).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(2)[0] - v.acted(test::kNextSteps[0]), 1.0, 1e-5);

    // The second pass ends without the chime and hand of the first, and never gives the
    // button back.
    EXPECT_EQ(v.times("sound", "ding").size(), 2u);
    EXPECT_EQ(v.times("tint", "hand", test::shown).size(), 2u);
    EXPECT_TRUE(v.trace().ev("button").name("onPress").where(on).between(presses[1], 1e9).empty());
}

// The station's ad calls, and the interlude's second visit: it shows its interstitial again,
// raises `adCount` to 2 and goes on to scene 12 after its 4.8 s.
TEST(ScreenPress, RemovesTheBannerAsksForTheSecondaryInterstitialAndTheInterludeGoesOnTo12) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto calls = [](const test::Trace& t) {
        return t.ev("ad").where([](const auto& e) { return e.contains("call"); }).strings("call");
    };
    EXPECT_EQ(calls(v.trace()),
              (std::vector<std::string>{"DestroyBannerAd", "ShowSecondaryInterstitial"}));
    const std::vector<std::string> interludeCalls = calls(v.run.trace().inScene(2));
    ASSERT_FALSE(interludeCalls.empty());
    EXPECT_EQ(interludeCalls.front(), "ShowInterstitialAd");

    const double interlude = v.run.stage.loadTimes(2).at(0);
    ASSERT_EQ(v.run.stage.loadTimes(12).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(12)[0] - interlude, 4.8, 1e-5);
    EXPECT_EQ(GameManager::Instance(v.run.world()).adCount, 2);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/screen_press.jsonl).
TEST(ScreenPress, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("screen_press");
}

}  // namespace
}  // namespace al
