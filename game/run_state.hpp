// RunState: the values that live for a whole run through the line, held by the run's world
// instead of in class-wide statics. There is one copy per world, so the game has exactly
// one (as a class-wide field would be) while tests start each world fresh and two worlds can
// run side by side. Each value keeps the name the game's controllers give it and starts at
// its launch value. Game thread only.
#pragma once

#include <cstdint>

#include "core/math.hpp"
#include "core/world.hpp"
#include "game/game_manager.hpp"

namespace al {

struct RunState {
    GameManager gameManager;

    // script1 (sheet cutting): passes finished in the current cycle, 0, 1 or 2.
    struct {
        std::int32_t sceneCount = 0;
    } script1;

    // script4_1 (circuit printing game): lives left, boards still to come, boards done.
    struct {
        std::int32_t lives = 3;
        std::int32_t leftItems = 10;
        std::int32_t i = 0;
    } script4_1;

    // SlideEffect: false while a slide's rotation runs, shared by every slide effect.
    struct {
        bool isSlideEffectDone = true;
    } slideEffect;

    // Drag: x and y of the held object's position at the last press (`setPosOnUP`), one
    // slot shared by every drag behaviour of the run.
    struct {
        Vec2 setPosOnUP;
    } drag;
};

// The run's state of `world`: its one RunState (World::state), made at first use.
inline RunState& runState(World& world) {
    return world.state<RunState>();
}
inline const RunState& runState(const World& world) {
    return world.state<RunState>();
}

}  // namespace al
