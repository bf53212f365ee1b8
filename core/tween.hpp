// Tweens: timed changes of an object's position, local scale or Euler angles along an easing
// curve. The rules the scenes rely on:
//  1. A tween belongs to the object it changes; tweens of different kinds run side by side.
//  2. It starts after `delay`; its start values are read when it starts. Its time counts from
//     when the code that added it was due (Scheduler::now), as a wait does.
//  3. A one-axis target changes that axis; the other axes are held at their start values and
//     written every frame. `islocal` picks local position / local Euler angles, else world.
//     Scale tweens always work on the local scale.
//  4. It lasts `time` (1 s by default); with `speed` it lasts distance / speed instead.
//  5. `easetype` (easeOutExpo by default) shapes the way; `looptype` none, loop or pingPong.
//  6. At the end of a run it calls `oncomplete` on the behaviours of `oncompletetarget`.
//  7. When it starts while a tween of the same kind runs on the object, the running one ends;
//     if every parameter is the same, the new one is dropped instead.
//  8. A rotation target more than 180 degrees from the current angle (in [0,360)) is brought
//     360 degrees closer, once.
//  9. Pause freezes every tween of the object, a delay included; stop removes them all.
// 10. A routine may await a tween (core/await.hpp): its end resumes the routine right after
//     the completion call, counting on from where the end lies on the timeline of the code
//     that added it; a tween that ends otherwise (rule 7, stop, its object gone) tells the
//     scheduler it was cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/easing.hpp"
#include "core/handle.hpp"
#include "core/math.hpp"

namespace al {

class SceneObject;
struct Transform;

enum LoopType : std::uint8_t { none, loop, pingPong };

enum class TweenKind : std::uint8_t { Move, Scale, Rotate, ShakeScale };

// Parameters of every tween verb, filled with designated initialisers:
//   move("machine", {.y = -0.22f, .islocal = true, .time = 1.5f, .easetype = linear});
struct TweenParams {
    std::optional<float> x, y, z;  // one-axis targets (shake-scale: jitter amounts)
    std::optional<Vec3> position;  // full target of a move
    std::optional<Vec3> scale;     // full target of a scale
    bool islocal = false;          // local position / local Euler angles instead of world
    float time = 1.0f;             // seconds; ignored when speed is given
    std::optional<float> speed;    // units (degrees) per second
    float delay = 0;               // seconds before the tween starts
    Ease easetype = easeOutExpo;
    LoopType looptype = none;
    std::string oncomplete;        // method called at the end of a run
    std::string oncompletetarget;  // object whose behaviours get it; empty: the tweened one

    friend bool operator==(const TweenParams&, const TweenParams&) = default;
};

std::string_view tweenKindName(TweenKind kind);
std::string_view loopTypeName(LoopType type);

class World;

// All tweens of a world, updated once a frame. What the update reads every frame is kept
// apart from the parameters, one compact record a tween in the order they were added, so the
// common case (started, not paused, writing a local value) is a short straight run that
// allocates nothing; everything else leaves it for the general path.
class TweenSystem {
   public:
    explicit TweenSystem(World& world) : world_(world) {}

    // Registers a tween; `completeTarget` is the object that receives `oncomplete`. Returns
    // the tween's serial, unique in this system for its whole life.
    std::uint64_t add(ObjectId object, TweenKind kind, TweenParams params, ObjectId completeTarget);
    // True while tween `serial` waits out its delay, runs or is paused.
    bool alive(std::uint64_t serial) const;

    void pause(ObjectId object);
    void resume(ObjectId object);
    void stop(ObjectId object);

    // Advances every tween by `dtSeconds`; tweens added in this frame before the update
    // start from zero time. Completion calls run here, through the world's guard.
    void update(double dtSeconds);

    std::size_t size() const { return runs_.size(); }
    void clear();
    // Ends the tweens whose object is gone. The world calls it before it frees destroyed
    // objects, so that a running tween can keep a plain pointer to its object.
    void dropFreed();

   private:
    // Flags of a run; none set is the common case.
    enum Flag : std::uint8_t { kDead = 1, kPaused = 2, kWaiting = 4 };
    // How a run writes its value: straight into the transform, into it while the object has
    // no parent (world-space move and rotate), or through the general path (shake-scale).
    enum class Write : std::uint8_t { Local, LocalWhenRoot, General };

    struct Run {
        Transform* transform = nullptr;  // the object's; valid until dropFreed ends the tween
        // Seconds run while not paused, delay included. A double: summed in float, frame
        // steps of 1/60 s lose about 0.15 s over the 12 minutes of a slow spin.
        double clock = 0;
        Vec3 from, span;   // start value and target - start
        double delay = 0;  // as given (a float), kept wide so the clock compares without a step
        float duration = 1;
        std::uint32_t cycle = 0;  // looping: cycles ended so far
        Ease ease = easeOutExpo;
        std::uint8_t flags = kWaiting;
        TweenKind kind = TweenKind::Move;
        LoopType loop = none;
        Write write = Write::General;
    };
    struct Cold {
        TweenParams params;
        ObjectId object;
        ObjectId completeTarget;
        Vec3 to;  // where a run that ends lands exactly
        std::uint32_t addedFrame = 0;
        std::uint64_t serial = 0;
        // Where the tween's end lies on its adder's timeline: the scheduler's now() when it
        // was added, plus its delay and its length once it begins, plus the time it is paused.
        double timelineEnd = 0;
    };

    bool begin(std::size_t i);  // false when the tween is dropped
    // Runs a started tween for this frame; false when it ended (and may have added tweens).
    bool advance(std::size_t i);
    // Moves tween i on by `step` seconds and runs it; sets `anyDead` when it ends.
    void visit(std::size_t i, double step, bool& anyDead);
    void apply(std::size_t i, float fraction);  // the general path of every kind
    void end(std::size_t i);                    // marks a tween dead and frees its running slot
    void complete(std::size_t i);               // the oncomplete call
    void cutShort(std::size_t i);               // tells those awaiting tween i it will not end

    World& world_;
    std::vector<Run> runs_;
    std::vector<SceneObject*> targets_;  // each tween's object, for world-space writes
    std::vector<Cold> cold_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace al
