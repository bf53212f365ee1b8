// Penner's easing curves: each maps the elapsed fraction t in [0,1] of a tween to the
// fraction of the way covered (which may leave [0,1] for back and elastic).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace al {

enum Ease : std::uint8_t {
    linear,
    easeOutSine,
    easeOutBack,
    easeOutBounce,
    easeOutElastic,
    easeInOutElastic,
    easeOutExpo,
};

// The curves that are more than a line of arithmetic.
float easeOutBounceCurve(float t);
float easeOutElasticCurve(float t);
float easeInOutElasticCurve(float t);

// Inline: the tween loop calls it for every tween each frame.
inline float ease(Ease curve, float t) {
    switch (curve) {
        case linear:
            return t;
        case easeOutSine:
            return std::sin(t * 3.14159265358979f / 2);
        case easeOutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case easeOutBounce:
            return easeOutBounceCurve(t);
        case easeOutElastic:
            return easeOutElasticCurve(t);
        case easeInOutElastic:
            return easeInOutElasticCurve(t);
        case easeOutExpo:
            return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    }
    return t;
}

std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace al
