// The easing curves: endpoints, known values, the overshoot of easeOutBack and the names
// scene data uses.
#include "core/easing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace al {
namespace {

// NamesRoundTrip pairs this list with its names by index, so a new curve must go in at the same
// place in both, and the loop count there must grow with it.
constexpr Ease kAll[] = {linear,         easeOutSine,      easeOutBack, easeOutBounce,
                         easeOutElastic, easeInOutElastic, easeOutExpo};

TEST(Easing, EveryCurveRunsFromZeroToOne) {
    for (Ease e : kAll) {
        SCOPED_TRACE(easeName(e));
        EXPECT_NEAR(ease(e, 0), 0, 1e-6);
        EXPECT_NEAR(ease(e, 1), 1, 1e-6);
    }
}

// The values can be worked by hand: easeOutSine at 1/3 is sin 30 degrees = 0.5, easeOutBounce at
// 0.2 is 7.5625 x 0.04 = 0.3025, and easeOutExpo at 0.5 is 1 - 2^-5 = 0.96875.
TEST(Easing, KnownValues) {
    struct Case {
        Ease curve;
        float t, value;
    } cases[] = {
        {linear, 0.3f, 0.3f},
        {easeOutSine, 0.5f, std::sqrt(0.5f)},
        {easeOutSine, 1 / 3.0f, 0.5f},
        {easeOutBack, 0.5f, 1.0876975f},
        {easeOutBounce, 0.2f, 0.3025f},
        {easeOutBounce, 0.5f, 0.765625f},
        {easeOutBounce, 0.8f, 0.94f},
        {easeOutBounce, 0.95f, 0.98453125f},
        {easeOutBounce, 1 / 2.75f, 1},  // the bounces touch 1 at the breaks
        {easeOutBounce, 2 / 2.75f, 1},
        {easeOutBounce, 2.5f / 2.75f, 1},
        {easeOutExpo, 0.1f, 0.5f},
        {easeOutExpo, 0.5f, 0.96875f},
        // Period 0.3, amplitude 1: crosses 1 a quarter period in, peaks at 1 + 2^-1.5.
        {easeOutElastic, 0.075f, 1},
        {easeOutElastic, 0.15f, 1 + std::pow(2.0f, -1.5f)},
        {easeOutElastic, 0.3f, 0.875f},
        {easeInOutElastic, 0.25f, -1 / 128.0f},
        {easeInOutElastic, 0.5f, 0.5f},
        {easeInOutElastic, 0.75f, 1 + 1 / 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << easeName(c.curve) << "(" << c.t << ")");
        EXPECT_NEAR(ease(c.curve, c.t), c.value, 1e-5);
    }
}

TEST(Easing, BackOvershootsByATenthBeforeSettling) {
    for (float t : {0.6f, 0.7f, 0.8f}) EXPECT_GT(ease(easeOutBack, t), 1) << t;
    float peak = 0;
    // The curve is flat around its peak, so a grid of 1/1000 comes well within the tolerance of
    // the true maximum.
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, ease(easeOutBack, static_cast<float>(i) / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3);
}

TEST(Easing, PlainCurvesNeverTurnBack) {
    // easeOutBack and the elastic curves are left out because they pass 1 by design and would fail
    // the upper bound.
    for (Ease e : {linear, easeOutSine, easeOutExpo, easeOutBounce}) {
        SCOPED_TRACE(easeName(e));
        float last = ease(e, 0);
        for (int i = 1; i <= 1000; ++i) {
            const float v = ease(e, static_cast<float>(i) / 1000.0f);
            EXPECT_LE(v, 1 + 1e-6f);
            // The bounce falls back between its touches of 1, so it is held to the range 0 to 1
            // but not to rising steadily.
            if (e != easeOutBounce) {
                EXPECT_GE(v, last - 1e-6f) << i;
            }
            EXPECT_GE(v, 0);
            last = v;
        }
    }
}

TEST(Easing, NamesRoundTrip) {
    const char* names[] = {"linear",         "easeOutSine",      "easeOutBack", "easeOutBounce",
                           "easeOutElastic", "easeInOutElastic", "easeOutExpo"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(easeName(kAll[i]), names[i]);
        EXPECT_EQ(easeFromName(names[i]), kAll[i]);
    }
    // Lookup is exact: case counts, a trailing space is not trimmed, and an unknown name gives
    // nullopt rather than a default curve.
    for (const char* unknown : {"", "easeInExpo", "Linear", "easeOutExpo "})
        EXPECT_EQ(easeFromName(unknown), std::nullopt) << unknown;
}

}  // namespace
}  // namespace al
