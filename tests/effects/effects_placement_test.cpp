// Effects placed by scene data through the game's behaviour table: every effect name is
// known, its fields are accepted, and each starts with its scene.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/behaviour_table.hpp"
#include "effects/effects.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

TEST(EffectPlacement, SceneDataPlacesEveryEffectAndEachStartsWithItsScene) {
    TestWorld tw;
    addGameBehaviours(tw.registry);
    tw.scene(0, R"({"objects": [
        {"name": "eye1", "sprite": {"image": "eyelid"},
         "behaviours": [{"type": "BlinkEffect", "fields": {"time": 0.3}}]},
        {"name": "lid", "behaviours": [{"type": "SlideEffect"}]},
        {"name": "playButton", "behaviours": [{"type": "ScaleBtnEffect"}]},
        {"name": "rateButton", "behaviours": [{"type": "ButtonEffect"}]},
        {"name": "next", "position": [3.95, -3, 0], "behaviours": [{"type": "LeftArrowEffect"}]},
        {"name": "play", "behaviours": [{"type": "PlayButtonTween"}]},
        {"name": "wheel", "behaviours": [{"type": "Rotation"}]},
        {"name": "arrow", "behaviours": [{"type": "ArrowEffect"}]},
        {"name": "down", "position": [0, 2, 0], "behaviours": [{"type": "DownArrowEffect"}]}
    ]})");
    tw.launch(0);
    ASSERT_TRUE(tw.errors().empty()) << tw.errors().front();

    // Started with the scene, before the first frame: one tween each, of its own kind.
    std::map<std::string, std::string> tweens;
    for (const auto& e : tw.trace.of("tween")) {
        EXPECT_EQ(e["f"], 0) << e.dump();
        tweens[e["name"].get<std::string>()] =
            e["kind"].get<std::string>() + " " + e.value("looptype", std::string("none"));
    }
    const std::map<std::string, std::string> expected{
        {"playButton", "scale pingPong"}, {"rateButton", "rotate pingPong"},
        {"next", "move pingPong"},        {"play", "scale pingPong"},
        {"wheel", "rotate none"},         {"arrow", "scale pingPong"},
        {"down", "move pingPong"},
    };
    EXPECT_EQ(tweens, expected);
    const auto tints = tw.trace.of("tint");
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0]["name"], "eye1");
    EXPECT_EQ(tints[0]["rgba"][3], 0.0);

    // The scene-given time is only where the first phase starts from: it is drawn afresh.
    const auto& blink =
        static_cast<const BlinkEffect&>(*tw.world->require("eye1").behaviours.at(0));
    EXPECT_GE(blink.time, 0.8f);
    tw.runUntil(0.5);
    EXPECT_NEAR(tw.world->require("next").transform.localPosition.x, 4.15f, 1e-3f);
    EXPECT_NEAR(tw.world->require("down").transform.localPosition.y, 1.8f, 1e-3f);
    EXPECT_EQ(tw.world->require("lid").transform.localEuler, (Vec3{}));
    EXPECT_TRUE(runState(*tw.world).slideEffect.isSlideEffectDone);
}

}  // namespace
}  // namespace al
