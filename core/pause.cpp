#include "core/pause.hpp"

#include "core/frame_service.hpp"
#include "core/world.hpp"

namespace al {

std::string_view PauseControl::nameOf(Cause cause) {
    switch (cause) {
        case Cause::Away:
            return "away";
        case Cause::Script:
            return "script";
        case Cause::Monkey:
            return "monkey";
        case Cause::Ad:
            return "ad";
        case Cause::Portrait:
            return "portrait";
    }
    return "?";
}

void PauseControl::set(Cause cause, bool on) {
    const auto bit = static_cast<std::uint8_t>(cause);
    const bool was = paused();
    causes_ = on ? causes_ | bit : causes_ & static_cast<std::uint8_t>(~bit);
    if (was == paused()) return;
    AudioOut* audio = world_.platform().audio;
    if (paused()) {
        // Held by an ad, the touches queued go to the frame services in this step (its close
        // button); any other pause drops them.
        if (cause != Cause::Ad) world_.input().dropQueued();
        world_.input().cancelPresses();
        if (audio != nullptr) audio->pause(true);
        world_.emit("pause", {{"cause", nameOf(cause)}});
    } else {
        world_.input().dropQueued();
        if (audio != nullptr) audio->pause(false);
        world_.emit("resume", {{"cause", nameOf(cause)}});
    }
}

void PauseControl::followServices() {
    bool held = false;
    for (const FrameService* s : world_.frameServices()) held = held || s->holdsGame();
    set(Cause::Ad, held);
}

bool PauseControl::step(double dtSeconds) {
    // The services' clock steps on when the world does or only an ad holds it. The causes
    // other than "ad" are settled before the step, and an ad comes up only within a frame.
    const bool clockRuns = !paused() || heldByAdOnly();
    const double to = world_.time() + heldByAdSeconds_ + (clockRuns ? dtSeconds : 0);
    for (FrameService* s : world_.frameServices())
        world_.guard({"FrameService", "advanceClock"}, [&] { s->advanceClock(world_, to); });
    followServices();  // an ad whose time is up lets go of the game in this very step
    if (paused()) {
        pausedSeconds_ += dtSeconds;
        if (clockRuns) heldByAdSeconds_ += dtSeconds;
        if (pausedFor(Cause::Ad)) {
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
