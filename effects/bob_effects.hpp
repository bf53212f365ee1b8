// Pointer bobs: each starts one ping-pong move tween on its own object, 0.5 s each way
// (easeOutSine), from the world position at start to a point 0.2 units off it with z 0,
// and does nothing else. Removing the behaviour leaves the tween running.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

// Bobs 0.2 units down and back: to world (x, y - 0.2, 0). Placed by scene data.
class DownArrowEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "DownArrowEffect";
    void start() override;
};

// Bobs 0.2 units to the right and back: to world (x + 0.2, y, 0). Attached by code to
// "next" when a station is finished.
class LeftArrowEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "LeftArrowEffect";
    void start() override;
};

}  // namespace al
