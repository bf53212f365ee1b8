// Pointer input and trigger contacts. A pointer event comes in design-screen pixels
// (1920 x 1080, origin top left), goes through the orthographic main camera (10 world
// units high, centred on 0,0) to a world point, and is hit-tested against the enabled 2D
// box colliders of active objects; the highest sorting order wins, then the later object.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/handle.hpp"
#include "core/math.hpp"
#include "platform/screen_map.hpp"

namespace al {

class World;
class SceneObject;

// The main camera: maps design-screen pixels to world units and back.
struct Camera {
    // The design screen's geometry is the platform's (platform/screen_map.hpp).
    static constexpr float kDesignWidth = kDesignW, kDesignHeight = kDesignH;
    static constexpr float kPixelsPerUnit = al::kPixelsPerUnit;
    static constexpr float kWorldHeight = kDesignHeight / kPixelsPerUnit;

    static Vec2 screenToWorld(Vec2 px) {
        return {(px.x - kDesignWidth / 2) / kPixelsPerUnit,
                (kDesignHeight / 2 - px.y) / kPixelsPerUnit};
    }
    static Vec2 worldToScreen(Vec2 w) {
        return {w.x * kPixelsPerUnit + kDesignWidth / 2, kDesignHeight / 2 - w.y * kPixelsPerUnit};
    }
};

enum class PointerOp { Down, Move, Up };

struct PointerInput {
    PointerOp op = PointerOp::Down;
    Vec2 screen;     // design-screen pixels
    int finger = 0;  // touch id; the mouse is finger 0
};

class InputRouter {
   public:
    explicit InputRouter(World& world) : world_(world) {}

    // Queues an event for the input stage of the next frame.
    void push(const PointerInput& e) { queue_.push_back(e); }
    // Forgets the events queued and not yet delivered (a pause).
    void dropQueued() { queue_.clear(); }
    // The events queued for the next input stage, in order.
    const std::vector<PointerInput>& queued() const { return queue_; }
    // Lets go of every touch that is down, now: when the game goes away their releases may
    // never come, and a press left held would, with multi-touch off, keep every other finger
    // out. Each pressed object hears onPointerUp at its finger's last point (a held part goes
    // back, as when let go), but no push button is pressed: a cancelled touch presses nothing.
    // The frame services forget theirs too. Later events of those fingers are ignored until
    // they come down again. Trace: `input {op: "cancel", ...}` for each.
    void cancelPresses();
    // Input stage: delivers the queued events in order.
    void deliver();
    // While the game is held for what a frame service shows (a full-screen ad): the queued
    // events are offered to the frame services alone, in order; those none takes are dropped,
    // as a paused game's are.
    void deliverToServices();
    // Trigger stage: enter events for pairs of enabled colliders, at least one a trigger,
    // that overlap now and did not in the previous frame. It looks only at objects that had a
    // collider at their first trigger stage: a collider comes with the object (scene data,
    // or code that makes the object and gives it one before the next frame).
    void checkTriggers();
    // The world tells of every object it makes; the next trigger stage looks at it once.
    void objectCreated(ObjectId id) { unexamined_.push_back(id); }

    // The object whose collider is hit at a world point, or nullptr.
    SceneObject* hitTest(Vec2 world);

    // With multi-touch off (the default) only the first finger down is followed.
    void setMultiTouch(bool on) { multiTouch_ = on; }
    bool multiTouch() const { return multiTouch_; }
    void setCursorVisible(bool on) { cursorVisible_ = on; }
    bool cursorVisible() const { return cursorVisible_; }

    // Forgets presses and contacts (scene load).
    void reset();

   private:
    // Offers `e` to the frame services; true (and traced) when one took it.
    bool offerToServices(const PointerInput& e);

    struct Press {
        int finger = 0;
        ObjectId object;
        Vec2 last;  // design-screen px of the finger's last event
    };
    void handle(const PointerInput& e);

    World& world_;
    std::vector<PointerInput> queue_;
    std::vector<Press> presses_;
    using ContactKey = std::pair<std::uint64_t, std::uint64_t>;
    // A usable collider of this frame with its world box, computed once per frame.
    struct Candidate {
        SceneObject* object;
        Vec2 min, max;
        bool trigger;
    };
    std::vector<ContactKey> contacts_;       // sorted: the pairs touching after the last check
    std::vector<ObjectId> unexamined_;       // made since the last trigger stage
    std::vector<ObjectId> colliderHolders_;  // objects with a collider, in scene order
    // Scratch lists of the trigger check, kept to spare allocations each frame.
    std::vector<Candidate> candidates_;
    std::vector<std::size_t> triggers_;
    std::vector<ContactKey> touching_;
    struct Entered {
        std::size_t first, second;  // candidate indices, for the order of delivery
        ObjectId a, b;
        bool operator<(const Entered& o) const {
            return first != o.first ? first < o.first : second < o.second;
        }
    };
    std::vector<Entered> entered_;
    bool multiTouch_ = false;
    bool cursorVisible_ = true;
};

}  // namespace al
