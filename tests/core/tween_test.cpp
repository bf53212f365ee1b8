// Tweens driven through the world's verbs on code-made objects: timing, curves, one-axis
// holds, the near way of rotations, takeover and dropping, pause, stop, completion calls,
// loops, destroyed objects and parents.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// One frame step in seconds: 60 frames make one second. Times such as `1 - kDt` name the last
// frame before an end, so a check there and another one frame later pin the end to a single frame.
constexpr double kDt = TestWorld::kDt;
// Slack for values in the middle of a run, where float rounding adds up. Final values are mostly
// compared with EXPECT_EQ instead, because a tween has to land exactly on its target.
constexpr float kNear = 1e-3f;

// Counts completion calls. A tween reaches onDone through the string "onDone" in its parameters,
// so that string must match the name listed in methods().
struct Probe : Behaviour {
    static constexpr std::string_view kType = "Probe";
    int done = 0;
    void onDone() { ++done; }
    MethodTable methods() const override {
        // Static, so the array is built once and still exists after the call returns, whatever the
        // returned table keeps of it.
        static const Method t[] = {AL_METHOD(Probe, onDone)};
        return t;
    }
};

// A behaviour with no callable methods: completion calls to it are ignored.
struct Mute : Behaviour {
    static constexpr std::string_view kType = "Mute";
};

// A world without scenes, for objects made in code. Tweens made between frames at time T
// have run for t - T seconds in the frame that ends at time t.
struct Stage {
    // Must stay declared before `world`: members are initialised in declaration order, and `world`
    // is bound to what `tw.make()` returns.
    TestWorld tw;
    World& world = tw.make();

    // The returned reference is kept by the tests across many frames, so it may be used only as
    // long as the object has not been destroyed and freed.
    SceneObject& object(std::string name, Vec3 position = {}) {
        SceneObject& o = world.createObject(std::move(name));
        o.transform.localPosition = position;
        return o;
    }
    template <class B>
    B& add(SceneObject& o) {
        return ObjectRef(world, o).attach<B>();
    }
    // Takes a point on the world's clock, not a length of time: until(0.2) followed by until(0.6)
    // runs 0.4 seconds more.
    void until(double seconds) { tw.runUntil(seconds); }
};

// The value a tween of `kind` changes on a root object.
Vec3& valueOf(SceneObject& o, TweenKind kind) {
    // Local values stand in for world values here, which holds only while the object has no
    // parent; the parented children in ChildUnderATransformedParent are therefore checked
    // directly. The default branch serves Scale, and would serve any other kind too.
    switch (kind) {
        case TweenKind::Move:
            return o.transform.localPosition;
        case TweenKind::Rotate:
            return o.transform.localEuler;
        default:
            return o.transform.localScale;
    }
}

void expectNear(Vec3 actual, Vec3 expected, float tolerance = kNear) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// No time is given, so the length comes from the default. At x 10 over one second the middle is 5,
// and one frame before the end it is about 9.83, clearly short of the target. The exact end value
// and the completion call must both arrive in the same frame.
TEST(TweenTiming, LastsOneSecondByDefault) {
    Stage s;
    SceneObject& box = s.object("box");
    Probe& probe = s.add<Probe>(box);
    ObjectRef(s.world, box)
        .tween(TweenKind::Move, {.x = 10, .easetype = linear, .oncomplete = "onDone"});

    s.until(0.5);
    EXPECT_NEAR(box.transform.localPosition.x, 5, kNear);
    s.until(1 - kDt);
    EXPECT_LT(box.transform.localPosition.x, 10 - kNear);
    EXPECT_EQ(probe.done, 0);
    s.until(1);
    EXPECT_EQ(box.transform.localPosition.x, 10);
    EXPECT_EQ(probe.done, 1);
}

// The duration is distance divided by speed. From (0,0,0) to (3,4,0) is 5 units, at speed 5 one
// second; x from 2 to 8 is 6 units, at speed 3 two seconds; 90 degrees at 45 take two; scale y
// from 1 to 3 at speed 4 takes half a second. The times given (10, 0.1 and 4) would each end
// elsewhere, so using one by mistake fails.
TEST(TweenTiming, SpeedSetsTheDurationAndTimeIsIgnored) {
    struct Case {
        const char* what;
        TweenKind kind;
        Vec3 start;
        TweenParams params;
        double duration;
        Vec3 end;
    } cases[] = {
        {"move to a point",
         TweenKind::Move,
         {0, 0, 0},
         {.position = Vec3{3, 4, 0}, .time = 10, .speed = 5},
         1.0,
         {3, 4, 0}},
        {"move one axis: held axes add no distance",
         TweenKind::Move,
         {2, 7, 1},
         {.x = 8, .time = 0.1f, .speed = 3},
         2.0,
         {8, 7, 1}},
        {"rotate, degrees per second",
         TweenKind::Rotate,
         {0, 0, 0},
         {.z = 90, .speed = 45},
         2.0,
         {0, 0, 90}},
        {"scale",
         TweenKind::Scale,
         {1, 1, 1},
         {.scale = Vec3{1, 3, 1}, .time = 4, .speed = 4},
         0.5,
         {1, 3, 1}},
    };
    // Not const, because the curve and the completion call shared by all cases are filled in
    // below.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        SceneObject& o = s.object("o");
        // Set before the tween is made, since the distance, and with it the duration, is measured
        // from this value.
        valueOf(o, c.kind) = c.start;
        Probe& probe = s.add<Probe>(o);
        c.params.easetype = linear;
        c.params.oncomplete = "onDone";
        ObjectRef(s.world, o).tween(c.kind, c.params);

        s.until(c.duration / 2);
        // Comparing with a plain lerp works only because the curve is linear; with the default
        // curve, half the time is not half the way.
        expectNear(valueOf(o, c.kind), lerp(c.start, c.end, 0.5f));
        s.until(c.duration - kDt);
        EXPECT_EQ(probe.done, 0);
        s.until(c.duration);
        EXPECT_EQ(probe.done, 1);
        expectNear(valueOf(o, c.kind), c.end, 1e-5f);
    }
}

TEST(TweenTiming, EaseOutExpoWhenNoEasetypeIsGiven) {
    Stage s;
    SceneObject& box = s.object("box");
    ObjectRef(s.world, box).tween(TweenKind::Move, {.x = 10, .time = 1});
    // Expected values are about 8.23 at 0.25 s and 9.69 at 0.5 s. A linear curve would give 2.5
    // and 5, so the two cannot be confused.
    for (double t : {0.25, 0.5}) {
        s.until(t);
        EXPECT_NEAR(box.transform.localPosition.x, 10 * (1 - std::pow(2.0, -10 * t)), kNear) << t;
    }
}

// Moves "box" to x 10 from update() in frame 3, then back to 0 from the completion call.
struct Driver : Behaviour {
    static constexpr std::string_view kType = "Driver";
    // Negative means not reached yet. The test asserts on createdAt before it builds times from
    // it.
    double createdAt = -1, returnedAt = -1;
    int legs = 0;
    bool wantsUpdate() const override { return true; }
    void update() override {
        // Lets exactly one frame make the first move; without it every update would ask for the
        // move again.
        if (world().frameIndex() != 3) return;
        createdAt = world().time();
        obj("box").move({.x = 10, .easetype = linear, .oncomplete = "back"});
    }
    void back() {
        // Both legs name this same method. The first call starts the way back, the second only
        // counts, so the box stops after two legs instead of going to and fro without end.
        if (++legs > 1) return;
        returnedAt = world().time();
        obj("box").move({.x = 0, .easetype = linear, .oncomplete = "back"});
    }
    MethodTable methods() const override {
        static const Method t[] = {AL_METHOD(Driver, back)};
        return t;
    }
};

// Unlike tweens made between frames, one made in update() shows its start value in that same frame
// and takes its first step in the next. After frame 3 the box is still at 0, and after frame 4 it
// is at 10/60, about 0.167.
TEST(TweenTiming, GameCodeTweenStartsAtTimeZeroInTheFrameItIsMadeIn) {
    Stage s;
    SceneObject& box = s.object("box");
    Driver& driver = s.add<Driver>(box);
    s.tw.frames(3);
    // An assertion that stops the test: if update() had not made the move, createdAt would still
    // be -1 and the times computed from it below would mean nothing.
    ASSERT_GT(driver.createdAt, 0);
    EXPECT_EQ(box.transform.localPosition.x, 0);
    s.tw.frames(1);
    EXPECT_NEAR(box.transform.localPosition.x, 10 * kDt, kNear);

    // The end is counted from the recorded creation time, so the test does not depend on what time
    // frame 3 falls on.
    s.until(driver.createdAt + 1 - kDt);
    EXPECT_EQ(driver.legs, 0);
    s.until(driver.createdAt + 1);
    EXPECT_EQ(driver.legs, 1);
    EXPECT_EQ(box.transform.localPosition.x, 10);

    // The way back, made in a completion call, runs from the next frame on its own clock.
    s.tw.frames(1);
    EXPECT_NEAR(box.transform.localPosition.x, 10 - 10 * kDt, kNear);
    // Half a second after the completion call, measured from returnedAt rather than from the first
    // leg's start, so time carried over from the first leg would show as a wrong position.
    s.until(driver.returnedAt + 0.5);
    EXPECT_NEAR(box.transform.localPosition.x, 5, kNear);
    s.until(driver.returnedAt + 1);
    EXPECT_EQ(driver.legs, 2);
    EXPECT_EQ(box.transform.localPosition.x, 0);
}

// Each tween is made at 0, waits 0.5 s and is halfway at 1.0 s. Move goes from the changed 4 to
// 10, so the middle is 7; scale from 2 to 4 gives 3. Start values read at creation would give 5
// and 2.5 instead. For rotation, halfway from 200 to 370 is 285.
TEST(TweenStart, StartValuesAreReadWhenTheDelayEnds) {
    struct Case {
        const char* what;
        TweenKind kind;
        TweenParams params;
        float changedTo;  // x (z for rotation) set directly during the delay
        float middle;     // halfway through the tween
    } cases[] = {
        {"move", TweenKind::Move, {.x = 10}, 4, 7},
        {"scale", TweenKind::Scale, {.x = 4}, 2, 3},
        // The near way is taken from the angle at the start: 200 -> 10 turns up to 370.
        {"rotate", TweenKind::Rotate, {.z = 10}, 200, 285},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        SceneObject& o = s.object("o");
        // A reference into the transform, so writing it later changes the object directly, behind
        // the tween's back.
        float& axis = c.kind == TweenKind::Rotate ? valueOf(o, c.kind).z : valueOf(o, c.kind).x;
        c.params.delay = 0.5f;
        c.params.easetype = linear;
        ObjectRef(s.world, o).tween(c.kind, c.params);
        s.until(0.25);
        axis = c.changedTo;
        // Last frame of the delay. A waiting tween must not write to the object yet, or the value
        // set above would be lost.
        s.until(0.5 - kDt);
        EXPECT_EQ(axis, c.changedTo) << "changed during the delay";
        s.until(1.0);
        EXPECT_NEAR(axis, c.middle, kNear);
    }
}

// Axes without a target are not left alone: they are written back to their start values in each
// frame of the run. A change made by other means therefore lasts only until the next frame.
TEST(TweenStart, OneAxisTargetHoldsTheOtherAxesEveryFrame) {
    struct Case {
        const char* what;
        TweenKind kind;
        TweenParams params;
        Vec3 start, end;
    } cases[] = {
        {"move y", TweenKind::Move, {.y = 5}, {1, 2, 3}, {1, 5, 3}},
        {"scale y", TweenKind::Scale, {.y = 5}, {1, 2, 3}, {1, 5, 3}},
        {"rotate z", TweenKind::Rotate, {.z = 90}, {10, 20, 30}, {10, 20, 90}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        SceneObject& o = s.object("o");
        Vec3& v = valueOf(o, c.kind);
        v = c.start;
        c.params.easetype = linear;
        ObjectRef(s.world, o).tween(c.kind, c.params);
        // Ten frames here and one after the disturbance make 11 frames, hence the factor 11/60
        // below. For a move of y from 2 to 5 that is 2.55, with x back at 1 and z back at 3.
        s.tw.frames(10);
        v.x = 99;  // changed by other means while the tween runs
        v.z = -99;
        s.tw.frames(1);
        expectNear(v, lerp(c.start, c.end, static_cast<float>(11 * kDt)));
        s.until(1);
        EXPECT_EQ(v, c.end);
    }
}

// Tweens of different kinds on one object do not take over from each other, unlike two of the same
// kind. Every expected value at 0.5 s is the plain halfway point of its own tween, such as scale 2
// between 1 and 3.
TEST(TweenStart, KindsRunSideBySideOnOneObject) {
    Stage s;
    SceneObject& box = s.object("box");
    SceneObject& shaker = s.object("shaker");
    shaker.transform.localScale = {2, 2, 1};
    for (TweenKind k : {TweenKind::Move, TweenKind::Rotate})
        ObjectRef(s.world, shaker).tween(k, {.x = 30, .easetype = linear});
    ObjectRef(s.world, shaker).tween(TweenKind::ShakeScale, {.x = 0.5f, .y = 0.5f});
    ObjectRef(s.world, box).tween(TweenKind::Move, {.x = 10, .easetype = linear});
    ObjectRef(s.world, box).tween(TweenKind::Scale, {.scale = Vec3{3, 3, 3}, .easetype = linear});
    ObjectRef(s.world, box).tween(TweenKind::Rotate, {.z = 90, .easetype = linear});

    bool shook = false;
    // Stepped frame by frame because a shake has no fixed value to expect; it is enough that the
    // scale left (2, 2) in some frame. The epsilon keeps a clock that rounds to just under 0.5
    // from causing one frame too many.
    while (s.world.time() + kTimeEpsilon < 0.5) {
        s.tw.frames(1);
        shook |= shaker.transform.localScale.x != 2 || shaker.transform.localScale.y != 2;
    }
    EXPECT_TRUE(shook);
    expectNear(box.transform.localPosition, {5, 0, 0});
    expectNear(box.transform.localScale, {2, 2, 2});
    expectNear(box.transform.localEuler, {0, 0, 45});
    expectNear(shaker.transform.localPosition, {15, 0, 0});
    expectNear(shaker.transform.localEuler, {15, 0, 0});

    s.until(1);
    EXPECT_EQ(box.transform.localPosition, (Vec3{10, 0, 0}));
    EXPECT_EQ(box.transform.localScale, (Vec3{3, 3, 3}));
    EXPECT_EQ(box.transform.localEuler, (Vec3{0, 0, 90}));
    EXPECT_EQ(shaker.transform.localPosition, (Vec3{30, 0, 0}));
    EXPECT_EQ(shaker.transform.localScale, (Vec3{2, 2, 1})) << "a shake ends where it began";
    // Finished tweens must also leave the world's list, the shake included.
    EXPECT_EQ(s.world.tweens().size(), 0u);
}

// The target is moved by a single full turn when it lies more than 180 degrees away, and no
// further. From 0 to -1500 becomes -1140, still over three turns; 350 to 10 becomes +20; 10 to 350
// becomes -20. Exactly 180 is kept, while 181 becomes -179.
TEST(TweenRotate, TargetIsBroughtTheNearWayOnce) {
    struct Case {
        float from, target;
        float turned;  // signed total turn, degrees
    } cases[] = {
        {0, -1500, -1140}, {0, -15000, -14640}, {5, -5, -10},  {0, 1500, 1140},
        {350, 10, 20},     {10, 350, -20},      {0, 180, 180}, {0, 181, -179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.target);
        Stage s;
        SceneObject& o = s.object("o");
        o.transform.localEuler.z = c.from;
        ObjectRef(s.world, o).tween(TweenKind::Rotate, {.z = c.target, .easetype = linear});
        // Linear over 60 frames: every frame turns the same signed step, so the raw angle
        // tells the whole way taken, not only where it ends.
        float last = c.from;
        for (int f = 1; f <= 60; ++f) {
            s.tw.frames(1);
            const float z = o.transform.localEuler.z;
            // The tolerance grows with the turn because large angles lose float precision: -14640
            // degrees makes 244 a frame with about 1.47 allowed, while a turn of 20 is held to
            // 0.003.
            ASSERT_NEAR(z - last, c.turned / 60, std::fabs(c.turned) * 1e-4f + 1e-3f)
                << "frame " << f;
            last = z;
        }
        // The raw angle is left where the turn ended and is not wrapped, so it can differ from the
        // requested target by 360. The next check compares the two after normalising.
        EXPECT_EQ(o.transform.localEuler.z, c.from + c.turned);
        EXPECT_NEAR(normalizeDegrees(o.transform.localEuler.z), normalizeDegrees(c.target), kNear);
        EXPECT_EQ(s.world.tweens().size(), 0u);
    }
}

// The second move waits from 0.2 to 0.6 while the first carries on to x 6. It then covers the 16
// units from 6 to -10 in one second: -2 at 1.1 s and the end at 1.6 s. Starting from the value at
// creation, 2, would give a different path.
TEST(TweenTakeover, NewTweenTakesOverWhenItsDelayEnds) {
    Stage s;
    SceneObject& box = s.object("box");
    ObjectRef(s.world, box).tween(TweenKind::Move, {.x = 10, .easetype = linear});
    s.until(0.2);
    ObjectRef(s.world, box).tween(TweenKind::Move, {.x = -10, .delay = 0.4f, .easetype = linear});

    s.until(0.6 - kDt);
    EXPECT_NEAR(box.transform.localPosition.x, 10 * (0.6 - kDt), kNear) << "old one runs on";
    s.until(0.6);
    EXPECT_NEAR(box.transform.localPosition.x, 6, kNear);
    s.until(1.1);  // the old one would have ended at 10 by now
    EXPECT_NEAR(box.transform.localPosition.x, 6 - 16 * 0.5, kNear);
    s.until(1.6);
    EXPECT_EQ(box.transform.localPosition.x, -10);
    EXPECT_EQ(s.world.tweens().size(), 0u);
}

// Whether a second move of the same kind is dropped depends on its parameters. The second case
// covers the remaining 5 units in 2 s, so a quarter second gives 5.625, and it ends at 0.5 + 2 =
// 2.5 s.
TEST(TweenTakeover, SameTweenAgainIsDroppedAnotherTakesOver) {
    struct Case {
        const char* what;
        float againTime;
        float x;  // at 0.75 s, a quarter second after the second tween was made
        float tolerance;
        double ends;
    } cases[] = {
        // A restart from 5 would be at 6.25 and end at 1.5.
        {"same parameters: the running one goes on", 1, 7.5f, kNear, 1.0},
        // From about 5 (the value of the frame it starts in) towards 10 over 2 s.
        {"other time: goes on from the current value", 2, 5 + 5 * 0.125f, 0.2f, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        SceneObject& box = s.object("box");
        Probe& probe = s.add<Probe>(box);
        const TweenParams first{.x = 10, .easetype = linear, .oncomplete = "onDone"};
        TweenParams again = first;
        // `first` leaves the time out, so the first case also relies on an explicit 1 counting as
        // the same as the default.
        again.time = c.againTime;
        ObjectRef(s.world, box).tween(TweenKind::Move, first);
        s.until(0.5);
        ObjectRef(s.world, box).tween(TweenKind::Move, again);
        s.until(0.75);
        EXPECT_NEAR(box.transform.localPosition.x, c.x, c.tolerance);
        s.until(c.ends - kDt);
        EXPECT_LT(box.transform.localPosition.x, 10 - kNear);
        s.until(c.ends);
        EXPECT_EQ(box.transform.localPosition.x, 10);
        // At least one call is enough here. What matters is that the count stays put for two more
        // seconds, which a hidden second run would break.
        EXPECT_GE(probe.done, 1);
        const int doneAtEnd = probe.done;
        s.until(c.ends + 2);
        EXPECT_EQ(probe.done, doneAtEnd) << "no second run";
        EXPECT_EQ(s.world.tweens().size(), 0u);
    }
}

// Paused from 0.3 to 0.8 s, the box loses 0.5 s, so its end moves from 1.0 to 1.5 s. At 1.3 s it
// has run 0.8 s: x 8 and 72 degrees. The other object, not paused, is already at 8 when the pause
// ends.
TEST(TweenPause, PauseFreezesEveryTweenOfTheObjectOnly) {
    Stage s;
    SceneObject& box = s.object("box");
    SceneObject& other = s.object("other");
    Probe& probe = s.add<Probe>(box);
    ObjectRef(s.world, box)
        .tween(TweenKind::Move, {.x = 10, .easetype = linear, .oncomplete = "onDone"});
    ObjectRef(s.world, box).tween(TweenKind::Rotate, {.z = 90, .easetype = linear});
    ObjectRef(s.world, other).tween(TweenKind::Move, {.x = 10, .easetype = linear});

    s.until(0.3);
    ObjectRef(s.world, box).pauseTweens();
    s.until(0.8);
    EXPECT_NEAR(box.transform.localPosition.x, 3, kNear);
    EXPECT_NEAR(box.transform.localEuler.z, 27, kNear);
    EXPECT_NEAR(other.transform.localPosition.x, 8, kNear);

    ObjectRef(s.world, box).resumeTweens();
    s.until(1.3);
    EXPECT_NEAR(box.transform.localPosition.x, 8, kNear);
    EXPECT_NEAR(box.transform.localEuler.z, 72, kNear);
    s.until(1.5 - kDt);
    EXPECT_EQ(probe.done, 0);
    s.until(1.5);
    EXPECT_EQ(probe.done, 1);
    EXPECT_EQ(box.transform.localPosition.x, 10);
    EXPECT_EQ(box.transform.localEuler.z, 90);
}

TEST(TweenPause, PauseDuringTheDelayPushesTheStartBack) {
    Stage s;
    SceneObject& box = s.object("box", {2, 0, 0});
    Probe& probe = s.add<Probe>(box);
    ObjectRef(s.world, box)
        .tween(TweenKind::Move,
               {.x = 10, .delay = 0.5f, .easetype = linear, .oncomplete = "onDone"});
    s.until(0.2);
    ObjectRef(s.world, box).pauseTweens();
    s.until(0.6);
    ObjectRef(s.world, box).resumeTweens();  // paused 0.4 s: the start moves from 0.5 to 0.9

    s.until(0.9);
    // The delay has just ended, so the box is still at its start, 2. Half a second later it is
    // midway to 10, at 6.
    EXPECT_NEAR(box.transform.localPosition.x, 2, kNear);
    s.until(1.4);
    EXPECT_NEAR(box.transform.localPosition.x, 6, kNear);
    s.until(1.9 - kDt);
    EXPECT_EQ(probe.done, 0);
    s.until(1.9);
    EXPECT_EQ(probe.done, 1);
    EXPECT_EQ(box.transform.localPosition.x, 10);
}

// Stopping neither jumps to the target nor goes back to the start, and it makes no completion
// call. At 0.4 s the move is at 4 and the scale at 1.4. The rotation was due to start at 0.5 s, so
// an angle of 0 shows that waiting tweens are removed too.
TEST(TweenStop, StopRemovesEveryTweenAndKeepsTheValues) {
    Stage s;
    SceneObject& box = s.object("box");
    Probe& probe = s.add<Probe>(box);
    const TweenParams move{.x = 10, .easetype = linear, .oncomplete = "onDone"};
    ObjectRef(s.world, box).tween(TweenKind::Move, move);
    ObjectRef(s.world, box).tween(TweenKind::Scale, {.scale = Vec3{2, 2, 2}, .easetype = linear});
    ObjectRef(s.world, box).tween(TweenKind::Rotate, {.z = 90, .delay = 0.5f});  // not started yet

    s.until(0.4);
    ObjectRef(s.world, box).stopTweens();
    s.until(2);
    EXPECT_NEAR(box.transform.localPosition.x, 4, kNear);
    expectNear(box.transform.localScale, {1.4f, 1.4f, 1.4f});
    EXPECT_EQ(box.transform.localEuler.z, 0);
    EXPECT_EQ(probe.done, 0);
    EXPECT_EQ(s.world.tweens().size(), 0u);

    // The stopped move no longer runs, so the same move again is not dropped.
    ObjectRef(s.world, box).tween(TweenKind::Move, move);
    // The repeated move starts from where the box was left, at 4, so half a second later it is at
    // 7.
    s.until(2.5);
    EXPECT_NEAR(box.transform.localPosition.x, 7, kNear);
}

// The hub carries two probes with a Mute between them: both probes must be called, so the search
// may stop neither at the first match nor at a behaviour without the method. `mute` has no such
// method and `bare` has no behaviour at all; their moves must still finish without an error.
TEST(TweenComplete, CallsTheTargetsBehavioursOnceAndOthersIgnoreIt) {
    Stage s;
    SceneObject& own = s.object("own");
    SceneObject& sender = s.object("sender");
    SceneObject& hub = s.object("hub");
    SceneObject& mute = s.object("mute");
    SceneObject& bare = s.object("bare");
    Probe& ownProbe = s.add<Probe>(own);
    Probe& senderProbe = s.add<Probe>(sender);
    Probe& hub1 = s.add<Probe>(hub);
    s.add<Mute>(hub);
    Probe& hub2 = s.add<Probe>(hub);
    s.add<Mute>(mute);
    const TweenParams p{.x = 1, .oncomplete = "onDone"};
    TweenParams toHub = p;
    toHub.oncompletetarget = "hub";
    ObjectRef(s.world, own).tween(TweenKind::Move, p);
    ObjectRef(s.world, sender).tween(TweenKind::Move, toHub);
    ObjectRef(s.world, mute).tween(TweenKind::Move, p);
    ObjectRef(s.world, bare).tween(TweenKind::Move, p);

    s.until(1 - kDt);
    EXPECT_EQ(ownProbe.done + hub1.done + hub2.done, 0);
    // Well past the end at 1 s, so a completion call repeated in later frames would show up in the
    // counts.
    s.until(3);
    EXPECT_EQ(ownProbe.done, 1);
    EXPECT_EQ(hub1.done, 1);
    EXPECT_EQ(hub2.done, 1);
    EXPECT_EQ(senderProbe.done, 0) << "the call goes to the target only";
    EXPECT_EQ(mute.transform.localPosition.x, 1);
    EXPECT_EQ(bare.transform.localPosition.x, 1);
    EXPECT_TRUE(s.tw.errors().empty());
    EXPECT_EQ(s.world.tweens().size(), 0u);
}

// The box covers the 8 units from 2 to 10 in a second. With `loop`, 1.25 s is a quarter into the
// second pass, so 4. With `pingPong` it is a quarter into the way back, so 8, and 2.25 s is on the
// way out again, at 4.
TEST(TweenLoop, LoopStartsOverAndPingPongComesBack) {
    struct Case {
        LoopType type;
        double at;
        float x;
    } cases[] = {
        {loop, 0.25, 4},    {loop, 1.25, 4},     {loop, 2.5, 6},
        {loop, 3.75, 8},    {pingPong, 0.25, 4}, {pingPong, 1.25, 8},
        {pingPong, 1.5, 6}, {pingPong, 2.25, 4}, {pingPong, 3.25, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << loopTypeName(c.type) << " at " << c.at);
        Stage s;
        SceneObject& box = s.object("box", {2, 1, 0});
        ObjectRef(s.world, box)
            .tween(TweenKind::Move, {.x = 10, .easetype = linear, .looptype = c.type});
        s.until(c.at);
        EXPECT_NEAR(box.transform.localPosition.x, c.x, kNear);
        EXPECT_EQ(box.transform.localPosition.y, 1);
        // A looping tween stays in the list after its first pass; the cases look as late as 3.75
        // s.
        EXPECT_EQ(s.world.tweens().size(), 1u);
    }
}

// Covers a tween that is running, one that loops, one paused, one still in its delay, and a
// completion call whose target is gone by the time it is due. None of them may report an error.
TEST(TweenLifetime, TweensOfADestroyedObjectEnd) {
    Stage s;
    SceneObject& running = s.object("running");
    SceneObject& paused = s.object("paused");
    SceneObject& waiting = s.object("waiting");
    SceneObject& target = s.object("target");
    SceneObject& survivor = s.object("survivor");
    s.add<Probe>(target);
    ObjectRef(s.world, running).tween(TweenKind::Move, {.x = 10});
    ObjectRef(s.world, running).tween(TweenKind::Rotate, {.z = 90, .looptype = pingPong});
    ObjectRef(s.world, paused).tween(TweenKind::Scale, {.x = 3});
    ObjectRef(s.world, waiting).tween(TweenKind::Move, {.x = 10, .delay = 1});
    ObjectRef(s.world, survivor)
        .tween(TweenKind::Move, {.x = 10, .oncomplete = "onDone", .oncompletetarget = "target"});

    s.until(0.3);
    ObjectRef(s.world, paused).pauseTweens();
    for (SceneObject* o : {&running, &paused, &waiting, &target}) ObjectRef(s.world, *o).destroy();
    // From here on the references to the four destroyed objects must not be used.
    s.tw.frames(1);  // freed at the end of this frame
    // New objects may take the freed slots; no old tween may reach them.
    SceneObject* fresh[4];
    // Placed at -1 so that a leftover move towards 10 would be noticed, as would a changed angle
    // or scale.
    for (SceneObject*& f : fresh) f = &s.object("fresh", {-1, -1, -1});
    // Long enough for the delayed move, due to run from 1 to 2 s, to have shown itself. The
    // ping-pong rotation would not end by itself, so the empty list below proves it was removed.
    s.until(3);
    for (SceneObject* f : fresh) {
        EXPECT_EQ(f->transform.localPosition, (Vec3{-1, -1, -1}));
        EXPECT_EQ(f->transform.localEuler, (Vec3{}));
        EXPECT_EQ(f->transform.localScale, (Vec3{1, 1, 1}));
    }
    EXPECT_EQ(survivor.transform.localPosition.x, 10);
    EXPECT_EQ(s.world.tweens().size(), 0u);
    EXPECT_TRUE(s.tw.errors().empty());
}

// Moves aim at a world position unless `islocal` is set, rotations aim at a world angle, and
// scales stay local. The four children start alike under one parent, so any difference comes from
// the kind of tween.
TEST(TweenSpace, ChildUnderATransformedParent) {
    Stage s;
    SceneObject& parent = s.object("parent", {2, 1, 0});
    parent.transform.localEuler.z = 90;
    parent.transform.localScale = {2, 2, 1};
    SceneObject* child[4];
    const char* names[] = {"worldMove", "localMove", "scale", "worldTurn"};
    for (int i = 0; i < 4; ++i) {
        child[i] = &s.object(names[i]);
        ObjectRef(s.world, *child[i]).parent(ObjectRef(s.world, parent));
        // Written after parenting, so that these local values hold whatever parenting did to the
        // transform.
        child[i]->transform.localPosition = {1, 0, 0};
        child[i]->transform.localEuler = {};
        child[i]->transform.localScale = {1, 1, 1};
    }
    SceneObject &worldMove = *child[0], &localMove = *child[1], &scale = *child[2],
                &worldTurn = *child[3];
    const Vec3 worldStart = s.world.worldPosition(worldMove);
    // The parent's scale turns the local (1, 0, 0) into (2, 0, 0), its 90 degrees turn that into
    // (0, 2, 0), and its position adds (2, 1, 0).
    expectNear(worldStart, {2, 3, 0});

    ObjectRef(s.world, worldMove)
        .tween(TweenKind::Move, {.position = Vec3{5, 5, 1}, .easetype = linear});
    ObjectRef(s.world, localMove)
        .tween(TweenKind::Move, {.position = Vec3{1, 1, 0}, .islocal = true, .easetype = linear});
    ObjectRef(s.world, scale).tween(TweenKind::Scale, {.scale = Vec3{3, 3, 1}, .easetype = linear});
    ObjectRef(s.world, worldTurn).tween(TweenKind::Rotate, {.z = 120, .easetype = linear});

    s.until(0.5);
    expectNear(s.world.worldPosition(worldMove), lerp(worldStart, {5, 5, 1}, 0.5f));
    expectNear(localMove.transform.localPosition, {1, 0.5f, 0});
    // The world angle goes from the parent's 90 to 120. Halfway it is 105, which is 15 in the
    // parent's space; at the end it is 30.
    expectNear(worldTurn.transform.localEuler, {0, 0, 15});

    // The world move must stay on its straight world path in spite of the jump, so its local
    // position has to be worked out from the parent's current transform in each frame. A local
    // path fixed at the start would be carried along with the parent.
    parent.transform.localPosition = {-4, 0, 0};  // the parent jumps mid-way
    s.tw.frames(1);
    expectNear(s.world.worldPosition(worldMove),
               lerp(worldStart, {5, 5, 1}, static_cast<float>(0.5 + kDt)));
    s.until(1);
    expectNear(s.world.worldPosition(worldMove), {5, 5, 1});
    expectNear(localMove.transform.localPosition, {1, 1, 0});
    EXPECT_EQ(scale.transform.localScale, (Vec3{3, 3, 1})) << "scale tweens are local";
    EXPECT_NEAR(s.world.worldEuler(worldTurn).z, 120, kNear);
    EXPECT_NEAR(worldTurn.transform.localEuler.z, 30, kNear);
}

}  // namespace
}  // namespace al
