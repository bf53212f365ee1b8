/*
 * Hands out one function-local static, constructed when control first reaches it.
 */
#include "core/game_manager.hpp"

namespace al {

GameManager& GameManager::Instance() {
    static GameManager instance;
    return instance;
}

}  // namespace al
