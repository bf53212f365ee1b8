// Pausing a run. While any cause holds (the layers above define them: the game going away, a
// script asking, a frame service covering the game, ...), the world runs no frames: its clock,
// tweens, step routines and delayed calls stand where they are. Every sound is held where it is.
// Resuming lets all of it go on from exactly there, so a pause changes no time measured in game
// time.
//
// The run's own clock keeps going meanwhile: it is the clock scripted input counts in, the
// world's time plus the time spent paused (the same as the world's time in a run that never
// pauses). The frame services keep a clock of their own (FrameService::advanceClock): the
// world's time plus the time the game was held for an ad alone, so the ad networks' latencies
// and a full-screen ad's own clock go on under the ad, and any other pause changes none of
// their times measured in game time.
//
// A frame service that covers the game (FrameService::holdsGame: a full-screen ad) pauses the
// run with the cover cause given at construction from the end of the frame that put it up until
// the step in which it goes; meanwhile the touches are offered to the frame services alone (its
// close button works), and the rest are dropped.
//
// Trace: `pause` {cause} when the first cause pauses the run, `resume` {cause} when the last
// one is cleared. Game thread only; call between frames.
#pragma once

#include <string_view>
#include <vector>

namespace al {

class World;

// Why a run is paused: a value the layer that pauses for it defines (a constant with static
// storage). Several may hold at once, each set and cleared on its own; two are the same cause
// when their names are.
struct PauseCause {
    std::string_view name;  // the trace's `cause`
    friend bool operator==(const PauseCause&, const PauseCause&) = default;
};

class PauseControl {
   public:
    // `coverCause`: the cause the run is paused with while a frame service covers the game.
    PauseControl(World& world, PauseCause coverCause) : world_(world), coverCause_(coverCause) {}
    PauseControl(const PauseControl&) = delete;
    PauseControl& operator=(const PauseControl&) = delete;

    // Sets or clears one cause. A pause holds the sound, drops the pointer events queued for
    // the next frame (a paused game takes no touches) and lets go of the touches that are
    // down (InputRouter::cancelPresses: their releases would be dropped); the resume lets the
    // sound go on.
    void set(PauseCause cause, bool on);
    bool paused() const { return !causes_.empty(); }
    bool pausedFor(PauseCause cause) const;

    // One step of the run's clock: the frame services take their clock's new time, then a world
    // frame of `dtSeconds` runs when nothing holds the game; while paused only the time paused
    // grows (and, held by a frame service, the touches queued go to the frame services). The
    // cover cause is looked at before and after. Returns true when the world ran a frame.
    bool step(double dtSeconds);
    // Paused for a covering frame service and for nothing else: what ends it comes without a
    // window event (its own clock, a touch on its close button).
    bool heldByServiceOnly() const { return causes_.size() == 1 && causes_[0] == coverCause_; }
    // Seconds on the run's clock since launch.
    double runSeconds() const;
    double pausedSeconds() const { return pausedSeconds_; }
    // Of those, the seconds the game was held by a frame service and nothing else.
    double heldByServiceSeconds() const { return heldByServiceSeconds_; }

   private:
    // Sets the cover cause from what the frame services show now.
    void followServices();

    World& world_;
    const PauseCause coverCause_;
    std::vector<PauseCause> causes_;  // those holding now, in the order they came
    double pausedSeconds_ = 0;
    double heldByServiceSeconds_ = 0;
};

}  // namespace al
