#include "scenes/circuit_collision.hpp"

#include "core/world.hpp"

namespace al {

void circuitCollision::onTriggerEnter(SceneObject& other) {
    if (other.tag != "circuit") return;
    world().collider(other, false);
    const int lives = game().boardMissed();
    text("lives", lives);
    if (lives != 0) return;
    button("replay", true);
    visible("replay", true);
    stopTweens("bottom2");
    stop("railsSound");
}

void circuitCollision::sceneNames(SceneNames& names) const {
    names.objects({"lives", "replay", "bottom2"});
    names.sounds({"railsSound"});
}

// Looked for at each miss, a handful in a game: the detector holds no reference between them.
MissedBoards& circuitCollision::game() const {
    for (const auto& o : world().objects())
        for (const auto& b : o->behaviours)
            if (auto* counter = dynamic_cast<MissedBoards*>(b.get())) return *counter;
    throw NullReference("no behaviour in this scene counts the boards let go");
}

}  // namespace al
