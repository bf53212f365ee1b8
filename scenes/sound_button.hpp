// SoundButton: the sound button of the title and the finish. Placed by scene data on the
// button's object, whose PushButton calls its `soundFunction`, whose SpriteAnimator has a clip
// "on" and a clip "off" (one picture each) and whose SoundSource is the press sound. It works
// the run's SoundSwitch (core/sound_switch.hpp): a press turns music and effects off, or on
// again; the picture always shows the setting. Without a switch in the run its start and
// press fail by the failure rule.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class SoundSwitch;

class SoundButton final : public Behaviour {
   public:
    static constexpr std::string_view kType = "SoundButton";

    void start() override;  // shows the setting
    // The press: the setting flips, the picture follows, then the press sound (heard only
    // when the sound came back on).
    void soundFunction();

    MethodTable methods() const override;

   private:
    SoundSwitch& soundSwitch() const;
    void show(bool muted);
};

}  // namespace al
