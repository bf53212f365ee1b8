// SlideEffect: turns its object to an angle about one axis, then removes itself. Idle until
// a caller starts a slide; the game's scenes carry it but start none.
#pragma once

#include <string>
#include <string_view>

#include "core/behaviour.hpp"
#include "game/run_state.hpp"

namespace al {

class SlideEffect : public Behaviour {
   public:
    static constexpr std::string_view kType = "SlideEffect";

    // One flag for all instances, for the run (kept in the run's state): false while a slide
    // is on its way, true again when a slide's rotation completes while its effect is still
    // on the object.
    bool& isSlideEffectDone() const { return runState(world()).slideEffect.isSlideEffectDone; }

    // Starts the slide routine, owned by this effect (so it dies with it); step 0 runs inside
    // the call.
    //   angle  target angle in world degrees (near-way rule of the rotate tween)
    //   time   seconds the effect waits after starting the rotation before it removes
    //          itself; also the rotation's duration when `speed` is not positive
    //   speed  degrees per second; when positive the rotation lasts distance / speed
    //   axis   "x", "y" or "z"; any other text fails the routine before it changes anything
    // Steps: flag false, wait 0.5 s; rotate with completion `rotateDone`, wait `time`;
    // remove this effect. The rotation belongs to the object and runs to its end even
    // after the effect is gone; its completion then finds no SlideEffect to call.
    void slideEffect(float angle, float time, float speed, std::string axis);

    // Completion of the slide's rotation.
    void rotateDone() { isSlideEffectDone() = true; }

    MethodTable methods() const override;

   private:
    StepRoutine slideSteps(float angle, float time, float speed, std::string axis);
};

}  // namespace al
