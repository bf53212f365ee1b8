// ObjectRef: the verbs of the game, called on the object they act on:
//   obj("hand").tint(kShown);  obj("press").move({.y = 1.0f, .time = 1});
// A handle made by name looks the object up again at each verb (the active object of that
// name at that moment), so a controller keeps no object between steps and a verb finds the
// scene as it is now. Each verb is carried out here and nowhere else (core/verbs.cpp) and
// writes its trace event; one whose object or component is missing throws NullReference (the
// failure rule), naming the place in the source where the handle was made: the line of the
// verb. A handle on an object itself (a behaviour's own, a contact's other) names no place,
// as no name was written there.
//
// A handle holds a view of its name, so it lives no longer than the name (a statement, for a
// name made on the spot), and a controller keeps none between steps.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/await.hpp"
#include "core/components.hpp"
#include "core/failure.hpp"
#include "core/math.hpp"
#include "core/scene_names.hpp"
#include "core/tween.hpp"

namespace al {

class Behaviour;
class SceneObject;
class World;

class ObjectRef {
   public:
    // The active object named `name` (objects hidden by tint or zero scale are found; one
    // destroyed this frame is found until the frame ends).
    ObjectRef(World& world, ObjectName name) : world_(world), name_(name.name), site_(name.site) {}
    // The same, made by behaviour `by` (Behaviour::obj): the names it touches are told to the
    // world's NameWatch where a test provided one (core/scene_names.hpp).
    ObjectRef(World& world, ObjectName name, const Behaviour& by)
        : world_(world), name_(name.name), by_(&by), site_(name.site) {}
    // That object itself.
    ObjectRef(World& world, SceneObject& object) : world_(world), object_(&object) {}

    // ---- Reading ------------------------------------------------------------------------
    SceneObject& object() const;  // throws NullReference
    Vec3 position() const;        // world position
    Bounds bounds() const;        // the renderer's in world units (a point without one)

    // ---- The object ---------------------------------------------------------------------
    // Goes at the end of the frame, with everything under it.
    void destroy() const;
    // Keeps the world position, rotation and scale.
    void parent(const ObjectRef& newParent) const;
    void localScale(Vec3 scale) const;
    void position(Vec3 worldPosition) const;
    void turn(Vec3 degrees) const;  // added to the local rotation
    // Found among inactive objects too (an inactive one is not found by name otherwise).
    void active(bool on) const;
    void keepAcrossLoads() const;

    // ---- Components ---------------------------------------------------------------------
    void play() const;
    void stop() const;
    void tint(Color colour) const;
    void sorting(int order) const;
    void visible(bool on) const;
    void collider(bool on) const;
    // Takes the 2D box collider off at the end of the frame; until then it still takes
    // pointer events.
    void removeCollider() const;
    void button(bool on) const;
    void playParticles() const;
    void stopParticles() const;  // live particles finish their lives
    void animate() const;        // the default clip
    void animate(std::string_view clip) const;
    void stopAnimating() const;
    void text(std::string_view value) const;
    void text(long long value) const;
    void showTexture(const Texture& texture) const;  // on the object's ImageView

    // ---- Tweens -------------------------------------------------------------------------
    // Each returns the tween, which a routine may await (core/await.hpp).
    Tween move(TweenParams p) const { return tween(TweenKind::Move, std::move(p)); }
    Tween scale(TweenParams p) const { return tween(TweenKind::Scale, std::move(p)); }
    Tween rotate(TweenParams p) const { return tween(TweenKind::Rotate, std::move(p)); }
    Tween shakeScale(TweenParams p) const { return tween(TweenKind::ShakeScale, std::move(p)); }
    Tween tween(TweenKind kind, TweenParams p) const;
    void pauseTweens() const;
    void resumeTweens() const;
    void stopTweens() const;

    // ---- Behaviours ---------------------------------------------------------------------
    // Attaches a new E: its awake() runs now, its start() at the beginning of the next frame.
    template <class E>
    E& attach() const;
    // Takes the first E off the object at the end of the frame.
    template <class E>
    void remove() const;
    // Takes `b`, one of the object's behaviours, off at the end of the frame.
    void remove(Behaviour& b) const;
    // Calls `method` of the first of the object's behaviours whose table has it (through the
    // failure rule); false when none has.
    bool call(std::string_view method) const;

   private:
    template <class C>
    C& need(std::optional<C>& component, const SceneObject& o, const char* kind) const;
    [[noreturn]] void fail(const std::string& what) const;
    void attachOwned(SceneObject& o, std::unique_ptr<Behaviour> b, std::string_view type) const;
    bool tracing() const;
    void note(NameUse use) const;

    World& world_;
    std::string_view name_;
    SceneObject* object_ = nullptr;  // set: a handle on the object itself
    const Behaviour* by_ = nullptr;  // the behaviour that named the object, if any
    SourceLocation site_;            // line 0 for a handle on the object itself
};

}  // namespace al

// The templates above are defined with Behaviour, once World and Behaviour are complete.
#include "core/behaviour.hpp"
