#include "app/behaviour_table.hpp"

#include "core/registry.hpp"

namespace al {

// Every behaviour that scene data may place is listed here, and only here. The scene
// controllers, effects, the drag behaviour and the ad objects join as they are written.
void addGameBehaviours(BehaviourRegistry& registry) { (void)registry; }

}  // namespace al
