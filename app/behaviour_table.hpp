// The one table of the game's behaviour types, by the names scene data uses.
#pragma once

namespace al {

class BehaviourRegistry;

void addGameBehaviours(BehaviourRegistry& registry);

}  // namespace al
