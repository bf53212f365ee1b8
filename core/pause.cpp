#include "core/pause.hpp"

#include <algorithm>

#include "core/frame_service.hpp"
#include "core/world.hpp"

namespace al {

bool PauseControl::pausedFor(PauseCause cause) const {
    return std::find(causes_.begin(), causes_.end(), cause) != causes_.end();
}

void PauseControl::set(PauseCause cause, bool on) {
    const bool was = paused();
    const auto at = std::find(causes_.begin(), causes_.end(), cause);
    if (on && at == causes_.end()) causes_.push_back(cause);
    if (!on && at != causes_.end()) causes_.erase(at);
    if (was == paused()) return;
    AudioOut* audio = world_.platform().audio;
    if (paused()) {
        // Held by a frame service, the touches queued go to the frame services in this step
        // (an ad's close button); any other pause drops them.
        if (cause != coverCause_) world_.input().dropQueued();
        world_.input().cancelPresses();
        if (audio != nullptr) audio->pause(true);
        world_.emit("pause", {{"cause", cause.name}});
    } else {
        world_.input().dropQueued();
        if (audio != nullptr) audio->pause(false);
        world_.emit("resume", {{"cause", cause.name}});
    }
}

void PauseControl::followServices() {
    bool held = false;
    for (const FrameService* s : world_.frameServices()) held = held || s->holdsGame();
    set(coverCause_, held);
}

bool PauseControl::step(double dtSeconds) {
    // The services' clock steps on when the world does or only a frame service holds it. The
    // other causes are settled before the step, and a service covers the game only within a
    // frame.
    const bool clockRuns = !paused() || heldByServiceOnly();
    const double to = world_.time() + heldByServiceSeconds_ + (clockRuns ? dtSeconds : 0);
    for (FrameService* s : world_.frameServices())
        world_.guard({"FrameService", "advanceClock"}, [&] { s->advanceClock(world_, to); });
    followServices();  // an ad whose time is up lets go of the game in this very step
    if (paused()) {
        pausedSeconds_ += dtSeconds;
        if (clockRuns) heldByServiceSeconds_ += dtSeconds;
        if (pausedFor(coverCause_)) {
            world_.input().deliverToServices();
            followServices();  // closed by its button: the next step is the game's again
        }
        return false;
    }
    world_.frame(dtSeconds);
    followServices();  // an ad put up in this frame holds the game from its end
    return true;
}

double PauseControl::runSeconds() const {
    return world_.time() + pausedSeconds_;
}

}  // namespace al
