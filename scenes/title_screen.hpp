// script0: the title scene (scene 0). The children slide in, the title drops, the play and
// rate buttons drop one after the other and start to pulse and rock; from 4.2 s play leads to
// the first station and rate opens the store page. Every visit starts afresh with adCount 0.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class script0 final : public Behaviour {
   public:
    static constexpr std::string_view kType = "script0";

    // Banner, adCount 0, the eyes blink, both buttons off, then `main`.
    void start() override;
    // The entrance; ends with both buttons on at 4.2 s.
    StepRoutine main();

    // "playButton": its sound, then scene 1 half a second later (the button stays on, so
    // a second press schedules a second load that the first one's scene change drops).
    void playFunction();
    void loadPlay();
    // "rateButton": its sound, the store page, "rate" in the log; the title stays.
    void rateFunction();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
