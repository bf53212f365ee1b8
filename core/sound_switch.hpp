// SoundSwitch: the player's sound setting for the whole run, on or muted. Muted, every sound
// is silent and the music keeper's one track is held where it is; unmuted, the same track
// goes on from there (nothing restarts, nothing doubles). The app makes one per run, offers it
// to the world (World::provide) and remembers the setting between runs through `onChange`;
// the sound buttons of the title and the finish work it.
//
// Trace: `mute` {on} for each change, and once at the start when the run begins muted.
#pragma once

#include <functional>

namespace al {

class World;

class SoundSwitch {
   public:
    // Applies `muted` to the world's sound at once, before anything plays.
    SoundSwitch(World& world, bool muted);
    SoundSwitch(const SoundSwitch&) = delete;
    SoundSwitch& operator=(const SoundSwitch&) = delete;

    bool muted() const { return muted_; }
    void setMuted(bool muted);

    // Told every change (to remember it); game thread.
    std::function<void(bool muted)> onChange;

   private:
    void apply();

    World& world_;
    bool muted_;
};

}  // namespace al
