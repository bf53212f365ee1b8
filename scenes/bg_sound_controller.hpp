// BgSoundController: the music keeper. Its object holds the music's SoundSource (clip, loop
// and play-on-awake come from scene data). The first keeper of the run keeps its object
// across every scene load; any later one (the copy a reloaded scene brings) removes its
// object at once, before its sound could start, so the music never doubles or restarts.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class BgSoundController final : public Behaviour {
public:
    static constexpr std::string_view kType = "BgSoundController";

    // The keeper that owns the music; set by the first keeper created, never cleared.
    // Game thread only. Nothing in the game reads it.
    static BgSoundController* instance;
    static BgSoundController* Instance() { return instance; }

    void awake() override;
    ~BgSoundController() override;
};

}  // namespace al
