/*
 * Both effects share a helper that fixes an absolute target once, at start.
 */
#include "effects/bob_effects.hpp"

namespace al {
namespace {

// Ignores offset.z: from (1, 2, 5), LeftArrowEffect heads for (1.2, 2, 0).
void bobTowards(const ObjectRef& o, Vec3 offset) {
    const Vec3 p = o.position();
    o.move({.position = Vec3{p.x + offset.x, p.y + offset.y, 0},
            .time = 0.5f,
            .easetype = easeOutSine,
            .looptype = pingPong});
}

}  // namespace

void DownArrowEffect::start() {
    bobTowards(self(), {0, -0.2f, 0});
}

void LeftArrowEffect::start() {
    bobTowards(self(), {0.2f, 0, 0});
}

}  // namespace al
