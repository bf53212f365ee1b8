// Pausing a run. While the game is away (its window lost the focus or was hidden, the app went
// to the background, the page was hidden or held upright, or a script asked) or a full-screen ad
// covers it, the world runs no frames: its clock, tweens, step routines and delayed calls stand
// where they are. Every sound is held where it is. Resuming lets all of it go on from exactly
// there, so a pause changes no time measured in game time.
//
// The run's own clock keeps going meanwhile: it is the clock scripted input counts in, the
// world's time plus the time spent paused (the same as the world's time in a run that never
// pauses). The frame services keep a clock of their own (FrameService::advanceClock): the
// world's time plus the time the game was held for an ad alone, so the ad networks' latencies
// and a full-screen ad's own clock go on under the ad, and any other pause changes none of
// their times measured in game time.
//
// A frame service that covers the game (FrameService::holdsGame: a full-screen ad) pauses the
// run with cause "ad" from the end of the frame that put it up until the step in which it
// goes; meanwhile the touches are offered to the frame services alone (its close button
// works), and the rest are dropped.
//
// Trace: `pause` {cause} when the first cause pauses the run, `resume` {cause} when the last
// one is cleared. Game thread only; call between frames.
#pragma once

#include <cstdint>
#include <string_view>

namespace al {

class World;

class PauseControl {
   public:
    // Why the run is paused; several may hold at once, each set and cleared on its own.
    enum class Cause : std::uint8_t {
        Away = 1,    // the window lost the focus or was hidden, or the app went away
        Script = 2,  // `T pause` of scripted input
        Monkey = 4,  // the monkey's app-away moments (app/monkey.hpp)
        Ad = 8,      // a frame service covers the game (FrameService::holdsGame)
        // The page's screen is taller than wide: the page asks, without words, for the phone
        // to be turned (a phone's app is held in landscape; a desktop window never pauses so)
        Portrait = 16,
    };

    explicit PauseControl(World& world) : world_(world) {}
    PauseControl(const PauseControl&) = delete;
    PauseControl& operator=(const PauseControl&) = delete;

    // Sets or clears one cause. A pause holds the sound, drops the pointer events queued for
    // the next frame (a paused game takes no touches) and lets go of the touches that are
    // down (InputRouter::cancelPresses: their releases would be dropped); the resume lets the
    // sound go on.
    void set(Cause cause, bool on);
    bool paused() const { return causes_ != 0; }
    bool pausedFor(Cause cause) const { return (causes_ & static_cast<std::uint8_t>(cause)) != 0; }

    // One step of the run's clock: the frame services take their clock's new time, then a world
    // frame of `dtSeconds` runs when nothing holds the game; while paused only the time paused
    // grows (and, held by an ad, the touches queued go to the frame services). Cause "ad" is
    // looked at before and after. Returns true when the world ran a frame.
    bool step(double dtSeconds);
    // Paused for a full-screen ad and for nothing else: what ends it comes without a window
    // event (its own clock, a touch on its close button).
    bool heldByAdOnly() const { return causes_ == static_cast<std::uint8_t>(Cause::Ad); }
    // Seconds on the run's clock since launch.
    double runSeconds() const;
    double pausedSeconds() const { return pausedSeconds_; }
    // Of those, the seconds the game was held for an ad and nothing else.
    double heldByAdSeconds() const { return heldByAdSeconds_; }

   private:
    static std::string_view nameOf(Cause cause);
    // Sets cause "ad" from what the frame services show now.
    void followServices();

    World& world_;
    std::uint8_t causes_ = 0;
    double pausedSeconds_ = 0;
    double heldByAdSeconds_ = 0;
};

}  // namespace al
