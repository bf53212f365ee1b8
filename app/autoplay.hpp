// Autoplay: plays the game as a careful child would. Each frame it looks at the screen the
// way a child does (what can be pressed or dragged right now), waits a seeded human moment
// (0.2-0.8 s) while the same thing stays there, then acts on it through the same pointer
// path as a finger. It knows no scene: what it looks at comes from finders, one per kind of
// control, so a new kind of station plugs in by describing what a child sees.
//
// While the grown-ups' gate asks (the monkey pressed rate), it waits for a grown-up: it cannot
// read the question, and a press meant for the scene would land on the gate.
//
// It ends itself: after the finish has played `loops` times (exit 0); when the line leads
// to a scene that does not exist (exit 1, naming it); when nothing can be done for a long
// time (exit 1). Without `loops` it plays on, loop after loop.
//
// Asking (`asks`), it is the child's eyes and mind without its hands: where it would act it
// touches nothing, but asks for the touch (trace `ask {op, name, x, y}`, a drag also with
// `to_x`, `to_y` and `seconds`; design-screen px) and waits for a finger to come down through
// the pointer path, and for a drag to lift again, before it goes on. So a test's own touches,
// through the platform's input, play the line as it leads them. A touch asked for that does
// not come within `stuckSeconds` ends the autoplay (exit 1).
//
// A loop is one run through the line, from the launch or from the scene the finish leads to,
// up to the child's press on the finish (or, for the last, to the end of the autoplay). As
// each loop ends it writes one summary line:
//   autoplay: loop 1: 301.42 s of game time, 19 scenes visited (0 1 1 1 2 ... 13 14), 0 errors
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/handle.hpp"
#include "core/math.hpp"

namespace al {

class World;
class SceneObject;
class ParentalGate;

// On the design screen (1920 x 1080 px), edges included.
bool onDesignScreen(Vec2 screen);
// Shown as a child sees it: no hidden sprite, no vanished scale, no invisible renderer.
bool shownToAChild(World& world, const SceneObject& o);
// The grown-ups' gate (scenes/parental_gate.hpp) while it asks its question, else nullptr.
const ParentalGate* askingGate(const World& world);

struct AutoplaySettings {
    std::uint64_t seed = 1;
    std::optional<int> loops;      // finishes to play; none: keep playing
    double reactMinSeconds = 0.2;  // a child's delay before acting, drawn each time
    double reactMaxSeconds = 0.8;
    double stuckSeconds = 90;      // nothing to do for this long: give up
    double pressAgainSeconds = 3;  // the same control is not pressed twice within this
    double settleSeconds = 1.5;    // after acting, nothing else in the scene for this long
    // Share of the moments, 0 to 1, in which the child looks away for `lookAwaySeconds` more
    // before it acts: long enough to let a timed control go by, so seeded runs also take the
    // paths of a child that misses. 0 draws nothing extra, so a run plays as without it.
    double missRate = 0;
    double lookAwaySeconds = 3;
    bool asks = false;  // asks for each touch instead of making it (above)
};

// Something the child could do now.
struct Affordance {
    enum class Kind { Press, Drag } kind = Kind::Press;
    ObjectId object;
    std::string name;  // of the object, for the log
    Vec2 at;           // design-screen px: where the finger goes down
    Vec2 to;           // Drag: where it lets go
    double dragSeconds = 0.6;
    int preference = 0;  // the highest is done first; ties go to scene order
};

// Where the run stands, for the finders.
struct AutoplayView {
    int loop = 1;           // 1 for the first run through the line
    bool lastLoop = false;  // the finish of this loop ends the autoplay
};

// One way of seeing what can be done.
class AffordanceFinder {
   public:
    virtual ~AffordanceFinder() = default;
    virtual void find(World& world, const AutoplayView& view, std::vector<Affordance>& out) = 0;
};

// Push buttons a child can see and press: enabled, with an enabled collider on the screen,
// shown (not hidden by tint, scale or renderer). Never the rate button (it leaves the game)
// nor the sound button (its setting outlives the run); on the finish, home after odd loops
// (so the next loop, too, starts at the title) and replay after even ones.
std::unique_ptr<AffordanceFinder> makeButtonFinder();

// Objects carrying Drag that a child can see (shown, collider enabled, on the screen), taken
// at their collider's centre and dragged so that their pivot comes to the middle of their
// rule's target (the first of the scene's targets for the object that has an inside), at a
// human speed drawn for each part. On a share `shortShare` of the parts, drawn from `seed`,
// the first try lets go short of the target (the part goes back) and the next goes all the way.
std::unique_ptr<AffordanceFinder> makeDragFinder(std::uint64_t seed, double shortShare = 0.3);

// The scene where a loop ends, and whose buttons the child uses to go round again.
inline constexpr int kFinishScene = 14;

class Autoplay {
   public:
    Autoplay(AutoplaySettings settings, std::ostream* log);
    void addFinder(std::unique_ptr<AffordanceFinder> finder);

    // From the world's hooks (World::onSceneLoaded, World::onLoadRefused).
    void sceneLoaded(const World& world, int index);
    void loadRefused(const World& world, int index, const std::string& error);
    // Before each frame: looks, and queues the pointer events due at `frameTimeSeconds`.
    void beforeFrame(World& world, double frameTimeSeconds);

    bool done() const { return exitCode_.has_value(); }
    int exitCode() const { return exitCode_.value_or(0); }
    const std::string& outcome() const { return outcome_; }

    // One loop through the line, as its summary line tells it.
    struct Loop {
        int number = 1;
        double startSeconds = 0, endSeconds = 0;  // game time
        std::vector<int> scenes;                  // every scene load, in order
        std::size_t errors = 0;                   // error lines written during the loop
        bool finished = false;                    // the child left (or, last, reached) the finish
    };
    // The loops summed up so far, in order.
    const std::vector<Loop>& loops() const { return loops_; }
    // Asking: the touch asked for and not yet made, else nullptr.
    const Affordance* asked() const { return asked_ ? &asked_->what : nullptr; }

   private:
    struct Drag {
        Vec2 from, to;
        double start, end;
    };
    struct Ask {
        Affordance what;
        double since;
        bool down = false;  // the finger came down (a drag then waits for it to lift)
    };
    // Ends the autoplay, and with it the loop under way.
    void finish(const World& world, int code, std::string outcome);
    // Ends the loop under way now and writes its summary line.
    void endLoop(const World& world, bool finished);
    void act(World& world, const Affordance& a, double now);
    // Asking: takes this frame's pointer events for the touch asked for.
    void awaitTouch(World& world, double now);
    // The child did `a` at `now` (made the touch, or saw its finger come down for it).
    void acted(const Affordance& a, double now);
    void say(const std::string& line);

    AutoplaySettings settings_;
    std::ostream* log_;
    std::vector<std::unique_ptr<AffordanceFinder>> finders_;
    std::vector<Affordance> seen_;  // scratch, reused every frame
    std::mt19937_64 random_;

    int scene_ = -1;
    int finishes_ = 0;
    Loop loop_;  // under way
    std::size_t loopErrorsAtStart_ = 0;
    std::vector<Loop> loops_;  // ended
    double lastActionSeconds_ = 0;
    // The thing the child is about to do, since when, and after how long.
    ObjectId eyeing_;
    double eyeingSince_ = 0, reactSeconds_ = 0;
    ObjectId lastPressed_;
    double lastPressedAt_ = -1e9;  // in this scene; a load starts afresh
    std::optional<Drag> drag_;
    std::optional<Ask> asked_;
    std::optional<int> exitCode_;
    std::string outcome_;
};

}  // namespace al
