// Behaviour: the base of every piece of game logic placed on an object (scene controllers,
// effects, the drag behaviour, the ad controller, ...). The verbs of the scenes are called on
// a handle made where it is used, obj("hand").tint(kShown) (core/object_ref.hpp): it looks
// the object up by name at each verb and throws NullReference when the object or component
// is missing, and the name records the line that made it, so the error line of a failure
// names the failing action's place in the source.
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
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/await.hpp"
#include "core/failure.hpp"
#include "core/fields.hpp"
#include "core/handle.hpp"
#include "core/math.hpp"
#include "core/method_table.hpp"
#include "core/object_ref.hpp"
#include "core/scene_names.hpp"
#include "core/step_routine.hpp"
#include "core/trace.hpp"
#include "core/tween.hpp"

namespace al {

class World;
class SceneObject;

// A call by name that a behaviour will make on another object, as its fields name it. The
// scene loader (and so --validate) checks each against the scene: `target` must be an object
// of the same scene file with a behaviour whose method table has `method`; a fault names the
// JSON path of the field that names the wrong thing (a target the code names is reported at
// the method's field; with neither field, at the behaviour). Objects kept across loads from
// an earlier scene are not in that file, so a call naming one is refused: those are reached
// through their own interface, not by name.
struct NamedCall {
    std::string targetField;  // the field naming the target; "" when the code names it
    std::string target;
    std::string methodField;  // the field naming the method; "" when the code names it
    std::string method;
};
using NamedCallList = std::vector<NamedCall>;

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
    // The calls by name this behaviour will make on other objects, from its fields. Asked of
    // a fresh instance with the scene's fields applied, outside any world: read fields only.
    virtual void namedCalls(NamedCallList&) const {}
    // The names this behaviour touches in its scene (core/scene_names.hpp), which --validate
    // holds each scene file that places it to. Asked of a fresh instance, as namedCalls is.
    virtual void sceneNames(SceneNames&) const {}

    std::string_view typeName() const { return typeName_; }
    BehaviourId id() const { return id_; }
    ObjectId objectId() const { return object_; }
    // False for an instance made only to be inspected (the scene checker's), never placed.
    bool placed() const { return world_ != nullptr; }
    SceneObject& object() const;

    // The world's service of type T (World::provide), or nullptr: what a behaviour is offered
    // (the run's ad calls, the sound switch), also for the helpers its layer writes.
    template <class T>
    T* service() const;

   protected:
    // The world this behaviour is placed in, for what is kept for the run
    // (runState(world()), GameManager::Instance(world())); the verbs go through the handles.
    World& world() const { return *world_; }

    // ---- Objects ------------------------------------------------------------------------
    // A handle on the active object named `name`, for the verbs (core/object_ref.hpp):
    // obj("hand").tint(kShown). Made where it is used, looked up again at each verb; a
    // failure names the line that made it.
    ObjectRef obj(ObjectName name) const { return ObjectRef(*world_, name, *this); }
    // A handle on an object a hook was handed (a contact's other).
    ObjectRef obj(SceneObject& o) const { return ObjectRef(*world_, o); }
    // A handle on this behaviour's own object.
    ObjectRef self() const { return ObjectRef(*world_, object()); }
    // An object to read (its state changes through the verbs): find throws NullReference
    // where findObject gives nullptr.
    const SceneObject& find(ObjectName name) const { return obj(name).object(); }
    const SceneObject* findObject(std::string_view name) const;

    // ---- Scenes -------------------------------------------------------------------------
    void loadScene(int index);
    int currentSceneIndex() const;
    void log(std::string_view text);
    void log(long long value);
    void openStorePage();
    // Opens a web address now (trace `open_url`): the grown-ups' gate once it was answered.
    void openAddress(std::string_view address);
    float random(float lo, float hi);

    // ---- Input --------------------------------------------------------------------------
    void multiTouch(bool on);     // false: only the first finger down counts
    void cursorVisible(bool on);  // the desktop pointer

    // ---- Services and the run -----------------------------------------------------------
    // Offers `s` as the world's T; nullptr withdraws it.
    template <class T>
    void provide(T* s);
    // Called from awake(): the first behaviour of its type takes the place and its object is
    // kept across loads; a later copy removes its object at once and gets false.
    bool claimSingleInstance(std::type_index type);
    // Writes one trace event of this behaviour's own (core/trace.hpp).
    void trace(std::string_view ev, TraceFields fields = {});

    // ---- Time ---------------------------------------------------------------------------
    // Methods called later are named by member pointer, so a misspelt name does not compile:
    //   startRoutine<&script1::main>();  CallLater<&script1::nextAction>(1.0);
    // Fn must be a member of this behaviour's class (or of a base of it).
    //
    // Starts a new instance of routine Fn; step 0 runs inside the call.
    template <auto Fn>
    void startRoutine() {
        startMethodRoutine(checkedMethod<Fn>());
    }
    // Starts an already created routine (a routine with arguments); `name` is used in error
    // lines. (Named apart from the start() handler so that overriding one does not hide the
    // other.)
    void startRoutine(StepRoutine routine, std::string_view name);
    static Wait wait(double seconds) { return Wait{seconds}; }
    // A timer for `co_await` and firstOf (core/await.hpp): it resumes the routine with the
    // delayed calls of its frame, where a CallLater of the same length would run.
    static Seconds seconds(double value) { return Seconds{value}; }
    template <auto Fn>
    void CallLater(double delaySeconds) {
        scheduleCall(checkedMethod<Fn>(), delaySeconds, 0);
    }
    template <auto Fn>
    void CallRepeating(double delaySeconds, double periodSeconds) {
        scheduleCall(checkedMethod<Fn>(), delaySeconds, periodSeconds);
    }
    // The name of method Fn, for a tween's `oncomplete`: {.oncomplete = method<&C::done>()}.
    template <auto Fn>
    static constexpr std::string_view method() {
        return kMethod<Fn>.name;
    }

   private:
    friend class World;
    friend class ObjectRef;
    template <auto Fn>
    const Method& checkedMethod() {
        // A member of another class would be called on the wrong object.
        static_assert(std::is_base_of_v<Behaviour, MethodClass<Fn>>);
        if (dynamic_cast<MethodClass<Fn>*>(this) == nullptr) wrongClass(kMethod<Fn>.name);
        return kMethod<Fn>;
    }
    [[noreturn]] void wrongClass(std::string_view method) const;
    void startMethodRoutine(const Method& m);
    void scheduleCall(const Method& m, double delaySeconds, double periodSeconds);
    // Tells the world's NameWatch, where a test provided one, that this behaviour touches `name`.
    void noteName(NameUse use, std::string_view name) const;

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

template <class T>
T* Behaviour::service() const {
    return world_->service<T>();
}

template <class T>
void Behaviour::provide(T* s) {
    world_->provide<T>(s);
}

template <class E>
E& ObjectRef::attach() const {
    auto owned = std::make_unique<E>();
    E& ref = *owned;
    attachOwned(object(), std::move(owned), E::kType);
    return ref;
}

template <class E>
void ObjectRef::remove() const {
    SceneObject& o = object();
    for (auto& b : o.behaviours)
        if (!b->removePending_ && dynamic_cast<E*>(b.get()) != nullptr) {
            remove(*b);
            return;
        }
    fail("\"" + o.name + "\" has no " + std::string(E::kType));
}

}  // namespace al
