/*
 * Each start issues one ping-pong scale tween; only the first derives its target from the current
 * scale.
 */
#include "effects/pulse_effects.hpp"

namespace al {

void ScaleBtnEffect::start() {
    // Scale 1 gives a target of 1.1; starting mid-pulse would build on the enlarged scale.
    const Vec3 s = object().transform.localScale;
    self().scale({.x = s.x + 0.1f,
                  .y = s.y + 0.1f,
                  .time = 0.5f,
                  .easetype = easeOutElastic,
                  .looptype = pingPong});
}

void PlayButtonTween::start() {
    self().scale(
        {.scale = Vec3{1.06f, 1.06f, 0}, .time = 0.5f, .easetype = linear, .looptype = pingPong});
}

void ArrowEffect::start() {
    self().scale({.x = 0.98f, .speed = 0.1f, .easetype = linear, .looptype = pingPong});
}

}  // namespace al
