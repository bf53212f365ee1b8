// Monkey: a child banging on the screen while the autoplay plays the line. At seeded moments
// (a Poisson stream of `actionsPerSecond`) it taps anywhere, presses a control it can see
// whether or not it is lit (now and then holding it), drags from one place to another, puts
// two fingers down at once, bursts out in a run of quick taps on one spot, or sends the game
// away for a moment and brings it back. Everything goes through the same pointer path as a
// finger; the pauses through the run's PauseControl, as the window or the app going away does.
//
// Its fingers are 1 and up, never 0, which the autoplay (and the mouse) uses: a monkey
// release on finger 0 would end the autoplay's drag half way. With multi-touch off (the
// game's default) the first finger down is followed and the others are ignored meanwhile, so
// the two get in each other's way as a second child would: a monkey finger that is down
// swallows the autoplay's press, and the autoplay presses again when it sees the control
// still lit; a monkey press lands whenever the autoplay's finger is up.
//
// It never touches a button whose handler is `spared` (the rate button leaves the game for the
// store): a touch that would come down on one is left out, with all of its stroke. That is
// decided by the hit test when the finger would go down.
//
// It draws from its own random stream, made from the run's seed, so the autoplay's own draws
// are the same with it or without it; the same seed plays the same run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/math.hpp"

namespace al {

class World;
class PauseControl;

struct MonkeySettings {
    std::uint64_t seed = 1;       // the run's seed; the monkey's stream is its own
    double actionsPerSecond = 4;  // on the run's clock (game time plus the time paused)
    // Handlers of the buttons it never touches: rate always (it leaves the game); the sound
    // button too when the run keeps the player's preferences (its setting outlives the run).
    std::vector<std::string> spared = {"rateFunction"};
    double pauseMinSeconds = 0.2;  // how long the game stays away, drawn each time
    double pauseMaxSeconds = 3;
};

class Monkey {
   public:
    enum class Kind { Tap, Press, Drag, TwoFingers, Burst, Pause };
    static constexpr std::size_t kKinds = 6;

    explicit Monkey(MonkeySettings settings);

    // Before each step of the run's clock, also while the game is paused, with the time it
    // steps to: resumes a pause that is over, starts the actions due and queues their pointer
    // events (those queued while paused are dropped with the resume, as a paused game's are).
    void beforeFrame(World& world, PauseControl& pause, double runSeconds);

    // Actions started so far, by kind.
    std::size_t count(Kind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
    std::size_t actions() const;
    // Strokes left out because they would have come down on a spared button.
    std::size_t spared() const { return spared_; }
    double pausedSeconds() const { return pausedSeconds_; }
    // One line for the end of the run:
    //   monkey: 1520 actions (456 taps, 380 presses, ...), 41.20 s paused, 3 touches spared
    std::string summary() const;

   private:
    // One finger's way across the screen: down at `from` at `start`, moving in a straight line,
    // up at `to` at `end`.
    struct Stroke {
        int finger = 1;
        Vec2 from, to;
        double start = 0, end = 0;
        bool down = false;
    };
    static constexpr int kFingers = 10;  // ids 1..kFingers-1

    void act(World& world, PauseControl& pause, double now);
    // A stroke on a free finger; none is free when every finger is busy then (it is left out).
    void stroke(Vec2 from, Vec2 to, double start, double seconds);
    void play(World& world, Stroke& s, double now);
    Vec2 anywhere();
    // The centre of a control it can see (any object with a usable collider on the screen, lit
    // or not, but no spared button), or anywhere when there is none.
    Vec2 someControl(World& world);
    bool spares(World& world, Vec2 screen) const;
    double uniform(double lo, double hi);

    MonkeySettings settings_;
    std::mt19937_64 random_;
    std::optional<double> next_;  // when the next action starts, on the run's clock
    std::vector<Stroke> strokes_;
    std::array<double, kFingers> fingerFreeAt_{};
    std::optional<double> resumeAt_;  // the monkey's pause under way ends then
    double pausedAt_ = 0;
    std::vector<Vec2> controls_;  // scratch, reused
    std::array<std::size_t, kKinds> counts_{};
    std::size_t spared_ = 0;
    double pausedSeconds_ = 0;
};

}  // namespace al
