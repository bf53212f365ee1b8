// World: the loaded scenes, their objects and behaviours, the frame loop and the services.
// The verbs that change objects are ObjectRef's (core/object_ref.hpp).
//
// Order of one frame (deterministic), see World::frame:
//   0. frame services (FrameService::beginFrame): events handed over from other threads
//   1. start() of behaviours attached during the previous frame
//   2. input events (pointer down / drag / up, button presses)
//   3. trigger contacts (enter events)
//   4. update() of behaviours that want it
//   5. tweens, with their completion calls
//   6. due delayed calls
//   7. due routine resumptions
//   8. particles age, move and emit
//   9. end of frame: removals of behaviours and colliders, destroys of objects, a pending
//      scene load (the new scene's awake and start handlers run here, at the time of this
//      frame)
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/failure.hpp"
#include "core/handle.hpp"
#include "core/input.hpp"
#include "core/particles.hpp"
#include "core/scene_object.hpp"
#include "core/scheduler.hpp"
#include "core/trace.hpp"
#include "core/tween.hpp"
#include "platform/platform.hpp"

namespace al {

class Behaviour;
class BehaviourRegistry;
class FrameService;
class NameWatch;
class ObjectRef;
class SceneLibrary;
class TraceSink;
struct SceneData;

// Settings the world needs from outside; the app fills them from the settings file.
struct WorldSettings {
    std::string storePageUrl;
    // Every way out of the game goes through the grown-ups' gate (core/exit_gate.hpp); false
    // opens the address at once.
    bool parentalGate = true;
};

class World {
   public:
    World(Platform platform, const BehaviourRegistry& registry, SceneLibrary& scenes,
          WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Running ------------------------------------------------------------------------
    // Loads the first scene. For an index other than 0, scene 0's objects that keep
    // themselves across loads (found by running its awake handlers) are created first.
    void launch(int sceneIndex);
    // Runs one frame that advances game time by `dtSeconds`.
    void frame(double dtSeconds);

    double time() const { return time_; }
    std::uint64_t frameIndex() const { return frame_; }
    int currentSceneIndex() const { return sceneIndex_; }

    // Called after a scene has loaded and its start handlers ran.
    std::function<void(int index)> onSceneLoaded;
    // Called when a scene could not be loaded (no data, or data refused), after its error
    // line; the current scene stays.
    std::function<void(int index, const std::string& error)> onLoadRefused;
    // Asked at the end of a frame before the scene load the game asked for goes; false holds
    // it, and it is asked again at the end of each frame until it goes (a page holds loads
    // until the rest of its data has arrived). Unset: every load goes at once.
    std::function<bool(int index)> mayLoad;

    // ---- Objects ------------------------------------------------------------------------
    // The active object of that name in the loaded scenes, or nullptr. Objects hidden by
    // tint or zero scale are found; an object destroyed this frame is found until its end.
    SceneObject* findObject(std::string_view name);
    SceneObject& require(std::string_view name);  // throws NullReference
    SceneObject* object(ObjectId id) const { return objectIds_.get(id); }
    Behaviour* behaviour(BehaviourId id) const { return behaviourIds_.get(id); }
    bool activeInHierarchy(const SceneObject& o) const;
    // Objects in scene order (kept objects first).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Creates an empty object in the current scene (tests, benchmarks, code-made objects).
    SceneObject& createObject(std::string name);

    // ---- Transforms ---------------------------------------------------------------------
    // Each walks the object's parent chain once, without recursion, however deep it is.
    Affine2 worldMatrix(const SceneObject& o) const;
    Vec3 worldPosition(const SceneObject& o) const;
    Vec3 worldEuler(const SceneObject& o) const;
    Vec3 worldScale(const SceneObject& o) const;
    // Axis-aligned bounds of the renderer (or collider when `ofCollider`) in world units.
    using Bounds = al::Bounds;
    Bounds rendererBounds(const SceneObject& o) const;
    Bounds colliderBounds(const SceneObject& o) const;

    // World matrices and depths for one read-only walk over many objects (the draw list, hit
    // tests, trigger boxes): each object's is made once from its parent's, so the walk is
    // linear in the objects however deep their chains. The results hold while no transform
    // changes; one pass at a time (a new one forgets the last).
    struct Placement {
        std::uint64_t pass = 0;  // the pass that made it
        Affine2 matrix;          // worldMatrix
        float z = 0;             // worldPosition().z
    };
    class PlacementPass {
       public:
        explicit PlacementPass(const World& world);
        const Affine2& matrix(const SceneObject& o) { return placed(o).matrix; }
        float z(const SceneObject& o) { return placed(o).z; }
        Bounds colliderBounds(const SceneObject& o);

       private:
        const Placement& placed(const SceneObject& o);
        const World& world_;
        std::uint64_t pass_;
        Placement loose_;  // of an object that is already destroyed
    };

    // ---- What the game asks of the world ---------------------------------------------
    // The verbs on objects are ObjectRef's (core/object_ref.hpp); these act on the world.
    void loadScene(int index);
    void log(std::string_view text);
    void logError(std::string_view text);
    // An error line the platform log already has (the back end wrote it there): counted and
    // traced as logError's are.
    void countError(std::string_view text);
    // Error lines written so far (logError, countError), for run summaries.
    std::size_t errorCount() const { return errorCount_; }
    // The store page, by way of leaveGame.
    void openStorePage();
    // The one way out of the game: a web address (anything else is refused with an error
    // line), opened through the grown-ups' gate when the setting asks for it (with no gate
    // offered, nothing opens and an error line says why), else at once.
    void leaveGame(std::string_view address);

    // Starts a routine owned by `owner`; step 0 runs before this returns.
    void startRoutine(Behaviour& owner, StepRoutine routine, std::string_view name);
    // Schedules `method` of `owner` `delaySeconds` after Scheduler::now() (for a call from a
    // routine step or a delayed call, the time that was due), then every `periodSeconds` when
    // that is positive.
    void callLater(Behaviour& owner, const Method& method, double delaySeconds,
                   double periodSeconds = 0);

    // ---- The failure rule ---------------------------------------------------------------
    // Runs game code entered from the engine. A NullReference (or any other exception)
    // writes one error line naming the entry point; returns false when the code failed.
    template <class F>
    bool guard(const EntryPoint& where, F&& code) {
        try {
            code();
            return true;
        } catch (...) {
            reportFailure(where, std::current_exception());
            return false;
        }
    }

    // ---- Values that live as long as the world ---------------------------------------
    // The world's one value of type T, value-initialised on first use (a const look too: the
    // value it makes is the one any first use would see) and destroyed with the world, after
    // its objects. What a game keeps for a whole run (instead of in class-wide statics) lives
    // here, so every world starts fresh and two worlds can run side by side.
    template <class T>
    T& state() {
        return stateSlot<T>();
    }
    template <class T>
    const T& state() const {
        return stateSlot<T>();
    }

    // ---- Single instances kept across loads ---------------------------------------------
    // Called from awake(): the first behaviour of its type takes the place and its object is
    // kept across loads; a later copy removes its object at once and gets false.
    bool claimSingleInstance(Behaviour& self, std::type_index type);
    template <class T>
    T* singleInstance() const {
        auto it = singles_.find(std::type_index(typeid(T)));
        return it == singles_.end() ? nullptr : static_cast<T*>(behaviour(it->second));
    }

    // ---- Services from outside the scenes -----------------------------------------------
    // Frame services take part in every frame (core/frame_service.hpp); the caller keeps
    // ownership and removes the service before it dies, unless the world dies first.
    void addFrameService(FrameService& service);
    void removeFrameService(FrameService& service);
    const std::vector<FrameService*>& frameServices() const { return frameServices_; }
    // One object per type that behaviours look up (the ad networks), owned by the caller;
    // nullptr withdraws it. service<T>() is nullptr when none was provided.
    template <class T>
    void provide(T* service) {
        if (service == nullptr)
            services_.erase(std::type_index(typeid(T)));
        else
            services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The watch a test gives to learn every name the behaviours touch (core/scene_names.hpp);
    // the game gives none, and then each verb pays one pointer test for it.
    void watchNames(NameWatch* watch) { nameWatch_ = watch; }
    NameWatch* nameWatch() const { return nameWatch_; }

    // ---- Trace --------------------------------------------------------------------------
    void setTrace(TraceSink* sink) { trace_ = sink; }
    bool tracing() const { return trace_ != nullptr; }
    // Writes one event; `fields` are added after the stamp (core/trace.hpp). A JSON object
    // of the JSON library may be given too where core/trace_json.hpp is included.
    void emit(std::string_view ev, TraceFields fields = {});

    // ---- Parts ------------------------------------------------------------------------
    InputRouter& input() { return input_; }
    TweenSystem& tweens() { return tweens_; }
    Scheduler& scheduler() { return scheduler_; }
    RandomSource& random() { return *platform_.random; }
    const Platform& platform() const { return platform_; }
    const BehaviourRegistry& registry() const { return registry_; }
    const WorldSettings& settings() const { return settings_; }

   private:
    friend class Behaviour;  // openAddress, for the grown-ups' gate
    friend class ObjectRef;  // the verbs
    // The engine's parts that call into game code and move objects for it.
    friend class InputRouter;
    friend class Scheduler;
    friend class TweenSystem;
    void setWorldPosition(SceneObject& o, Vec3 p);
    void setWorldEuler(SceneObject& o, Vec3 e);
    // Calls a method of `target`'s table by name, through the guard: routines are started,
    // plain methods called. Returns false when the table has no such method.
    bool callMethod(Behaviour& target, std::string_view method);
    void callMethod(Behaviour& target, const Method& method);
    // Calls `method` on every behaviour of `o` that has it (tween completions).
    void broadcast(SceneObject& o, std::string_view method);
    // The error line of a failure caught at an entry into game code (guard, a routine step).
    void reportFailure(const EntryPoint& where, std::exception_ptr failure);
    // Opens a web address now (trace `open_url`); the gate's way out once it was answered.
    void openAddress(std::string_view address);

    template <class T>
    T& stateSlot() const {
        std::shared_ptr<void>& slot = states_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    SceneObject& newObject(std::string name);
    void registerName(SceneObject& o);
    void instantiate(const SceneData& data);
    bool performLoad(int index);
    void startBehaviour(Behaviour& b);
    void startPending();
    // Plays the play-on-awake sounds of the objects from `first` on that are still there.
    void playOnAwake(std::size_t first);
    void updateBehaviours();
    void endOfFrame();
    // Destroys `o` and everything under it, children first.
    void destroyNow(SceneObject& o);
    // Destroys every object from `first` on that does not survive a scene load.
    void dropUnkept(std::size_t first);
    // What destroyNow does but for the routines and calls of the behaviours that go, which the
    // caller drops with dropReleased once (one look over the schedule for any number of
    // objects). Iterative: a chain may be as deep as a scene is long. `detach`: take `root`
    // out of its parent's children (a parent that goes too need not be told).
    void release(SceneObject& root, bool detach);
    void dropReleased();
    void freeBehaviour(Behaviour& b);
    Behaviour& adopt(SceneObject& o, std::unique_ptr<Behaviour> b, std::string_view type);
    bool survivesLoad(const SceneObject& o) const;
    // What an object takes from its whole parent chain, worked out once for every object and
    // kept until the hierarchy changes (activity, parents, keeping, objects made or destroyed:
    // each of those calls lineageChanged), so that asking for every object costs linear time.
    struct Lineage {
        std::uint64_t version = 0;
        bool active = false;  // itself and every parent active
        bool kept = false;    // itself or a parent kept across loads
    };
    Lineage lineage(const SceneObject& o) const;
    void lineageChanged() { ++lineageVersion_; }
    // `o` and its parents up to the root, into chain_ (o first).
    void chainToRoot(const SceneObject& o) const;
    float worldZ(const SceneObject& o) const;
    void compactObjects();

    Platform platform_;
    const BehaviourRegistry& registry_;
    SceneLibrary& scenes_;
    WorldSettings settings_;
    TraceSink* trace_ = nullptr;

    double time_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t errorCount_ = 0;
    std::uint64_t nextSceneOrder_ = 0;
    int sceneIndex_ = -1;
    std::optional<int> pendingLoad_;

    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> states_;  // state<T>()
    TransformStore transforms_;  // before the objects: they point into it
    std::vector<std::unique_ptr<SceneObject>> objects_;
    SlotTable<SceneObject, ObjectTag> objectIds_;
    SlotTable<Behaviour, BehaviourTag> behaviourIds_;
    std::map<std::string, std::vector<ObjectId>, std::less<>> byName_;
    std::vector<BehaviourId> pendingStart_;
    std::vector<BehaviourId> pendingRemove_;
    std::vector<ObjectId> pendingColliderRemove_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<BehaviourId> updaters_;
    std::unordered_map<std::type_index, BehaviourId> singles_;
    std::vector<FrameService*> frameServices_;
    std::vector<FrameService*> frameServiceTurns_;  // this frame's copy, see World::frame
    std::unordered_map<std::type_index, void*> services_;
    NameWatch* nameWatch_ = nullptr;

    mutable std::vector<Lineage> lineage_;  // by object slot
    mutable std::uint64_t lineageVersion_ = 1;
    mutable std::vector<Placement> placed_;  // by object slot
    mutable std::uint64_t placementPass_ = 0;
    mutable std::vector<const SceneObject*> chain_;  // scratch of the chain walks
    // Behaviours released and not yet freed: their routines go first (they may hold references
    // into them).
    std::vector<std::unique_ptr<Behaviour>> released_;

    TweenSystem tweens_;
    Scheduler scheduler_;
    InputRouter input_;
    ParticleSystem particleSystem_;
};

}  // namespace al

#include "core/behaviour.hpp"
