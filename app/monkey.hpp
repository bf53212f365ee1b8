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
// decided by the hit test when the finger would go down; and since what covered the button
// may go away in the very frame the finger goes down (the gate answered by an earlier touch),
// a finger that would be lifted over a spared button is lifted at a corner of the screen
// instead, where it presses nothing.
//
// Rate is the one spared button it does press, now and then and on purpose, and only where the
// press opens nothing: when the run asks the grown-ups' question first and the gate is there
// and not asking yet. Making for rate it starts nothing else, and presses it once its fingers
// are off the screen (with multi-touch off, one left down would swallow the press), or gives
// up when rate goes (the scene leaves) or the gate asks meanwhile. A drawn moment after the
// gate asks (whoever made it ask), and again while it still asks, it presses the gate's close
// or a wrong answer. The right answer it treats as a spared button, both ways.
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
class SceneObject;

struct MonkeySettings {
    std::uint64_t seed = 1;       // the run's seed; the monkey's stream is its own
    double actionsPerSecond = 4;  // on the run's clock (game time plus the time paused)
    // Handlers of the buttons it never touches by chance: rate always (it leaves the game;
    // pressed on purpose only behind the grown-ups' gate, see above); the sound button too when
    // the run keeps the player's preferences (its setting outlives the run).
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
    // Presses put on rate (counted among the presses too), and on the gate's close or wrong
    // answers.
    std::size_t ratePresses() const { return ratePresses_; }
    std::size_t gateAnswers() const { return gateAnswers_; }
    // One line for the end of the run:
    //   monkey: 1520 actions (456 taps, 380 presses, ...), 41.20 s paused, 4 presses on rate,
    //   3 on the gate's close or wrong answers, 3 strokes left out on spared buttons
    std::string summary() const;

   private:
    // One finger's way across the screen: down at `from` at `start`, moving in a straight line,
    // up at `to` at `end`.
    struct Stroke {
        int finger = 1;
        Vec2 from, to;
        double start = 0, end = 0;
        bool down = false;
        bool onRate = false;  // a press on rate made on purpose, which its spare lets through
    };
    static constexpr int kFingers = 10;  // ids 1..kFingers-1

    void act(World& world, PauseControl& pause, double now);
    // A stroke on a free finger; none is free when every finger is busy then (it is left out,
    // and false is returned).
    bool stroke(Vec2 from, Vec2 to, double start, double seconds, bool onRate = false);
    void play(World& world, Stroke& s, double now);
    Vec2 anywhere();
    // The centre of a control it can see (any object with a usable collider on the screen, lit
    // or not, but no spared button), or anywhere when there is none.
    Vec2 someControl(World& world);
    // Where rate can be pressed with nothing opened (see above), or none.
    std::optional<Vec2> rateButton(World& world) const;
    // Presses rate once none of its fingers is down; gives up when rate cannot be pressed.
    void pressRate(World& world, double now);
    // Presses the gate's close or one of its wrong answers.
    void answerGate(World& world, double now);
    // A spared button (but rate when `letRateThrough`), or the gate's right answer.
    bool sparedControl(World& world, const SceneObject& o, bool letRateThrough) const;
    bool spares(World& world, Vec2 screen, bool letRateThrough) const;
    double uniform(double lo, double hi);

    MonkeySettings settings_;
    std::mt19937_64 random_;
    std::optional<double> next_;  // when the next action starts, on the run's clock
    std::vector<Stroke> strokes_;
    std::array<double, kFingers> fingerFreeAt_{};
    std::optional<double> resumeAt_;  // the monkey's pause under way ends then
    bool rateWanted_ = false;         // it makes for rate
    std::optional<double> answerAt_;  // the gate asks: it is answered then
    double pausedAt_ = 0;
    std::vector<Vec2> controls_;  // scratch, reused
    std::array<std::size_t, kKinds> counts_{};
    std::size_t spared_ = 0;
    std::size_t ratePresses_ = 0;
    std::size_t gateAnswers_ = 0;
    double pausedSeconds_ = 0;
};

}  // namespace al
