// BlinkEffect: makes its object's sprite flash on and off at random intervals, for as long
// as the behaviour is on the object. The title scene puts it on the children's eyelid
// overlays, so the short visible phase reads as a blink.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class BlinkEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "BlinkEffect";

    // Seconds of the phase now running; drawn afresh at the start of every phase.
    float time = 0;

    // Starts `blinkEffect` (the frame after an attach, or with the scene).
    void start() override;

    // One cycle: invisible (alpha 0) for 0.8..1.2 s, then visible for 0.1..0.5 s, each
    // length drawn uniformly from its closed range; then a fresh instance of itself takes
    // over. Never ends by itself; removing the behaviour ends it and leaves the tint as it
    // is. Fails at its first tint when the object has no Sprite (and stays over).
    StepRoutine blinkEffect();

    MethodTable methods() const override;
    void fields(FieldVisitor& v) override { v.field("time", time); }
};

}  // namespace al
