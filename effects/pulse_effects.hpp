// Looping scale pulses that draw the child's eye to a control. Each starts one ping-pong
// scale tween on its own object when it starts and does nothing else; the tween runs until
// the object goes, its tweens are stopped, or another scale tween replaces it. Removing the
// behaviour leaves the tween running.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

// A springy pulse (easeOutElastic) from the local scale at start to 0.1 larger in x and y,
// 0.5 s each way; z is held. Attached by code when a control or a draggable item becomes
// usable.
class ScaleBtnEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "ScaleBtnEffect";
    void start() override;
};

// A steady (linear) pulse between the local scale at start and (1.06, 1.06, 0), 0.5 s each
// way. The target is absolute, z included. Placed by scene data.
class PlayButtonTween : public Behaviour {
   public:
    static constexpr std::string_view kType = "PlayButtonTween";
    void start() override;
};

// A slight horizontal squeeze (linear) to scale x 0.98 at 0.1 per second, so each leg lasts
// |x at start - 0.98| / 0.1 s (0.2 s from 1). Placed by scene data.
class ArrowEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "ArrowEffect";
    void start() override;
};

}  // namespace al
