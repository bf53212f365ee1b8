// Rotations that draw the child's eye: each first turns its own object by 5 degrees about
// z at once, then starts one rotate tween on it (world angles, linear) and does nothing
// else. Removing the behaviour leaves the tween running.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

// Rocks between +5 and -5 degrees about z (from an unrotated start), ping-pong at
// 45 degrees per second: each 10-degree swing lasts 10/45 s. Attached by code.
class ButtonEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "ButtonEffect";
    void start() override;
};

// A slow clockwise spin towards z -15000 at 20 degrees per second, no loop. The rotate
// tween's near-way rule makes the target -14640 from an angle of 5, so an unrotated object
// turns 14645 degrees in about 732 s and then stops. Placed by scene data.
class Rotation : public Behaviour {
   public:
    static constexpr std::string_view kType = "Rotation";
    void start() override;
};

}  // namespace al
