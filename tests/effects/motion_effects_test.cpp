// The looping pulses, rocks, spins and bobs: what each one's motion is from its object's
// start values, sampled on the virtual clock, plus what ends or replaces a motion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/effects.hpp"
#include "tests/effects/effect_stage.hpp"

namespace al {
namespace {

using test::EffectStage;
using test::TestWorld;

// An angle in (-180, 180], so a rock about 0 reads as +5 / -5.
float signedDegrees(float d) {
    const float n = normalizeDegrees(d);
    return n > 180 ? n - 360 : n;
}

enum class Channel { WorldPosition, WorldEuler, LocalScale };

Vec3 read(World& w, const SceneObject& o, Channel c) {
    switch (c) {
        case Channel::WorldPosition:
            return w.worldPosition(o);
        case Channel::WorldEuler: {
            const Vec3 e = w.worldEuler(o);
            return {signedDegrees(e.x), signedDegrees(e.y), signedDegrees(e.z)};
        }
        case Channel::LocalScale:
            return o.transform.localScale;
    }
    return {};
}

template <class E>
void attachEffect(EffectStage& s, SceneObject& o) {
    s.attach<E>(o);
}

struct Sample {
    double at;  // seconds after the frame in which the effect started
    Vec3 value;
};

struct MotionCase {
    const char* what;
    void (*attach)(EffectStage&, SceneObject&);
    Vec3 position, scale;  // of a root object, unrotated
    Channel channel;
    std::vector<Sample> samples;  // in time order
    Vec3 lo, hi;                  // the value stays in this box every frame up to the last sample
    float tolerance = 1e-3f;
};

const float kSin45 = std::sin(3.14159265f / 4);

// clang-format off
const MotionCase kMotions[] = {
    {"ScaleBtnEffect from scale 1 pulses 1 .. 1.1, z held", &attachEffect<ScaleBtnEffect>,
     {}, {1, 1, 1}, Channel::LocalScale,
     {{0, {1, 1, 1}}, {0.5, {1.1f, 1.1f, 1}}, {1.0, {1, 1, 1}}, {1.5, {1.1f, 1.1f, 1}},
      {2.0, {1, 1, 1}}},
     // The elastic curve overshoots past the larger size, never under the object's own.
     {1, 1, 1}, {1.14f, 1.14f, 1}},
    {"ScaleBtnEffect from scale 0.8 pulses 0.8 .. 0.9", &attachEffect<ScaleBtnEffect>,
     {}, {0.8f, 0.8f, 1}, Channel::LocalScale,
     {{0, {0.8f, 0.8f, 1}}, {0.5, {0.9f, 0.9f, 1}}, {1.0, {0.8f, 0.8f, 1}},
      {1.5, {0.9f, 0.9f, 1}}},
     {0.8f, 0.8f, 1}, {0.94f, 0.94f, 1}},
    {"PlayButtonTween pulses to the absolute (1.06, 1.06, 0) and back, z included",
     &attachEffect<PlayButtonTween>, {}, {0.5f, 0.5f, 1}, Channel::LocalScale,
     {{0.25, {0.78f, 0.78f, 0.5f}}, {0.5, {1.06f, 1.06f, 0}}, {0.75, {0.78f, 0.78f, 0.5f}},
      {1.0, {0.5f, 0.5f, 1}}, {1.5, {1.06f, 1.06f, 0}}},
     {0.5f, 0.5f, 0}, {1.06f, 1.06f, 1}},
    {"ArrowEffect from x 1 squeezes to 0.98, 0.2 s a leg", &attachEffect<ArrowEffect>,
     {}, {1, 1, 1}, Channel::LocalScale,
     {{0.1, {0.99f, 1, 1}}, {0.2, {0.98f, 1, 1}}, {0.4, {1, 1, 1}}, {0.6, {0.98f, 1, 1}}},
     {0.98f, 1, 1}, {1, 1, 1}},
    {"ArrowEffect from x 0.9 widens to 0.98 at 0.1 per second", &attachEffect<ArrowEffect>,
     {}, {0.9f, 1, 1}, Channel::LocalScale,
     {{0.4, {0.94f, 1, 1}}, {0.8, {0.98f, 1, 1}}, {1.6, {0.9f, 1, 1}}},
     {0.9f, 1, 1}, {0.98f, 1, 1}},
    // Tilted to +5 at once, then 45 degrees per second between -5 and +5: at 0.4 s it has
    // gone 18 degrees, turning at -5; at 0.6 s 27 degrees, turning at +5 too.
    {"ButtonEffect rocks between +5 and -5 degrees", &attachEffect<ButtonEffect>,
     {}, {1, 1, 1}, Channel::WorldEuler,
     {{0, {0, 0, 5}}, {0.2, {0, 0, -4}}, {0.4, {0, 0, 3}}, {0.6, {0, 0, -2}},
      {2.0, {0, 0, -5}}},  // nine swings
     {0, 0, -5}, {0, 0, 5}, 1e-2f},
    {"Rotation spins clockwise at 20 degrees per second from its +5 tilt", &attachEffect<Rotation>,
     {}, {1, 1, 1}, Channel::WorldEuler,
     {{0, {0, 0, 5}}, {1, {0, 0, -15}}, {9, {0, 0, -175}}, {10, {0, 0, 165}}},
     {0, 0, -180}, {0, 0, 180}, 2e-2f},
    {"DownArrowEffect bobs 0.2 down to z 0 and back", &attachEffect<DownArrowEffect>,
     {2, 1, 0.5f}, {1, 1, 1}, Channel::WorldPosition,
     {{0.25, {2, 1 - 0.2f * kSin45, 0.5f - 0.5f * kSin45}}, {0.5, {2, 0.8f, 0}},
      {1.0, {2, 1, 0.5f}}, {1.5, {2, 0.8f, 0}}},
     {2, 0.8f, 0}, {2, 1, 0.5f}},
    {"LeftArrowEffect swings a button at x 3.95 between 3.95 and 4.15",
     &attachEffect<LeftArrowEffect>, {3.95f, -3, 0}, {1, 1, 1}, Channel::WorldPosition,
     {{0.25, {3.95f + 0.2f * kSin45, -3, 0}}, {0.5, {4.15f, -3, 0}}, {1.0, {3.95f, -3, 0}},
      {1.5, {4.15f, -3, 0}}},
     {3.95f, -3, 0}, {4.15f, -3, 0}},
};
// clang-format on

TEST(EffectMotion, EachEffectMovesItsObjectAsTabled) {
    for (const MotionCase& c : kMotions) {
        SCOPED_TRACE(c.what);
        EffectStage s;
        SceneObject& o = s.object("o", c.position, c.scale);
        c.attach(s, o);
        s.tw.frames(1);
        const double t0 = s.world.time();

        std::size_t next = 0;
        for (int f = 0; next < c.samples.size(); ++f) {
            if (f > 0) s.tw.frames(1);
            const double t = s.world.time() - t0;
            const Vec3 v = read(s.world, o, c.channel);
            // The box, in every frame.
            for (float lo : {c.lo.x - v.x, c.lo.y - v.y, c.lo.z - v.z})
                ASSERT_LE(lo, c.tolerance) << "below the box at " << t << " s";
            for (float hi : {v.x - c.hi.x, v.y - c.hi.y, v.z - c.hi.z})
                ASSERT_LE(hi, c.tolerance) << "above the box at " << t << " s";
            ASSERT_LE(t, c.samples[next].at + 1e-6) << "a sample time between frames";
            if (t < c.samples[next].at - 1e-6) continue;
            const Vec3 want = c.samples[next].value;
            EXPECT_NEAR(v.x, want.x, c.tolerance) << "x at " << t << " s";
            EXPECT_NEAR(v.y, want.y, c.tolerance) << "y at " << t << " s";
            EXPECT_NEAR(v.z, want.z, c.tolerance) << "z at " << t << " s";
            ++next;
        }
        EXPECT_EQ(s.world.tweens().size(), 1u) << "one tween, still running";
        EXPECT_TRUE(s.tw.errors().empty());
    }
}

TEST(EffectMotion, RotationStopsByItselfAfter14645Degrees) {
    EffectStage s;
    SceneObject& o = s.object("wheel");
    const double t0 = s.start<Rotation>(o);
    // The target -15000 is brought to -14640 from the +5 tilt: 14645 degrees at 20 per second.
    // Twelve minutes of frames: the spin must keep its pace to the end, not fall behind.
    const double duration = 14645.0 / 20;
    s.tw.runUntil(t0 + duration - 0.5);
    EXPECT_NEAR(o.transform.localEuler.z, -14640 + 10, 0.05f);
    s.tw.runUntil(t0 + duration - TestWorld::kDt);
    EXPECT_EQ(s.world.tweens().size(), 1u);
    s.tw.runUntil(t0 + duration + TestWorld::kDt);
    EXPECT_EQ(s.world.tweens().size(), 0u);
    EXPECT_EQ(o.transform.localEuler.z, -14640);
    EXPECT_NEAR(signedDegrees(o.transform.localEuler.z), 120, 1e-3f);
}

TEST(EffectMotion, ASecondScaleBtnEffectPulsesFromTheMidPulseSize) {
    EffectStage s;
    SceneObject& o = s.object("part1");
    const double t0 = s.start<ScaleBtnEffect>(o);
    // Late in the outward leg, where the spring has nearly settled: the size the new effect
    // reads in its start handler and the one its tween starts from a frame later agree.
    s.tw.runUntil(t0 + 0.4);
    const double t1 = s.start<ScaleBtnEffect>(o);
    const float mid = o.transform.localScale.x;
    ASSERT_GT(mid, 1.05f) << "the new pulse must not look like the old one";

    s.tw.runUntil(t1 + 0.5);
    EXPECT_NEAR(o.transform.localScale.x, mid + 0.1f, 1e-3f);
    s.tw.runUntil(t1 + 1.0);
    EXPECT_NEAR(o.transform.localScale.x, mid, 1e-3f) << "the first pulse no longer runs";
    EXPECT_EQ(s.world.tweens().size(), 1u);
    EXPECT_EQ(o.behaviours.size(), 2u) << "two instances, one motion";
}

TEST(EffectMotion, RemovingTheEffectLeavesItsMotionStoppingTweensEndsIt) {
    EffectStage s;
    SceneObject& o = s.object("next", {3.95f, -3, 0});
    LeftArrowEffect& fx = s.attach<LeftArrowEffect>(o);
    s.tw.frames(1);
    ObjectRef(s.world, o).remove(fx);
    s.tw.runFor(0.5);
    EXPECT_TRUE(o.behaviours.empty());
    EXPECT_NEAR(o.transform.localPosition.x, 4.15f, 1e-3f);

    s.tw.runFor(0.25);
    ObjectRef(s.world, o).stopTweens();
    const Vec3 stoppedAt = o.transform.localPosition;
    s.tw.runFor(1.0);
    EXPECT_EQ(o.transform.localPosition, stoppedAt);
}

TEST(EffectMotion, StartValuesAreWorldPositionAndAngleUnderAParent) {
    EffectStage s;
    SceneObject& frame = s.object("frame", {1, 2, 0});
    frame.transform.localEuler.z = 30;
    SceneObject& arrow = s.object("arrow");
    SceneObject& button = s.object("button");
    for (SceneObject* child : {&arrow, &button}) {
        ObjectRef(s.world, *child).parent(ObjectRef(s.world, frame));
        child->transform.localPosition = {1, 0, 0};
        child->transform.localEuler = {};  // turned with the frame: world angle 30
    }
    const Vec3 arrowStart = s.world.worldPosition(arrow);
    s.attach<DownArrowEffect>(arrow);
    s.attach<ButtonEffect>(button);  // world angle 30 + 5, swinging towards -5
    s.tw.frames(1);
    const double t0 = s.world.time();
    s.tw.runUntil(t0 + 0.5);
    const Vec3 low = s.world.worldPosition(arrow);
    EXPECT_NEAR(low.x, arrowStart.x, 1e-3f);
    EXPECT_NEAR(low.y, arrowStart.y - 0.2f, 1e-3f) << "straight down on the screen";
    EXPECT_NEAR(s.world.worldEuler(button).z, 35 - 45 * 0.5f, 1e-2f);
    s.tw.runUntil(t0 + 0.8);
    EXPECT_NEAR(signedDegrees(s.world.worldEuler(button).z), 35 - 45 * 0.8f, 1e-2f);
}

}  // namespace
}  // namespace al
