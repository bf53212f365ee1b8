// The screen press played from the shipped scene data: one visit with its two presses, driven
// by scripted input through the pointer path and read back from the trace, and the way back to
// the shipped conveyor interlude, whose second visit goes on to the second half of the line
// (scene 12, an empty stand-in).
#include "scenes/screen_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.hpp"
#include "scenes/press_visit.hpp"

namespace al {
namespace {

using test::on;
using test::PressVisit;

// The child's taps, times counted from the load of scene 11. The button works from 3.7 s and
// the first pass gives it back 7.4 s after its press, so the presses at 3.8 and 11.3 s count;
// the tap before the intro has ended, the one during the first pass and the one during the
// second do not. "next" is tried while it slides in (it works from 19.3 s), then pressed
// twice 0.3 s apart.
const std::string kVisit = test::Script()
                               .scene(11)
                               .press(3.65, "onPress")
                               .press(3.8, "onPress")
                               .press(6.0, "onPress")
                               .press(11.3, "onPress")
                               .press(17.5, "onPress")
                               .press(18.8, "next")
                               .press(19.5, "next")
                               .press(19.8, "next")
                               .text();
constexpr double kPresses[] = {3.8, 11.3};

// A visit played on through the interlude until scene 12 has loaded, as the second half of a
// run reaches it: the interlude's first visit has left `adCount` at 1. The live scene is read
// when the head is down and back up, at the end of each pass and when "next" starts to work.
struct Visit : PressVisit {
    std::vector<float> pressDown, pressUp;  // local y of "press"
    std::vector<float> beltAtPassEnd;       // local x of "bottom2"
    Vec3 nextPlace, nextAngles;

    Visit() : PressVisit(11, {0, 11, 2}, {12}) {
        run.beforeLaunch = [](World& w) { GameManager::Instance(w).adCount = 1; };
        play(kVisit, 12, 0.5, probes());
    }
    std::vector<test::Probe> probes() {
        std::vector<test::Probe> out{{kPresses[1] + 8.0, [this](World& w) {
                                          nextPlace = w.worldPosition(w.require("next"));
                                          nextAngles = w.worldEuler(w.require("next"));
                                      }}};
        for (double p : kPresses) {
            out.push_back({p + 2.3, [this](World& w) {
                               pressDown.push_back(w.require("press").transform.localPosition.y);
                           }});
            out.push_back({p + 3.5, [this](World& w) {
                               pressUp.push_back(w.require("press").transform.localPosition.y);
                           }});
            out.push_back({p + 7.0, [this](World& w) {
                               beltAtPassEnd.push_back(
                                   w.require("bottom2").transform.localPosition.x);
                           }});
        }
        return out;
    }
};

TEST(ScreenPress, TwoPressesEachMakeOneScreenThenNextLeadsBackToTheInterlude) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{11, 2, 12}));

    // Only the two presses in time count; the button is given back once, after the first.
    const auto presses = v.times("press", "onPress");
    ASSERT_EQ(presses.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(presses[k], kPresses[k], 1e-6) << "press " << k + 1;
    EXPECT_EQ(v.switches("onPress"), (std::vector<bool>{false, true, false, true, false}));

    // Each pass makes exactly its own screen; the hand comes back for the second board only.
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{"hand 0", "lcds 0", "lcds1 0", "hand 1",   // start
                                        "hand 0", "boards 0", "lcds 1", "hand 1",  // press 1
                                        "hand 0", "boards1 0", "lcds1 1"}));       // press 2

    // Six lights, 0.1 s apart, all off together when the head is back up; here the warning
    // stops before the lights.
    for (double p : kPresses) {
        SCOPED_TRACE("press at " + std::to_string(p));
        test::expectLightsOfPass(v, p, 3.5);
        EXPECT_EQ(v.soundsAndLights(p + 3.5, p + 3.55),
                  (std::vector<std::string>{"machineSound stop", "danger stop", "light1 stop",
                                            "light2 stop", "light3 stop", "light4 stop",
                                            "light5 stop", "light6 stop"}));
    }

    EXPECT_EQ(v.pressDown, (std::vector<float>{-1.8f, -1.8f}));
    EXPECT_EQ(v.pressUp, (std::vector<float>{-0.6f, -0.6f}));
    EXPECT_EQ(v.beltAtPassEnd, (std::vector<float>{19.2f, 28.8f}));

    // "next" has slid to world x 3.95 and spun back upright when it starts to work; it was
    // ignored while it moved, and two presses 0.3 s apart load the interlude once, a second
    // after the first.
    EXPECT_NEAR(v.nextPlace.x, 3.95f, 1e-4);
    EXPECT_NEAR(test::degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    const auto nextPresses = v.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" slid in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(2).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(2)[0] - nextPresses[0], 1.0, 1e-5);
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

// Every timed action of the visit against its offset from the scene start, a press or the
// press on "next": the Part's timeline with this station's down and up times (1.2 s, 0.7 s).
TEST(ScreenPress, EveryActionOfTheVisitAtItsTime) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto nextPresses = v.times("press", "next");
    ASSERT_FALSE(nextPresses.empty());

    using test::hidden;
    using test::is;
    using test::off;
    using test::plays;
    using test::shown;
    using test::stops;
    using test::tween;
    const test::TimelineRow rows[] = {
        // The start handler and the shared intro (0.2 s settle).
        {"start", 0, "button", "next", off},
        {"start", 0, "button", "onPress", off},
        {"start", 0, "ad", "", is("call", "DestroyBannerAd")},
        {"start", 0, "ad", "", is("call", "ShowSecondaryInterstitial")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "sound", "ding", plays()},
        {"start", 3.5, "tint", "hand", shown},
        {"start", 3.7, "button", "onPress", on},
        // The first press.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "button", "onPress", off},
        {"press1", 0, "tint", "hand", hidden},
        {"press1", 0.5, "sound", "danger", plays()},
        {"press1", 1.1, "sound", "machineSound", plays()},
        {"press1", 1.1, "tween", "press", tween("move", "y", -1.8, 1.2, "linear", true)},
        {"press1", 2.3, "sound", "wheelSound", plays()},
        {"press1", 2.3, "tint", "boards", hidden},
        {"press1", 2.3, "tint", "lcds", shown},
        {"press1", 2.8, "tween", "press", tween("move", "y", -0.6, 0.7, "linear", true)},
        {"press1", 3.5, "sound", "machineSound", stops()},
        {"press1", 3.5, "sound", "danger", stops()},
        {"press1", 4.0, "sound", "railsSound", plays()},
        {"press1", 4.0, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"press1", 4.0, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"press1", 7.0, "sound", "railsSound", stops()},
        {"press1", 7.2, "sound", "ding", plays()},
        {"press1", 7.2, "tint", "hand", shown},
        {"press1", 7.4, "button", "onPress", on},
        // The second press: its own board and belt target, then the slide-in finish.
        {"press2", 2.3, "tint", "boards1", hidden},
        {"press2", 2.3, "tint", "lcds1", shown},
        {"press2", 4.0, "tween", "bottom2", tween("move", "x", 28.8, 3, "linear", true)},
        {"press2", 7.0, "sound", "railsSound", stops()},
        {"press2", 7.0, "sound", "welldone", plays()},
        {"press2", 7.0, "particles", "taskparticles", plays()},
        {"press2", 7.0, "sound", "swish_ding", plays()},
        {"press2", 7.0, "tween", "next", tween("move", "x", 3.95, 1, "easeOutBack", false)},
        {"press2", 7.0, "tween", "next", tween("rotate", "z", -1440, 1, "linear", false)},
        {"press2", 8.0, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"press2", 8.0, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(v.trace(),
                         {{"start", v.run.stage.loadTimes(11).at(0)},
                          {"press1", kPresses[0]},
                          {"press2", kPresses[1]},
                          {"next", nextPresses[0]}},
                         rows);

    // The second pass ends without the chime and hand of the first, and never gives the
    // button back.
    EXPECT_EQ(v.times("sound", "ding").size(), 2u);
    EXPECT_EQ(v.times("tint", "hand", shown).size(), 2u);
    EXPECT_TRUE(v.trace().ev("button").name("onPress").where(on).between(kPresses[1], 1e9).empty());
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/screen_press.jsonl).
TEST(ScreenPress, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("screen_press");
}

}  // namespace
}  // namespace al
