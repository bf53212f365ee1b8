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

    // The keeper that owns the music: the first keeper created in the run, its world's
    // single instance; none before. Nothing in the game reads it.
    static BgSoundController* Instance(const World& world);

    void awake() override;
};

}  // namespace al
