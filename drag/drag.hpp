// Drag: lets the child pick up the one object it is attached to, move it with a finger and
// fit it onto its place. A controller attaches it (right after ScaleBtnEffect, so the object
// pulses) to the one object that may be moved next. While held, the object follows the
// finger, keeping the grip, in the frame of each pointer event, and the rule's hint shows
// where it belongs; the moment its pivot is strictly inside its drop target, Drag takes
// itself, the pulse and the collider off the object (at the end of the frame) and calls the
// controller's handler by name (drag/drag_rules.hpp). Let go before that, the object jumps
// back to where it was picked up and "incident" plays.
//
// The drill of scene 8 is fitted four times, each time with a fresh Drag: a hit leaves it its
// collider (fitsAgain), and an instance takes part only in holds that begin on it, so a finger
// still down from the last screw does not drag the drill about when its next Drag starts.
//
// The rules are those of the current scene and the object's name; in a scene without rules
// the object still follows the finger, plays "mouse_down" and "incident" and goes back.
//
// Scene data it relies on: the object has a 2D box collider and a renderer; "mouse_down"
// and "incident" are sound objects; each rule's hint has a sprite, its target a renderer, its
// controller object the handler. A missing one fails the event as any missing object does.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/behaviour.hpp"
#include "drag/drag_rules.hpp"
#include "game/run_state.hpp"

namespace al {

// Parameterless listeners of one of Drag's events. add() returns the key that remove() takes.
class DragEvent {
   public:
    int add(std::function<void()> listener);
    void remove(int key);
    // Calls every listener, in the order added; one that a listener removes is still called.
    void call() const;

   private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextKey_ = 1;
};

// What a controller offers Drag besides its handlers: in the count scene (8) the number of
// screws already driven (`counter` of script7), read when the instance starts.
class DragCountSource {
   public:
    virtual ~DragCountSource() = default;
    virtual std::int32_t dragCount() const = 0;
};

class Drag final : public Behaviour {
   public:
    static constexpr std::string_view kType = "Drag";

    // The game's fields, in its order. Default-constructed, an instance touches nothing: it
    // may be made to be inspected, outside any world.
    ObjectId Rect1;    // declared; nothing reads or writes it
    Vec3 screenPoint;  // never assigned: its z is the depth of the pointer's world point
    Vec3 offset;       // world offset from the pointer's world point to the object, at press
    DragEvent ActionDownEvent;  // called at the end of every press
    DragEvent ActionMoveEvent;  // called at the end of every drag event
    DragEvent ActionUpEvent;    // called at the end of every release
    std::int32_t count = 0;     // count scene: screws driven when this instance started

    // x and y of the held object's position at the last press: one slot for every instance of
    // the run (RunState), safe because only one finger drives the pointer.
    Vec2& setPosOnUP() const { return runState(world()).drag.setPosOnUP; }

    // Start: takes `count` in the count scene; turns multi-touch off.
    void start() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    // Presses so far (the autoplay's first try of a part is the one with none).
    int holds() const { return holds_; }
    // A hit has ended this instance: it goes at the end of the frame and ignores the events
    // that reach it until then.
    bool fitted() const { return fitted_; }

   private:
    // The world point of the pointer at the depth of screenPoint.
    Vec3 pointerPoint(const PointerEvent& e) const;
    void hit(const DragRule& rule);

    int holds_ = 0;
    bool held_ = false;  // pressed, and not yet let go or fitted
    bool fitted_ = false;
};

}  // namespace al
