/*
 * Both arrows pass an offset to one helper, which turns it into an absolute world target for the
 * tween.
 */
#include "effects/bob_effects.hpp"

namespace al {
namespace {

void bobTowards(World& world, SceneObject& o, Vec3 offset) {
    const Vec3 p = world.worldPosition(o);
    // From (3, 1, 5), the down arrow's target is (3, 0.8, 0); offset.z is ignored.
    world.tween(o, TweenKind::Move,
                {.position = Vec3{p.x + offset.x, p.y + offset.y, 0},
                 .time = 0.5f,
                 .easetype = easeOutSine,
                 .looptype = pingPong});
}

}  // namespace

void DownArrowEffect::start() {
    bobTowards(world(), object(), {0, -0.2f, 0});
}

void LeftArrowEffect::start() {
    bobTowards(world(), object(), {0.2f, 0, 0});
}

}  // namespace al
