// A child tapping anywhere, fast and at random, from the title through the first station,
// the interlude and the finish: nothing may crash, and nothing but the missing next station
// may write an error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/game_stage.hpp"

namespace al {
namespace {

using test::GameStage;

void tapRandomly(GameStage& s, std::mt19937& rng, double seconds) {
    std::uniform_real_distribution<float> x(0, 1920), y(0, 1080), gap(0.02f, 0.4f);
    std::bernoulli_distribution drag(0.2);
    const double end = s.world().time() + seconds;
    while (s.world().time() < end) {
        const Vec2 at{x(rng), y(rng)};
        s.world().input().push({PointerOp::Down, at});
        if (drag(rng)) s.world().input().push({PointerOp::Move, {x(rng), y(rng)}});
        s.world().input().push({PointerOp::Up, at});
        s.tw.runFor(gap(rng));
    }
}

TEST(TapSoak, RandomTapsThroughTheShellScenesNeverFail) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        GameStage s({0, 1, 2, 14}, {3, 12});
        std::mt19937 rng(seed);
        s.launch(0);
        tapRandomly(s, rng, 90);  // title, and on into the line when play is hit
        s.world().loadScene(14);
        s.tw.frames(1);
        tapRandomly(s, rng, 30);  // the finish and wherever its buttons lead
        // The taps found the play button, so the soak reached the line.
        const auto loads = s.loads();
        EXPECT_NE(std::find(loads.begin(), loads.end(), 1), loads.end());
        EXPECT_GT(s.tw.trace.of("press").size(), 3u);
        for (const std::string& e : s.tw.errors())
            EXPECT_NE(e.find("has no scene data"), std::string::npos) << e;
    }
}

}  // namespace
}  // namespace al
