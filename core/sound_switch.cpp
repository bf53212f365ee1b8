/*
 * Sends the mute state to the platform's audio, if there is any, then the trace; onChange hears
 * only later changes, never the constructor's.
 */
#include "core/sound_switch.hpp"

#include "core/world.hpp"

namespace al {

SoundSwitch::SoundSwitch(World& world, bool muted) : world_(world), muted_(muted) {
    if (muted_) apply();
}

void SoundSwitch::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    apply();
    if (onChange) onChange(muted_);
}

void SoundSwitch::apply() {
    if (AudioOut* audio = world_.platform().audio) audio->mute(muted_);
    world_.emit("mute", {{"on", muted_}});
}

}  // namespace al
