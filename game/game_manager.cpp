/*
 * Looks the manager up through runState, so each world has its own count.
 */
#include "game/game_manager.hpp"

#include "game/run_state.hpp"

namespace al {

GameManager& GameManager::Instance(World& world) {
    return runState(world).gameManager;
}

}  // namespace al
