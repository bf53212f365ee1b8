/*
 * Easing curves that map elapsed time, 0 to 1, to progress, plus a table that turns curve values
 * into names and back.
 */
#include "core/easing.hpp"

#include <array>
#include <cmath>

namespace al {
namespace {

constexpr float kPi = 3.14159265358979f;

// Indexed by the numeric value of Ease, so the order here must follow the enum's.
constexpr std::array<std::string_view, 7> kNames = {
    "linear",         "easeOutSine",      "easeOutBack", "easeOutBounce",
    "easeOutElastic", "easeInOutElastic", "easeOutExpo",
};

}  // namespace

// Four parabolas that meet at 1, with low points rising from 0 to 0.75, 0.9375 and 0.984375.
float easeOutBounceCurve(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// Elastic curves with a period of 0.3 of the duration and an amplitude equal to the
// distance, so the phase shift is period / 4.
float easeOutElasticCurve(float t) {
    if (t <= 0) return 0;
    // The formula only comes near 1 here (about 1.0005), so the end is set exactly. In between it
    // overshoots: t = 0.15 gives about 1.35.
    if (t >= 1) return 1;
    constexpr float p = 0.3f, s = p / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

float easeInOutElasticCurve(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float p = 0.3f, s = p / 4;
    // Remapped to -1..1; both halves give 0.5 at the middle, so they join without a jump.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5f + 1;
}

std::string_view easeName(Ease curve) {
    return kNames[static_cast<std::size_t>(curve)];
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace al
