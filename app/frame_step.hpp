// One step of a run's frames: what plays the child's part queues the pointer events due by the
// end of the step, then the run's clock steps, and with it the world unless the game is
// paused. The game's frame loop (app/frame_loop.cpp) and the station tests play through this one
// step, so a test plays a scene as the game does.
#pragma once

#include "app/autoplay.hpp"
#include "app/input_script.hpp"
#include "app/monkey.hpp"
#include "core/pause.hpp"
#include "core/world.hpp"

namespace al {

// Something else that plays the child's part, such as a test's script that waits for a control
// to be live.
class FrameActor {
   public:
    virtual ~FrameActor() = default;
    // Before each frame, while the game runs, with the game time the frame steps to.
    virtual void beforeFrame(World& world, double frameTimeSeconds) = 0;
};

// Each optional, in the order they act.
struct FrameActors {
    InputPlayer* script = nullptr;  // on the run's clock, paused or not
    Autoplay* autoplay = nullptr;   // on game time, while the game runs
    Monkey* monkey = nullptr;       // on the run's clock
    FrameActor* other = nullptr;    // on game time, while the game runs
};

// One step of `dtSeconds`. False: the game is paused, and the world did not step.
inline bool stepFrame(World& world, PauseControl& pause, const FrameActors& actors,
                      double dtSeconds) {
    if (actors.script != nullptr) actors.script->beforeFrame(world, pause.runSeconds() + dtSeconds);
    if (actors.autoplay != nullptr && !pause.paused())
        actors.autoplay->beforeFrame(world, world.time() + dtSeconds);
    if (actors.monkey != nullptr)
        actors.monkey->beforeFrame(world, pause, pause.runSeconds() + dtSeconds);
    if (actors.other != nullptr && !pause.paused())
        actors.other->beforeFrame(world, world.time() + dtSeconds);
    return pause.step(dtSeconds);
}

}  // namespace al
