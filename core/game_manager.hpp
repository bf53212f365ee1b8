// GameManager: the one plain object of the run (no scene object, no behaviour). Created on
// first use through Instance() and kept until the process ends; game thread only.
#pragma once

#include <cstdint>

namespace al {

class GameManager {
public:
    static GameManager& Instance();

    // How many times the conveyor interlude has finished in the current run through the
    // line: 0 after the title or the first station started, 1 in the first half, 2 after.
    std::int32_t adCount = 0;

private:
    GameManager() = default;
};

}  // namespace al
