/*
 * Keeps the button's picture in step with the run's sound setting: the start handler and the press
 * both read the setting from the switch and pass it to show().
 */
#include "scenes/sound_button.hpp"

#include "core/sound_switch.hpp"
#include "core/world.hpp"

namespace al {

SoundSwitch& SoundButton::soundSwitch() const {
    if (SoundSwitch* s = world().service<SoundSwitch>()) return *s;
    throw NullReference("no sound switch in this run (the app offers one)");
}

void SoundButton::show(bool muted) {
    world().animate(object(), muted ? "off" : "on");
}

void SoundButton::start() {
    show(soundSwitch().muted());
}

void SoundButton::soundFunction() {
    SoundSwitch& sound = soundSwitch();
    sound.setMuted(!sound.muted());
    // The setting is read again after the flip, so the picture follows what the switch now holds.
    show(sound.muted());
    world().play(object());
}

MethodTable SoundButton::methods() const {
    static const Method table[] = {AL_METHOD(SoundButton, soundFunction)};
    return table;
}

}  // namespace al
