/*
 * Each start hands the world one endless scale tween and returns; the motion needs no further code
 * here.
 */
#include "effects/pulse_effects.hpp"

namespace al {

void ScaleBtnEffect::start() {
    SceneObject& o = object();
    // Copied before the tween begins, so the target is relative: a start at scale 1 swells to 1.1.
    const Vec3 s = o.transform.localScale;
    world().tween(o, TweenKind::Scale,
                  {.x = s.x + 0.1f,
                   .y = s.y + 0.1f,
                   .time = 0.5f,
                   .easetype = easeOutElastic,
                   .looptype = pingPong});
}

void PlayButtonTween::start() {
    world().tween(
        object(), TweenKind::Scale,
        {.scale = Vec3{1.06f, 1.06f, 0}, .time = 0.5f, .easetype = linear, .looptype = pingPong});
}

void ArrowEffect::start() {
    world().tween(object(), TweenKind::Scale,
                  {.x = 0.98f, .speed = 0.1f, .easetype = linear, .looptype = pingPong});
}

}  // namespace al
