#include "scenes/circuit_collision.hpp"

#include "core/world.hpp"

namespace al {

void circuitCollision::onTriggerEnter(SceneObject& other) {
    if (other.tag != "circuit") return;
    obj(other).collider(false);
    const int lives = game().boardMissed();
    obj("lives").text(lives);
    if (lives != 0) return;
    obj("replay").button(true);
    obj("replay").visible(true);
    obj("bottom2").stopTweens();
    obj("railsSound").stop();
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
