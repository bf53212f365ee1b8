// SlideEffect: idle until started; the slide's timeline and the two ways it can end (the
// rotation first, or the effect's removal first); a bad axis.
#include "effects/slide_effect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/effects/effect_stage.hpp"

namespace al {
namespace {

using test::EffectStage;
using test::TestWorld;

constexpr double kDt = TestWorld::kDt;

// Each stage is a fresh world, so the flag starts as at launch.
class SlideEffectTest : public ::testing::Test {};

// The flag shared by every slide effect of the stage's run.
bool slideDone(EffectStage& s) {
    return runState(s.world).slideEffect.isSlideEffectDone;
}

float axisOf(Vec3 v, const std::string& axis) {
    return axis == "x" ? v.x : axis == "y" ? v.y : v.z;
}

TEST_F(SlideEffectTest, IdleUntilACallerStartsASlide) {
    EffectStage s;
    SceneObject& lid = s.object("lid");
    s.attach<SlideEffect>(lid);
    s.tw.runFor(3);
    EXPECT_EQ(lid.behaviours.size(), 1u);
    EXPECT_EQ(lid.transform.localEuler, (Vec3{}));
    EXPECT_TRUE(s.tw.trace.of("tween").empty());
    EXPECT_TRUE(slideDone(s));
}

TEST_F(SlideEffectTest, EndsByRotationOrByRemovalWhicheverComesFirst) {
    struct Case {
        const char* what;
        std::string axis;
        float angle, time, speed;
        double rotationSeconds;  // from the start of the rotation, 0.5 s after the call
        bool doneAtEnd;
    } cases[] = {
        {"fast rotation: done before the effect goes", "z", 90, 1.0f, 900, 0.1, true},
        {"slow rotation: the effect goes first, its completion finds nobody", "y", 90, 0.5f, 45,
         2.0, false},
        // A speed of zero would give no duration at all: time decides. The rotation ends in
        // the frame of the removal, and tweens run before routines in a frame.
        {"no speed: both end together, completion first", "x", 45, 1.0f, 0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectStage s;
        SceneObject& lid = s.object("lid");
        SlideEffect& fx = s.attach<SlideEffect>(lid);
        s.tw.frames(1);
        const double t0 = s.world.time();
        fx.slideEffect(c.angle, c.time, c.speed, c.axis);
        EXPECT_FALSE(slideDone(s)) << "step 0 runs inside the call";

        const double rotationStart = t0 + 0.5;
        const double halfway = rotationStart + c.rotationSeconds / 2;
        const double removal = rotationStart + c.time;
        const double rotationEnd = rotationStart + c.rotationSeconds;
        const double firstEnd = std::min(removal, rotationEnd);
        bool sawHalfway = false;
        while (s.world.time() < std::max(removal, rotationEnd) + 0.5) {
            s.tw.frames(1);
            const double t = s.world.time();
            SCOPED_TRACE(testing::Message() << "at " << t - t0 << " s");
            if (t < rotationStart - 1e-6) {
                ASSERT_TRUE(s.tw.trace.of("tween").empty()) << "the rotation waits 0.5 s";
            }
            if (std::fabs(t - halfway) < 1e-6) {  // on the default easeOutExpo
                sawHalfway = true;
                EXPECT_NEAR(axisOf(lid.transform.localEuler, c.axis), c.angle * (1 - 1.0f / 32),
                            0.05f);
            }
            if (t < firstEnd - 1e-6) {
                ASSERT_FALSE(slideDone(s));
            }
            if (c.doneAtEnd && t > rotationEnd - 1e-6) {
                ASSERT_TRUE(slideDone(s)) << "from the rotation's last frame on";
            }
            ASSERT_EQ(lid.behaviours.size(), t < removal - 1e-6 ? 1u : 0u)
                << "removed at the end of the frame its wait ends";
        }
        EXPECT_TRUE(sawHalfway);
        EXPECT_EQ(slideDone(s), c.doneAtEnd);
        EXPECT_EQ(axisOf(lid.transform.localEuler, c.axis), c.angle) << "the rotation ran out";
        EXPECT_EQ(
            lid.transform.localEuler.x + lid.transform.localEuler.y + lid.transform.localEuler.z,
            c.angle)
            << "the other axes stay";
        EXPECT_EQ(s.world.tweens().size(), 0u);
        EXPECT_TRUE(s.tw.errors().empty());
    }
}

TEST_F(SlideEffectTest, AnUnknownAxisFailsTheRoutineBeforeItChangesAnything) {
    EffectStage s;
    SceneObject& lid = s.object("lid");
    SlideEffect& fx = s.attach<SlideEffect>(lid);
    s.tw.frames(1);
    fx.slideEffect(90, 1, 45, "w");
    s.tw.runFor(3);
    ASSERT_EQ(s.tw.errors().size(), 1u);
    EXPECT_NE(s.tw.errors()[0].find("(in SlideEffect.slideEffect)"), std::string::npos)
        << s.tw.errors()[0];
    EXPECT_TRUE(slideDone(s));
    EXPECT_TRUE(s.tw.trace.of("tween").empty());
    EXPECT_EQ(lid.behaviours.size(), 1u) << "the effect stays for another slide";
}

}  // namespace
}  // namespace al
