/*
 * Runs a game world: turns scene data into objects and behaviours, steps them frame by frame in a
 * fixed order and takes them down again. performLoad drops what is not kept, has instantiate build
 * the new objects, then runs awake handlers, sounds and start handlers. Work queues hold ids, and
 * a lookup that gives nullptr means the target went in the meantime. Destruction has two stages:
 * release takes an object out of the tables and empties its id, and compactObjects later frees the
 * memory. lineage caches per object, so changes to the hierarchy must call lineageChanged.
 */
#include "core/world.hpp"

#include <algorithm>
#include <cmath>

#include "core/exit_gate.hpp"
#include "core/frame_service.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/source_location.hpp"
#include "core/trace_json.hpp"

namespace al {

SceneObject::SceneObject(Transform& storedTransform) : transform(storedTransform) {}

// Reuses a returned slot first, otherwise cuts the next one from the newest chunk, and resets it
// either way. Chunks are separate arrays, so adding one leaves the transforms already handed out
// at their addresses, which the references in SceneObject depend on.
Transform& TransformStore::take() {
    Transform* t = nullptr;
    if (!free_.empty()) {
        t = free_.back();
        free_.pop_back();
    } else {
        // used_ counts slots ever cut from chunks and does not fall when one is given back. When
        // it reaches the total capacity, a new chunk opens and used_ % kChunk is 0, its first
        // slot.
        if (used_ == chunks_.size() * kChunk)
            chunks_.push_back(std::make_unique<Transform[]>(kChunk));
        t = &chunks_.back()[used_ % kChunk];
        ++used_;
    }
    *t = Transform{};
    return *t;
}

// Keeps the address for the next take. A slot must be given back once per take, or two objects
// would end up sharing one transform.
void TransformStore::give(Transform& t) {
    free_.push_back(&t);
}
SceneObject::~SceneObject() = default;

World::World(Platform platform, const BehaviourRegistry& registry, SceneLibrary& scenes,
             WorldSettings settings)
    : platform_(platform),
      registry_(registry),
      scenes_(scenes),
      settings_(std::move(settings)),
      tweens_(*this),
      scheduler_(*this),
      input_(*this) {}

World::~World() {
    // Routine frames first: they may hold references into behaviours.
    scheduler_.clear();
    // Tweens hold their objects by pointer, so they have to go before the objects do.
    tweens_.clear();
    objects_.clear();
}

// ---- Running ---------------------------------------------------------------------------

void World::launch(int sceneIndex) {
    if (sceneIndex != 0) {
        // Scene 0 brings the objects that live for the whole run (the ad controller, the
        // music keeper). Create it, let its behaviours register, keep what kept itself.
        std::string error;
        if (const SceneData* first = scenes_.get(0, error)) {
            // Ids are collected before any awake handler runs, as a handler may change the object
            // and behaviour lists that a direct walk would be using.
            std::vector<BehaviourId> created;
            const std::size_t before = objects_.size();
            instantiate(*first);
            for (std::size_t i = before; i < objects_.size(); ++i)
                for (auto& b : objects_[i]->behaviours) created.push_back(b->id());
            for (BehaviourId id : created)
                if (Behaviour* b = behaviour(id))
                    guard({b->typeName(), "awake"}, [&] { b->awake(); });
            // Dropping comes after awake, since that is where behaviours ask to be kept, and
            // before start, so what does not stay is never started.
            dropUnkept(before);
            compactObjects();
            playOnAwake(before);
            // What scene 0 keeps starts now, as it would have in scene 0 itself: a scene
            // launched into may call it from its own start handlers.
            for (BehaviourId id : created)
                if (Behaviour* b = behaviour(id)) startBehaviour(*b);
        } else {
            logError(error);
        }
    }
    performLoad(sceneIndex);
}

void World::frame(double dtSeconds) {
    // The counter and the clock move before any stage, so all stages of a frame see the same time
    // and the first frame has index 1.
    ++frame_;
    time_ += dtSeconds;
    // 0. frame services: what other threads queued enters the game here. Walked over a
    //    copy (kept, so no allocation per frame), since a service may leave during its turn.
    frameServiceTurns_.assign(frameServices_.begin(), frameServices_.end());
    for (FrameService* s : frameServiceTurns_)
        guard({"FrameService", "beginFrame"}, [&] { s->beginFrame(*this); });
    startPending();                       // 1. behaviours attached last frame
    input_.deliver();                     // 2. pointer events and button presses
    input_.checkTriggers();               // 3. trigger enter events
    updateBehaviours();                   // 4. per-frame work
    tweens_.update(dtSeconds);            // 5. tweens and their completion calls
    scheduler_.runDueCalls(time_);        // 6. delayed calls
    scheduler_.resumeDueRoutines(time_);  // 7. routine steps
    guard({"ParticleSystem", "update"},   // 8. particles
          [&] { particleSystem_.update(*this, static_cast<float>(dtSeconds)); });
    endOfFrame();  // 9. removals, destroys, scene load
}

void World::startPending() {
    std::vector<BehaviourId> batch;
    // Swapping empties the queue first: a behaviour queued by one of these start handlers waits
    // for the next frame instead of growing the list being walked.
    batch.swap(pendingStart_);
    for (BehaviourId id : batch)
        if (Behaviour* b = behaviour(id)) startBehaviour(*b);
}

void World::startBehaviour(Behaviour& b) {
    if (b.started_ || b.removePending_) return;
    SceneObject& o = b.object();
    if (o.gone) return;
    // Set before the call, so a start handler that fails or leads back here is not run twice. It
    // also keeps an id from entering updaters_ a second time.
    b.started_ = true;
    const BehaviourId id = b.id();
    guard({b.typeName(), "start"}, [&] { b.start(); });
    // Looks the behaviour up again by id, as b may not have outlived its own start handler. A
    // start that failed does not prevent updates.
    if (Behaviour* still = behaviour(id); still != nullptr && still->wantsUpdate())
        updaters_.push_back(id);
}

void World::updateBehaviours() {
    bool stale = false;
    // Behaviours start (and join this list) only in stages 1 and 8, so it does not grow here.
    for (std::size_t i = 0; i < updaters_.size(); ++i) {
        Behaviour* b = behaviour(updaters_[i]);
        if (b == nullptr) {
            stale = true;
            continue;
        }
        const SceneObject& o = b->object();
        // Inactive objects are passed over but keep their place in the list, so their updates
        // resume once they are active again.
        if (b->removePending_ || o.gone || !activeInHierarchy(o)) continue;
        guard({b->typeName(), "update"}, [&] { b->update(); });
    }
    // Ids of freed behaviours are swept out in one pass after the walk, which keeps the indices
    // steady during it and the order of the rest.
    if (stale) std::erase_if(updaters_, [&](BehaviourId id) { return behaviour(id) == nullptr; });
}

// Each queue is swapped out before it is worked, so requests made meanwhile stay for the next
// frame. Behaviours are removed before objects are destroyed because freeBehaviour still needs the
// owning object.
void World::endOfFrame() {
    std::vector<BehaviourId> removals;
    removals.swap(pendingRemove_);
    for (BehaviourId id : removals)
        if (Behaviour* b = behaviour(id)) freeBehaviour(*b);
    std::vector<ObjectId> colliders;
    colliders.swap(pendingColliderRemove_);
    for (ObjectId id : colliders)
        if (SceneObject* o = object(id)) o->collider.reset();

    std::vector<ObjectId> destroys;
    destroys.swap(pendingDestroy_);
    // An id queued twice, or a child already taken along with its parent, no longer resolves and
    // is skipped.
    for (ObjectId id : destroys)
        if (SceneObject* o = object(id)) destroyNow(*o);
    if (!destroys.empty()) compactObjects();

    if (pendingLoad_ && (!mayLoad || mayLoad(*pendingLoad_))) {
        const int index = *pendingLoad_;
        // Cleared before the load runs: a load requested by the new scene's own awake or start
        // handlers then stays pending until the end of the next frame.
        pendingLoad_.reset();
        performLoad(index);
    }
}

bool World::survivesLoad(const SceneObject& o) const {
    return lineage(o).kept && !o.gone;
}

// Climbs to the nearest ancestor with a current cache entry, or past the root, then walks back
// down and fills in each object passed. For an inactive A with child B and grandchild C, asking
// for C collects C, B, A; A turns active to false, B and C inherit it, and a later question about
// B is answered from its slot.
World::Lineage World::lineage(const SceneObject& o) const {
    auto known = [&](const SceneObject& p) {
        // A single increment of lineageVersion_ makes all entries out of date. It starts at 1
        // while a fresh entry has version 0, so slots added by resize count as unknown.
        return p.id.valid() && p.id.index < lineage_.size() &&
               lineage_[p.id.index].version == lineageVersion_;
    };
    chain_.clear();
    const SceneObject* top = &o;
    while (top != nullptr && !known(*top)) {
        chain_.push_back(top);
        top = object(top->transform.parent);
    }
    Lineage at = top != nullptr ? lineage_[top->id.index] : Lineage{lineageVersion_, true, false};
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
        const SceneObject& p = **it;
        at.active = at.active && p.active;
        at.kept = at.kept || p.keepAcrossLoads;
        // A destroyed object has no slot to store its answer in; it still contributes to the
        // result.
        if (!p.id.valid()) continue;
        if (p.id.index >= lineage_.size()) lineage_.resize(p.id.index + std::size_t{1});
        lineage_[p.id.index] = at;
    }
    return at;
}

void World::dropUnkept(std::size_t first) {
    // Decided for all before any goes: each destroy changes the hierarchy.
    std::vector<char> goes;
    for (std::size_t i = first; i < objects_.size(); ++i) {
        const SceneObject& o = *objects_[i];
        if (!o.id.valid()) continue;
        if (o.id.index >= goes.size()) goes.resize(o.id.index + std::size_t{1});
        // Indexed by id slot, so the parent test below is a direct lookup.
        goes[o.id.index] = !survivesLoad(o);
    }
    auto going = [&](const SceneObject* o) {
        return o != nullptr && o->id.valid() && o->id.index < goes.size() && goes[o->id.index];
    };
    for (std::size_t i = first; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        // An object already released along with its parent has an empty id, so going is false and
        // it is skipped. Unlinking from the parent's child list is needed only when that parent
        // stays.
        if (going(&o)) release(o, !going(object(o.transform.parent)));
    }
    dropReleased();
}

bool World::performLoad(int index) {
    std::string error;
    // The data is fetched before anything is torn down, so a refused load leaves the running scene
    // as it was.
    const SceneData* data = scenes_.get(index, error);
    if (data == nullptr) {
        logError(error);
        if (onLoadRefused) onLoadRefused(index, error);
        return false;
    }
    // 1. The old scene goes, with its routines, calls, tweens and sounds, and the grown-ups'
    //    question asked over it; kept objects stay.
    if (ExitGate* gate = service<ExitGate>())
        guard({"ExitGate", "dismiss"}, [&] { gate->dismiss(); });
    dropUnkept(0);
    compactObjects();
    pendingDestroy_.clear();
    input_.reset();
    sceneIndex_ = index;
    emit("load", {{"index", index}});

    // 2. Create the new objects; 3. awake handlers (registrations) before 4. any start.
    const std::size_t before = objects_.size();
    instantiate(*data);
    std::vector<BehaviourId> created;
    for (std::size_t i = before; i < objects_.size(); ++i)
        for (auto& b : objects_[i]->behaviours) created.push_back(b->id());
    for (BehaviourId id : created)
        if (Behaviour* b = behaviour(id)) guard({b->typeName(), "awake"}, [&] { b->awake(); });
    playOnAwake(before);
    for (BehaviourId id : created)
        if (Behaviour* b = behaviour(id)) startBehaviour(*b);
    if (onSceneLoaded) onSceneLoaded(index);
    return true;
}

// Has to run after the awake handlers: a duplicate turned away by claimSingleInstance is marked
// gone by then and stays silent.
void World::playOnAwake(std::size_t first) {
    for (std::size_t i = first; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (o.gone || !o.id.valid() || !o.sound || !o.sound->playOnAwake || !activeInHierarchy(o))
            continue;
        guard({"SoundSource", "playOnAwake"}, [&] { ObjectRef(*this, o).play(); });
    }
}

// Works in passes because records may refer to later ones: all objects exist before parents are
// linked, and all behaviours before buttons look for their target's method. Awake and start are
// left to the caller.
void World::instantiate(const SceneData& data) {
    std::vector<SceneObject*> made;
    made.reserve(data.objects.size());
    for (const ObjectData& d : data.objects) {
        SceneObject& o = newObject(d.name);
        o.tag = d.tag;
        o.active = d.active;
        o.transform.localPosition = d.position;
        o.transform.localEuler = d.rotation;
        o.transform.localScale = d.scale;
        static_cast<Components&>(o) = d;  // every component kind at once
        made.push_back(&o);
    }
    // Parents by name within the scene (checked at load, names are unique there), through
    // one index of this load's objects; positions stay local.
    std::unordered_map<std::string_view, SceneObject*> byName;
    byName.reserve(made.size());
    for (SceneObject* o : made) byName.emplace(o->name, o);
    for (std::size_t i = 0; i < data.objects.size(); ++i) {
        const std::string& parentName = data.objects[i].parent;
        if (parentName.empty()) continue;
        if (auto it = byName.find(parentName); it != byName.end()) {
            SceneObject* p = it->second;
            made[i]->transform.parent = p->id;
            p->children.push_back(made[i]->id);
        }
    }
    // newObject announced a change before the parent links existed, so lineages worked out since
    // then would lack them.
    lineageChanged();
    for (std::size_t i = 0; i < data.objects.size(); ++i)
        for (const BehaviourData& bd : data.objects[i].behaviours) {
            const BehaviourType* type = registry_.find(bd.type);
            if (type == nullptr) continue;  // refused at load already
            std::unique_ptr<Behaviour> b = type->make();
            // Fields are filled in before adopt, thus before the behaviour has an id or can be
            // found through the world.
            applyFields(*b, bd.fields);
            adopt(*made[i], std::move(b), type->name);
        }
    // Each button's method, once (the loader checked that its target has it).
    for (SceneObject* o : made) {
        if (!o->button) continue;
        auto it = byName.find(o->button->target);
        if (it == byName.end()) continue;
        // The first behaviour in attachment order that has the method wins. It is remembered by
        // id, so a press can notice that the behaviour has gone.
        for (const auto& b : it->second->behaviours)
            if (const Method* m = findMethod(b->methods(), o->button->handler)) {
                o->button->resolvedBehaviour = b->id();
                o->button->resolvedMethod = m;
                break;
            }
    }
    for (SceneObject* o : made)
        if (o->particles && o->particles->settings.playOnStart) particleSystem_.play(*o);
}

// ---- Objects ---------------------------------------------------------------------------

SceneObject& World::newObject(std::string name) {
    auto owned = std::make_unique<SceneObject>(transforms_.take());
    SceneObject& o = *owned;
    o.name = std::move(name);
    // The table keeps a raw address. That holds because the object sits on the heap and growing
    // objects_ moves only the owning pointer.
    o.id = objectIds_.add(&o);
    o.sceneOrder = nextSceneOrder_++;
    objects_.push_back(std::move(owned));
    lineageChanged();
    registerName(o);
    input_.objectCreated(o.id);
    return o;
}

SceneObject& World::createObject(std::string name) {
    return newObject(std::move(name));
}

void World::registerName(SceneObject& o) {
    // Names need not be unique across loads. Ids stay in creation order, so findObject returns the
    // oldest match that is active and not gone.
    byName_[o.name].push_back(o.id);
}

SceneObject* World::findObject(std::string_view name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    for (ObjectId id : it->second) {
        SceneObject* o = object(id);
        if (o != nullptr && !o->gone && activeInHierarchy(*o)) return o;
    }
    return nullptr;
}

SceneObject& World::require(std::string_view name) {
    if (SceneObject* o = findObject(name)) return *o;
    // Inside code run through guard, this exception ends the handler and becomes one error line.
    throw NullReference("no active object named \"" + std::string(name) + "\"");
}

bool World::activeInHierarchy(const SceneObject& o) const {
    return lineage(o).active;
}

// Takes ownership and gives the behaviour its world, object, type name and id. It does not queue a
// start; that is up to the caller.
Behaviour& World::adopt(SceneObject& o, std::unique_ptr<Behaviour> b, std::string_view type) {
    Behaviour& ref = *b;
    ref.world_ = this;
    ref.object_ = o.id;
    ref.typeName_ = type;
    ref.id_ = behaviourIds_.add(&ref);
    o.behaviours.push_back(std::move(b));
    return ref;
}

// Routines and calls go first, as they may refer to the behaviour. The last line destroys b, so
// the caller must not touch it afterwards. Its id may linger in updaters_ until updateBehaviours
// sweeps it out.
void World::freeBehaviour(Behaviour& b) {
    scheduler_.dropOwner(b.id());
    std::erase_if(singles_, [&](const auto& kv) { return kv.second == b.id(); });
    behaviourIds_.remove(b.id());
    SceneObject& o = b.object();
    std::erase_if(o.behaviours, [&](const auto& p) { return p.get() == &b; });
}

void World::destroyNow(SceneObject& o) {
    release(o, true);
    dropReleased();
}

void World::release(SceneObject& root, bool detach) {
    if (!root.id.valid()) return;
    lineageChanged();
    // Depth first, children before their parent, in the order of the children lists.
    struct Step {
        SceneObject* object;
        std::size_t nextChild;
    };
    // An explicit stack replaces recursion. For a root R with children A and B, where A has a
    // child C, the order is C, A, B, R.
    std::vector<Step> stack{{&root, 0}};
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.nextChild < top.object->children.size()) {
            // The child index advances before the push, since push_back may move the stack and
            // leave `top` dangling.
            SceneObject* c = object(top.object->children[top.nextChild++]);
            if (c != nullptr) stack.push_back({c, 0});
            continue;
        }
        SceneObject& o = *top.object;
        stack.pop_back();
        for (auto& b : o.behaviours) {
            std::erase_if(singles_, [&](const auto& kv) { return kv.second == b->id(); });
            behaviourIds_.remove(b->id());
            // Moved aside rather than destroyed, because routines may still refer to it until
            // dropReleased has cleared the schedule.
            released_.push_back(std::move(b));
        }
        o.behaviours.clear();
        // The sound is addressed by the object's id, so it must be stopped before the id is
        // emptied below.
        if (o.sound && o.sound->playing && platform_.audio != nullptr)
            platform_.audio->stop(packId(o.id));
        // After the pop, an empty stack means o is the root. Objects below it need no unlinking,
        // as their parents go too.
        if (stack.empty() && detach)
            if (SceneObject* p = object(o.transform.parent)) std::erase(p->children, o.id);
        if (auto it = byName_.find(o.name); it != byName_.end()) {
            std::erase(it->second, o.id);
            if (it->second.empty()) byName_.erase(it);
        }
        objectIds_.remove(o.id);
        // The empty id is the mark compactObjects looks for. The memory stays until then, so
        // pointers held by tweens remain valid for the moment.
        o.id = {};
        o.gone = true;
    }
}

void World::dropReleased() {
    if (released_.empty()) return;
    // Relies on release having removed the ids already, and one sweep serves all behaviours set
    // aside. Only then may they be freed.
    scheduler_.dropGoneOwners();
    released_.clear();
}

void World::compactObjects() {
    tweens_.dropFreed();  // before the memory goes: tweens hold their objects by pointer
    // The transform slot is reached through the object, so it must be handed back before the
    // object is erased.
    for (const auto& o : objects_)
        if (!o->id.valid()) transforms_.give(o->transform);
    std::erase_if(objects_, [](const auto& o) { return !o->id.valid(); });
}

void World::addFrameService(FrameService& service) {
    // Adding a service twice has no effect, so it gets one turn per frame.
    if (std::find(frameServices_.begin(), frameServices_.end(), &service) == frameServices_.end())
        frameServices_.push_back(&service);
}

void World::removeFrameService(FrameService& service) {
    std::erase(frameServices_, &service);
}

// The place is free when nobody holds it or its holder no longer resolves. A holder that claims
// again simply gets true.
bool World::claimSingleInstance(Behaviour& self, std::type_index type) {
    auto it = singles_.find(type);
    if (it != singles_.end()) {
        Behaviour* first = behaviour(it->second);
        if (first != nullptr && first != &self) {
            // The copy a reloaded scene brought: gone at once, freed at the end of the frame.
            SceneObject& o = self.object();
            ObjectRef(*this, o).destroy();
            // Set at once rather than at the end of the frame, so start, update, sounds and
            // findObject pass over the copy from here on.
            o.gone = true;
            return false;
        }
    }
    singles_[type] = self.id();
    ObjectRef(*this, self.object()).keepAcrossLoads();
    return true;
}

// ---- The failure rule and the trace ----------------------------------------------------

void World::reportFailure(const EntryPoint& where, std::exception_ptr failure) {
    std::string what;
    SourceLocation site;
    try {
        // Rethrowing is how the type of the stored exception is recovered. Of the three cases,
        // NullReference alone supplies a source place.
        std::rethrow_exception(failure);
    } catch (const NullReference& e) {
        what = std::string("NullReferenceException: ") + e.what();
        site = e.site();
    } catch (const std::exception& e) {
        what = std::string("exception: ") + e.what();
    } catch (...) {
        what = "unknown exception";
    }
    // One line: what failed (in Type.handler at file:line); the place is left out when the
    // failing action was not a verb on a handle made by name.
    std::string line =
        what + " (in " + std::string(where.behaviour) + "." + std::string(where.handler);
    if (site.line() != 0)
        line +=
            " at " + std::string(sourcePath(site.file_name())) + ":" + std::to_string(site.line());
    line += ")";
    logError(line);
}

// Shortens a compiler-given path to one relative to the source root. If this file is spelled
// "../../src/core/world.cpp", the root is "../../src/" and "../../src/game/lamp.cpp" becomes
// "game/lamp.cpp". Without that prefix, leading "./" and "../" steps are stripped one at a time.
// The result is a view into `file` and lives no longer than it.
std::string_view sourcePath(std::string_view file) {
    // This file's own name shows how the build spells the source root.
    static const std::string_view root = [] {
        constexpr std::string_view self = "core/world.cpp";
        const std::string_view here = SourceLocation::current().file_name();
        return here.ends_with(self) ? here.substr(0, here.size() - self.size())
                                    : std::string_view{};
    }();
    if (!root.empty() && file.starts_with(root)) return file.substr(root.size());
    // Relative to a build folder of another depth: the tree starts after the steps up.
    while (file.starts_with("../") || file.starts_with("./"))
        file.remove_prefix(file.find('/') + 1);
    return file;
}

void World::emit(std::string_view ev, TraceFields fields) {
    if (trace_ == nullptr) return;
    nlohmann::ordered_json e;
    // Rounded to microseconds, so accumulated floating-point error stays out of the trace:
    // 0.30000000000000004 is written as 0.3.
    e["t"] = std::round(time_ * 1e6) / 1e6;
    e["f"] = frame_;
    e["scene"] = sceneIndex_;
    e["ev"] = ev;
    // The stamp comes first because ordered_json keeps insertion order. A field that reuses a
    // stamp key such as "t" replaces its value.
    for (const TraceField& f : fields) e[f.key] = toJson(f.value);
    trace_->write(e);
}

}  // namespace al
