#include "core/game_manager.hpp"

#include "core/world.hpp"

namespace al {

GameManager& GameManager::Instance(World& world) {
    return world.run().gameManager;
}

}  // namespace al
