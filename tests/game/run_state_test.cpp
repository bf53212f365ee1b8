// The run's counters live in its world, not in statics: two runs side by side in one
// process, frame by frame, each keep their own.
#include "game/run_state.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/game_stage.hpp"

namespace al {
namespace {

using test::GameStage;
using test::TestWorld;

TEST(RunState, TwoRunsSideBySideKeepTheirOwnCounters) {
    // One run in its second half, one fresh, both in the interlude; their frames interleave.
    GameStage second({0, 2}, {3, 12});
    GameStage first({0, 2}, {3, 12});
    second.launch(2, [](World& w) { runState(w).gameManager.adCount = 1; });
    first.launch(2);
    for (int f = 0; f < 6 * 60; ++f) {
        second.world().frame(TestWorld::kDt);
        first.world().frame(TestWorld::kDt);
    }
    EXPECT_EQ(runState(second.world()).gameManager.adCount, 2);
    EXPECT_EQ(second.loads(), (std::vector<int>{2, 12}));
    EXPECT_EQ(runState(first.world()).gameManager.adCount, 1);
    EXPECT_EQ(first.loads(), (std::vector<int>{2, 3}));

    // A fresh world starts every counter at its launch value.
    const RunState fresh = runState(GameStage({0}, {}).tw.make());
    EXPECT_EQ(fresh.gameManager.adCount, 0);
    EXPECT_EQ(fresh.script1.sceneCount, 0);
    EXPECT_EQ(fresh.script4_1.lives, 3);
    EXPECT_EQ(fresh.script4_1.leftItems, 10);
    EXPECT_EQ(fresh.script4_1.i, 0);
    EXPECT_TRUE(fresh.slideEffect.isSlideEffectDone);
}

}  // namespace
}  // namespace al
