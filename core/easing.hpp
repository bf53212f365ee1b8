// Penner's easing curves: each maps the elapsed fraction t in [0,1] of a tween to the
// fraction of the way covered (which may leave [0,1] for back and elastic).
#pragma once

#include <optional>
#include <string_view>

namespace al {

enum Ease {
    linear,
    easeOutSine,
    easeOutBack,
    easeOutBounce,
    easeOutElastic,
    easeInOutElastic,
    easeOutExpo,
};

float ease(Ease curve, float t);

std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace al
