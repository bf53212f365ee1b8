// Behaviour: the base of every piece of game logic placed on an object (scene controllers,
// effects, the drag behaviour, the ad controller, ...). Its verbs are the choreography
// notation of the scenes, one member function each; every verb looks its object up by name
// at the moment of use and throws NullReference when the object or component is missing.
// A verb takes the name as an ObjectName, which records the line that called it, so the
// error line of a failure names the failing action's place in the source.
//
// Lifecycle, all on the game thread:
//   awake()   when the object is created or the behaviour attached, before any start();
//   start()   once: with the scene's other start handlers at load, or at the beginning of
//             the frame after an attach;
//   update()  every frame, only for behaviours that return true from wantsUpdate();
//   pointer and trigger hooks when the input router delivers them.
#pragma once

#include <string>
#include <string_view>

#include "core/failure.hpp"
#include "core/fields.hpp"
#include "core/handle.hpp"
#include "core/math.hpp"
#include "core/method_table.hpp"
#include "core/step_routine.hpp"
#include "core/tween.hpp"

namespace al {

class World;
class SceneObject;

struct PointerEvent {
    Vec2 screen;  // design-screen pixels, origin top left
    Vec2 world;   // world units through the main camera
};

class Behaviour {
public:
    virtual ~Behaviour();

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual bool wantsUpdate() const { return false; }

    // Pointer hooks for the object whose collider took the press; drag and up go to the
    // pressed object wherever the pointer is.
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    // A trigger contact began between this object's collider and `other`'s.
    virtual void onTriggerEnter(SceneObject& other) { (void)other; }

    // The no-argument methods callable by name; a class lists its own.
    virtual MethodTable methods() const { return {}; }
    // Fields settable from scene data.
    virtual void fields(FieldVisitor&) {}

    std::string_view typeName() const { return typeName_; }
    BehaviourId id() const { return id_; }
    ObjectId objectId() const { return object_; }
    World& world() const { return *world_; }
    SceneObject& object() const;

protected:
    // ---- Scenes and objects -------------------------------------------------------------
    void loadScene(int index);
    int currentSceneIndex() const;
    SceneObject& find(ObjectName name) const;              // throws NullReference
    SceneObject* findObject(std::string_view name) const;  // or nullptr
    void destroy(ObjectName name);
    void parent(ObjectName child, ObjectName newParent);
    void localScale(ObjectName name, Vec3 scale);
    void position(ObjectName name, Vec3 worldPosition);
    void turn(ObjectName name, Vec3 degrees);
    void active(ObjectName name, bool on);
    void keepAcrossLoads();
    void log(std::string_view text);
    void log(long long value);
    void openStorePage();
    float random(float lo, float hi);

    template <class E>
    E& attach(ObjectName name);
    template <class E>
    void remove(ObjectName name);

    // ---- Components ---------------------------------------------------------------------
    void play(ObjectName name);
    void stop(ObjectName name);
    void colour(ObjectName name, Color tint);
    void sorting(ObjectName name, int order);
    void visible(ObjectName name, bool on);
    void collider(ObjectName name, bool on);
    void button(ObjectName name, bool on);
    void playParticles(ObjectName name);
    void stopParticles(ObjectName name);
    void animate(ObjectName name);
    void animate(ObjectName name, std::string_view clip);
    void stopAnimating(ObjectName name);
    void text(ObjectName name, std::string_view value);
    void text(ObjectName name, long long value);

    // ---- Tweens -------------------------------------------------------------------------
    void move(ObjectName name, TweenParams p);
    void scale(ObjectName name, TweenParams p);
    void rotate(ObjectName name, TweenParams p);
    void shakeScale(ObjectName name, TweenParams p);
    void pauseTweens(ObjectName name);
    void resumeTweens(ObjectName name);
    void stopTweens(ObjectName name);

    // ---- Time ---------------------------------------------------------------------------
    // Starts routine `name` of this behaviour's method table; step 0 runs inside the call.
    // (Named apart from the start() handler so that overriding one does not hide the other.)
    void startRoutine(std::string_view routineName);
    // Starts an already created routine; `name` is used in error lines.
    void startRoutine(StepRoutine routine, std::string_view name);
    static Wait wait(double seconds) { return Wait{seconds}; }
    void CallLater(std::string_view method, double delaySeconds);
    void CallRepeating(std::string_view method, double delaySeconds, double periodSeconds);

private:
    friend class World;
    World* world_ = nullptr;
    ObjectId object_;
    BehaviourId id_;
    std::string_view typeName_;
    bool started_ = false;
    bool removePending_ = false;
};

}  // namespace al

#include "core/world.hpp"

namespace al {

template <class E>
E& Behaviour::attach(ObjectName name) {
    auto owned = std::make_unique<E>();
    E& ref = *owned;
    world_->attach(find(name), std::move(owned), E::kType);
    return ref;
}

template <class E>
void Behaviour::remove(ObjectName name) {
    SceneObject& o = find(name);
    for (auto& b : o.behaviours)
        if (!b->removePending_ && dynamic_cast<E*>(b.get()) != nullptr) {
            world_->removeBehaviour(*b);
            return;
        }
    throw NullReference("\"" + std::string(name.name) + "\" has no " + std::string(E::kType),
                        name.site);
}

}  // namespace al
