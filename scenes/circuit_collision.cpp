#include "scenes/circuit_collision.hpp"

#include "core/world.hpp"
#include "game/run_state.hpp"

namespace al {

void circuitCollision::onTriggerEnter(SceneObject& other) {
    if (other.tag != "circuit") return;
    obj(other).collider(false);
    auto& counters = runState(world()).script4_1;
    counters.lives = counters.lives - 1;
    counters.i = counters.i + 1;
    obj("lives").text(counters.lives);
    if (counters.lives != 0) return;
    obj("replay").button(true);
    obj("replay").visible(true);
    obj("bottom2").stopTweens();
    obj("railsSound").stop();
}

}  // namespace al
