/*
 * Flips the run-wide sound setting on a press and draws the button from it; start and press reach
 * the setting through the same throwing lookup.
 */
#include "scenes/sound_button.hpp"

#include "core/sound_switch.hpp"
#include "core/world.hpp"

namespace al {

SoundSwitch& SoundButton::soundSwitch() const {
    if (SoundSwitch* s = service<SoundSwitch>()) return *s;
    throw NullReference("no sound switch in this run (the app offers one)");
}

void SoundButton::show(bool muted) {
    self().animate(muted ? "off" : "on");
}

void SoundButton::start() {
    show(soundSwitch().muted());
}

void SoundButton::soundFunction() {
    SoundSwitch& sound = soundSwitch();
    sound.setMuted(!sound.muted());
    // Read after the flip, so the clip matches what the switch now holds.
    show(sound.muted());
    self().play();
}

MethodTable SoundButton::methods() const {
    static const Method table[] = {AL_METHOD(SoundButton, soundFunction)};
    return table;
}

}  // namespace al
