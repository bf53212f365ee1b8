#include "scenes/circuit_collision.hpp"

#include "core/world.hpp"
#include "game/run_state.hpp"

namespace al {

void circuitCollision::onTriggerEnter(SceneObject& other) {
    if (other.tag != "circuit") return;
    world().collider(other, false);
    auto& counters = runState(world()).script4_1;
    counters.lives = counters.lives - 1;
    counters.i = counters.i + 1;
    text("lives", counters.lives);
    if (counters.lives != 0) return;
    button("replay", true);
    visible("replay", true);
    stopTweens("bottom2");
    stop("railsSound");
}

void circuitCollision::sceneNames(SceneNames& names) const {
    names.objects({"lives", "replay", "bottom2"});
    names.sounds({"railsSound"});
}

}  // namespace al
