// BlinkEffect read back from the trace's tint events: the phases, their bounds, two eyes
// drifting apart, removal, and an object without a sprite.
#include "effects/blink_effect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/effects/effect_stage.hpp"

namespace al {
namespace {

using test::EffectStage;
using test::TestWorld;

// Length of one frame; a tint can only change on a frame, so the timing checks below allow this
// much slack.
constexpr double kDt = TestWorld::kDt;

// One tint event cut down to its time and alpha, since alpha alone tells an invisible phase (0)
// from a visible one (1).
struct TintChange {
    double at;
    float alpha;
};

// Filters by name because all objects share one trace, and keeps the trace's order, so the gap
// between two neighbours is the length of one phase.
std::vector<TintChange> tintsOf(const EffectStage& s, std::string_view name) {
    std::vector<TintChange> out;
    for (const auto& e : s.tw.trace.of("tint"))
        if (e["name"] == name) out.push_back({e["t"].get<double>(), e["rgba"][3].get<float>()});
    return out;
}

TEST(BlinkEffect, StartsInvisibleAndAlternatesWithinThePhaseBounds) {
    EffectStage s;
    SceneObject& eye = s.object("eye1");
    s.attach<BlinkEffect>(eye);
    EXPECT_EQ(eye.sprite->tint, kShown) << "nothing before it starts";
    s.tw.frames(1);
    const double t0 = s.world.time();
    EXPECT_EQ(eye.sprite->tint, (Color{1, 1, 1, 0}));
    s.tw.runFor(120);

    const auto tints = tintsOf(s, "eye1");
    // Even if each draw were the longest, a cycle would take about 1.7 s, so 120 s still holds
    // some 70 cycles, or 140 tints.
    ASSERT_GT(tints.size(), 100u);
    EXPECT_NEAR(tints[0].at, t0, 1e-6);
    // Seeded outside the possible range, so the first closed phase replaces both.
    double shortestClosed = 10, longestClosed = 0;
    // Stops one short: the last tint has no successor to measure its phase by.
    for (std::size_t i = 0; i + 1 < tints.size(); ++i) {
        const bool closed = i % 2 == 0;
        SCOPED_TRACE(testing::Message() << "phase " << i << (closed ? " invisible" : " visible"));
        ASSERT_EQ(tints[i].alpha, closed ? 0.0f : 1.0f);
        // A wait ends in the first frame at which its time has passed: up to a frame late.
        const double length = tints[i + 1].at - tints[i].at;
        const double lo = closed ? 0.8 : 0.1, hi = closed ? 1.2 : 0.5;
        EXPECT_GE(length, lo - 1e-6);
        EXPECT_LE(length, hi + kDt + 1e-6);
        if (closed) {
            shortestClosed = std::min(shortestClosed, length);
            longestClosed = std::max(longestClosed, length);
        }
    }
    EXPECT_GT(longestClosed - shortestClosed, 0.2) << "each phase draws a fresh length";
    EXPECT_EQ(s.world.scheduler().routineCount(), 1u) << "each cycle hands over, none piles up";
    EXPECT_TRUE(s.tw.errors().empty());
}

TEST(BlinkEffect, TimeHoldsTheLengthOfThePhaseNowRunning) {
    EffectStage s;
    SceneObject& eye = s.object("eye1");
    BlinkEffect& fx = s.attach<BlinkEffect>(eye);
    s.tw.frames(1);
    // Copied now, because the next phase overwrites the field with its own length.
    const float closedFor = fx.time;
    EXPECT_GE(closedFor, 0.8f);
    EXPECT_LE(closedFor, 1.2f);
    const double t0 = s.world.time();
    // Brackets the change by a frame on each side: for a draw of 1.0 s the eye is still invisible
    // at 1.0 - kDt and visible by 1.0 + kDt.
    s.tw.runUntil(t0 + closedFor - kDt);
    EXPECT_EQ(eye.sprite->tint.a, 0.0f) << "still the first phase";
    s.tw.runUntil(t0 + closedFor + kDt);
    EXPECT_EQ(eye.sprite->tint.a, 1.0f);
    EXPECT_GE(fx.time, 0.1f);
    EXPECT_LE(fx.time, 0.5f);
}

TEST(BlinkEffect, TwoEyesAttachedTogetherDriftApart) {
    EffectStage s;
    SceneObject& eye1 = s.object("eye1");
    SceneObject& eye2 = s.object("eye2");
    s.attach<BlinkEffect>(eye1);
    s.attach<BlinkEffect>(eye2);
    s.tw.runFor(20);

    const auto a = tintsOf(s, "eye1"), b = tintsOf(s, "eye2");
    ASSERT_GT(a.size(), 10u);
    ASSERT_GT(b.size(), 10u);
    EXPECT_EQ(a[0].at, b[0].at) << "both close in the frame they start";
    // After the first cycle each eye runs on its own draws; a chance meeting in one frame
    // may happen, lockstep may not.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t together = 0;
    // Skips the first two tints, the first of which coincides by design. With n = 24, 22 pairs are
    // compared and at most 4 may match. Times compare exactly because events of one frame carry
    // the same time.
    for (std::size_t i = 2; i < n; ++i) together += a[i].at == b[i].at;
    EXPECT_LT(together, (n - 2) / 4) << together << " of " << n - 2 << " changes together";
}

TEST(BlinkEffect, RemovingItStopsTheBlinkInItsPhase) {
    EffectStage s;
    SceneObject& eye = s.object("eye1");
    BlinkEffect& fx = s.attach<BlinkEffect>(eye);
    s.tw.runFor(3.3);
    ObjectRef(s.world, eye).remove(fx);
    // Gives the removal a frame to take effect before the phase is recorded; which phase that is
    // depends on the draws, so no fixed alpha is expected.
    s.tw.frames(1);
    const Color phase = eye.sprite->tint;
    const std::size_t changes = tintsOf(s, "eye1").size();
    // Longer than several phases, so a routine still running would have to add tints.
    s.tw.runFor(5);
    EXPECT_EQ(eye.sprite->tint, phase);
    EXPECT_EQ(tintsOf(s, "eye1").size(), changes);
    EXPECT_EQ(s.world.scheduler().routineCount(), 0u);
}

TEST(BlinkEffect, WithoutASpriteItFailsOnceAtTheFirstTint) {
    EffectStage s;
    SceneObject& bare = s.object("eye1", {}, {1, 1, 1}, /*withSprite=*/false);
    s.attach<BlinkEffect>(bare);
    // Long enough for several cycles, so a routine that tried again would report more than one
    // error.
    s.tw.runFor(5);
    const auto errors = s.tw.errors();
    ASSERT_EQ(errors.size(), 1u);
    // The tint goes to the world directly, not through a verb: no source line to name.
    EXPECT_NE(errors[0].find("(in BlinkEffect.blinkEffect)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Sprite"), std::string::npos) << errors[0];
    EXPECT_TRUE(s.tw.trace.of("tint").empty());
    EXPECT_EQ(s.world.scheduler().routineCount(), 0u) << "the failed routine is over for good";
    EXPECT_EQ(bare.behaviours.size(), 1u) << "the effect itself stays on the object";
}

}  // namespace
}  // namespace al
