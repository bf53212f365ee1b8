// GameManager: the plain game state of the run (no scene object, no behaviour). The run's
// one instance lives in its RunState (game/run_state.hpp) and is reached through Instance;
// it exists from the world's creation, so "created on first use" holds. Game thread only.
#pragma once

#include <cstdint>

namespace al {

class World;

struct GameManager {
    static GameManager& Instance(World& world);

    // How many times the conveyor interlude has finished in the current run through the
    // line: 0 after the title or the first station started, 1 in the first half, 2 after.
    std::int32_t adCount = 0;
};

}  // namespace al
