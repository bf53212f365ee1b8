// Tweens: timed changes of an object's position, local scale or Euler angles along an easing
// curve. The rules the scenes rely on:
//  1. A tween belongs to the object it changes; tweens of different kinds run side by side.
//  2. It starts after `delay`; its start values are read when it starts.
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

enum LoopType { none, loop, pingPong };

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

// All tweens of a world, updated once a frame. Hot per-frame state is kept apart from the
// parameters so an update walks compact memory and allocates nothing.
class TweenSystem {
public:
    explicit TweenSystem(World& world) : world_(world) {}

    // Registers a tween; `completeTarget` is the object that receives `oncomplete`.
    void add(ObjectId object, TweenKind kind, TweenParams params, ObjectId completeTarget);

    void pause(ObjectId object);
    void resume(ObjectId object);
    void stop(ObjectId object);

    // Advances every tween by `dtSeconds`; tweens added in this frame before the update
    // start from zero time. Completion calls run here, through the world's guard.
    void update(double dtSeconds);

    std::size_t size() const { return hot_.size(); }
    void clear();
    // Ends the tweens whose object is gone. The world calls it before it frees destroyed
    // objects, so that a running tween can keep a plain pointer to its object.
    void dropFreed();

private:
    struct Hot {
        ObjectId object;
        SceneObject* target = nullptr;  // the object itself; valid until dropFreed ends it
        Transform* transform = nullptr;  // its transform (in the world's transform store)
        Vec3 from, to;
        // Seconds run while not paused, delay included. A double: summed in float, frame
        // steps of 1/60 s lose about 0.15 s over the 12 minutes of a slow spin.
        double clock = 0;
        std::uint32_t addedFrame = 0;
        float delay = 0;
        float duration = 1;
        std::uint32_t cycle = 0;  // looping: cycles ended so far
        Ease ease = easeOutExpo;
        TweenKind kind = TweenKind::Move;
        LoopType loop = none;
        bool local = false;
        bool started = false;
        bool paused = false;
        bool dead = false;
    };
    struct Cold {
        TweenParams params;
        ObjectId completeTarget;
        std::uint64_t createdFrame = 0;
    };

    bool begin(std::size_t i);  // false when the tween is dropped
    void apply(const Hot& h, float fraction);
    void end(std::size_t i);       // marks a tween dead and frees its running slot
    void complete(std::size_t i);  // the oncomplete call

    World& world_;
    std::vector<Hot> hot_;
    std::vector<Cold> cold_;
};

}  // namespace al
