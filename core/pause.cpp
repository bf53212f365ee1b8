#include "core/pause.hpp"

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
        world_.input().dropQueued();
        world_.input().cancelPresses();
        if (audio != nullptr) audio->pause(true);
        world_.emit("pause", {{"cause", nameOf(cause)}});
    } else {
        world_.input().dropQueued();
        if (audio != nullptr) audio->pause(false);
        world_.emit("resume", {{"cause", nameOf(cause)}});
    }
}

bool PauseControl::step(double dtSeconds) {
    if (paused()) {
        pausedSeconds_ += dtSeconds;
        return false;
    }
    world_.frame(dtSeconds);
    return true;
}

double PauseControl::runSeconds() const {
    return world_.time() + pausedSeconds_;
}

}  // namespace al
