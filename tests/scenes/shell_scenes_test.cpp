// The title, the conveyor interlude and the finish, played from the shipped scene data
// through the pointer path, read back from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_manager.hpp"
#include "support/game_stage.hpp"

namespace al {
namespace {

using test::GameStage;

std::vector<std::string> logLines(const GameStage& s) {
    std::vector<std::string> out;
    for (const auto& e : s.tw.trace.of("log")) out.push_back(e["text"].get<std::string>());
    return out;
}

TEST(TitleScene, ButtonsWaitForTheEntranceThenPlayLoadsTheFirstStationOnce) {
    GameStage s({0}, {1});
    s.launch(0);
    s.tw.runUntil(4.1);
    s.tw.tap("playButton");
    s.tw.tap("rateButton");
    s.tw.runUntil(4.3);
    EXPECT_TRUE(s.tw.trace.of("press").empty()) << "a button reacted during the entrance";
    EXPECT_EQ(s.world().currentSceneIndex(), 0);
    EXPECT_EQ(GameManager::Instance(s.world()).adCount, 0);

    s.tw.tap("playButton");
    s.tw.runFor(0.3);
    s.tw.tap("playButton");  // a second press within half a second
    s.tw.runFor(1.5);
    EXPECT_EQ(s.tw.trace.of("press").size(), 2u);
    EXPECT_EQ(s.loads(), (std::vector<int>{0, 1}));
    ASSERT_EQ(s.loadTimes(1).size(), 1u);
    EXPECT_NEAR(s.loadTimes(1)[0], 4.3 + 1.0 / 60 + 0.5, 0.05);
}

// Without the grown-ups' gate (parentalGate false); with it, see parental_gate_test.cpp.
TEST(TitleScene, RatePlaysItsSoundOpensTheStorePageAndStays) {
    GameStage s({0}, {1});
    s.tw.parentalGate = false;
    s.launch(0);
    s.tw.runUntil(4.3);
    s.tw.tap("rateButton");
    s.tw.runFor(1.0);
    EXPECT_EQ(s.tw.platform.urls.opened().size(), 1u);
    const auto lines = logLines(s);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "rate"), 1);
    EXPECT_EQ(s.world().currentSceneIndex(), 0);
    s.tw.tap("playButton");  // still Ready
    s.tw.runFor(1.0);
    EXPECT_EQ(s.world().currentSceneIndex(), 1);
}

// Dot k lit (rgba 1,1,1,1) or cleared, as the trace's tint events tell it, at time t.
struct DotEvent {
    double t;
    std::string name;
    bool lit;
};

TEST(Interlude, DotsLightOnTheirTimelineAndTheRunGoesOnByAdCount) {
    GameStage s({0, 2}, {3, 12});
    s.launch(2);
    s.tw.runUntil(6);
    std::vector<DotEvent> lit;
    for (const auto& e : s.tw.trace.of("tint")) {
        const std::string name = e["name"];
        if (name.rfind("dot", 0) != 0 || e["rgba"][3] != 1) continue;
        lit.push_back({e["t"].get<double>(), name, true});
    }
    const std::vector<std::pair<double, std::string>> expected{
        {0.3, "dot1"}, {0.8, "dot2"}, {1.3, "dot3"}, {1.8, "dot1"}, {2.3, "dot2"},
        {2.8, "dot3"}, {3.3, "dot1"}, {3.8, "dot2"}, {4.3, "dot3"}};
    ASSERT_EQ(lit.size(), expected.size());
    for (std::size_t i = 0; i < lit.size(); ++i) {
        EXPECT_EQ(lit[i].name, expected[i].second) << i;
        EXPECT_NEAR(lit[i].t, expected[i].first, 1.0 / 60 + 1e-6) << i;
    }
    EXPECT_EQ(GameManager::Instance(s.world()).adCount, 1);
    ASSERT_EQ(s.loadTimes(3).size(), 1u);
    EXPECT_NEAR(s.loadTimes(3)[0], 4.8, 1.0 / 60 + 1e-6);

    // The second visit of a run (the first has left adCount at 1) goes on to the second
    // half of the line.
    GameStage second({0, 2}, {3, 12});
    second.launch(2, [](World& w) { GameManager::Instance(w).adCount = 1; });
    second.tw.runUntil(6);
    EXPECT_EQ(GameManager::Instance(second.world()).adCount, 2);
    EXPECT_EQ(second.loads(), (std::vector<int>{2, 12}));
}

TEST(FinishScene, HomeThenReplayWithinHalfASecondShowsTheTitle) {
    GameStage s({0, 14}, {1});
    s.launch(14);
    s.tw.runUntil(5.6);
    s.tw.tap("homeBtn");
    s.tw.runFor(0.1);
    EXPECT_TRUE(s.tw.trace.of("press").empty()) << "a button reacted before 5.7 s";
    s.tw.tap("homeBtn");
    s.tw.runFor(0.3);
    s.tw.tap("replayBtn");
    s.tw.runFor(2.0);
    EXPECT_EQ(s.loads(), (std::vector<int>{14, 0}));
    EXPECT_EQ(s.world().currentSceneIndex(), 0);
    EXPECT_EQ(s.carrying("AdController"), 1);
    EXPECT_EQ(s.carrying("BgSoundController"), 1);
    // The grown-ups' gate kept from launch, its objects once: the reload's copy went.
    EXPECT_EQ(s.carrying("ParentalGate"), 1);
    int answers = 0;
    for (const auto& o : s.world().objects()) answers += !o->gone && o->name == "gateAnswer1";
    EXPECT_EQ(answers, 1);
}

TEST(FinishScene, TheTruckDrivesOffAndEachTyreTurnsHalfAndOneAndAHalfTurns) {
    GameStage s({0, 14}, {1});
    s.launch(14);
    s.tw.runUntil(2.5);
    const SceneObject& truck = s.world().require("truck");
    EXPECT_FLOAT_EQ(truck.transform.localPosition.x, 2.0f);
    for (const char* tyre : {"tyre1", "tyre2"})
        EXPECT_NEAR(s.world().require(tyre).transform.localEuler.z, -540.0f, 1e-3) << tyre;
}

TEST(MusicKeeper, OneTrackThatNeverRestartsFromTitleToFinishAndHome) {
    GameStage s({0, 14}, {1});
    s.launch(0);
    s.tw.runUntil(5);
    s.world().loadScene(14);
    s.tw.runFor(6.0);
    s.tw.tap("homeBtn");
    s.tw.runFor(2.0);
    ASSERT_EQ(s.world().currentSceneIndex(), 0);
    s.world().loadScene(1);  // and on into the line again
    s.tw.runFor(1.0);
    EXPECT_EQ(s.tw.platform.audio.music(), (std::vector<std::string>{"bgmusic"}));
    EXPECT_EQ(s.carrying("BgSoundController"), 1);
    EXPECT_NE(s.world().findObject("BgSound"), nullptr);
}

}  // namespace
}  // namespace al
