/*
 * Routes queued pointer events to behaviour hooks and button handlers, and turns new collider
 * overlaps into enter events. A pointer event is offered to the frame services first; a Down left
 * to the scene is hit-tested and stored as a press, and that press, not the finger's position,
 * decides who hears the later Move and Up. The trigger check compares this frame's touching pairs
 * with those kept from the last one. Hooks may destroy objects, so presses and contacts hold ids,
 * resolved again between hook calls.
 */
#include "core/input.hpp"

#include <algorithm>

#include "core/frame_service.hpp"
#include "core/world.hpp"

namespace al {
namespace {

bool usableCollider(const World& w, const SceneObject& o) {
    return o.collider && o.collider->enabled && !o.gone && w.activeInHierarchy(o);
}

// Delivers a hook to every behaviour of `o`, each through the guard.
template <class Hook>
void toBehaviours(World& world, SceneObject& o, std::string_view hook, Hook&& call) {
    // Ids are gathered before the first call because a hook may add or remove behaviours, which
    // would upset a loop over the object's own list. Each is resolved just before its turn, so one
    // that an earlier hook took away is skipped.
    std::vector<BehaviourId> ids;
    for (auto& b : o.behaviours) ids.push_back(b->id());
    for (BehaviourId id : ids)
        if (Behaviour* b = world.behaviour(id))
            world.guard({b->typeName(), hook}, [&] { call(*b); });
}

// One `input` event per pointer event, naming what took it: an object, what a frame service
// shows, or nothing.
void traceInput(World& world, const PointerInput& e, TraceValue taker) {
    if (!world.tracing()) return;
    const char* op = e.op == PointerOp::Down ? "down" : e.op == PointerOp::Up ? "up" : "move";
    TraceFields fields{
        {"op", op}, {"x", e.screen.x}, {"y", e.screen.y}, {"object", std::move(taker)}};
    // Touches other than the first finger (the mouse) name their finger.
    if (e.finger != 0) fields.add("finger", e.finger);
    world.emit("input", std::move(fields));
}

// Tells the world's NameWatch, where a test provided one, that a press on `button` calls
// `handler` of `target`.
void notePress(World& world, const Behaviour& target, const std::string& button,
               const std::string& handler) {
    if (NameWatch* watch = world.nameWatch())
        watch->touched(target, NameUse::press, button, handler);
}

}  // namespace

SceneObject* InputRouter::hitTest(Vec2 p) {
    SceneObject* best = nullptr;
    // Means nothing until a hit is stored: the null test below lets a first hit of order -5 win
    // against this 0.
    int bestOrder = 0;
    World::PlacementPass places(world_);
    for (const auto& owned : world_.objects()) {
        SceneObject& o = *owned;
        if (!usableCollider(world_, o)) continue;
        const World::Bounds b = places.colliderBounds(o);
        // Edges count as inside.
        if (p.x < b.min.x || p.x > b.max.x || p.y < b.min.y || p.y > b.max.y) continue;
        // Without a renderer a collider ranks as order 0: above a sprite at -1, below one at 1.
        const int order = o.renderer ? o.renderer->sortingOrder : 0;
        // Highest sorting order wins; among equals the later object, which is drawn on top.
        if (best == nullptr || order >= bestOrder) {
            best = &o;
            bestOrder = order;
        }
    }
    return best;
}

void InputRouter::deliver() {
    if (queue_.empty()) return;
    std::vector<PointerInput> events;
    // The queue is emptied before any handler runs, so an event pushed by a handler waits for the
    // next delivery and cannot disturb this loop.
    events.swap(queue_);
    for (const PointerInput& e : events) handle(e);
}

void InputRouter::deliverToServices() {
    if (queue_.empty()) return;
    std::vector<PointerInput> events;
    events.swap(queue_);
    for (const PointerInput& e : events) offerToServices(e);
}

// Services are asked in list order and the first to return a non-empty name ends the search; that
// name becomes the taker in the trace.
bool InputRouter::offerToServices(const PointerInput& e) {
    // What a frame service shows over the scene (a full-screen ad) takes its touches first.
    for (FrameService* service : world_.frameServices())
        if (const std::string_view taker = service->takePointer(e); !taker.empty()) {
            traceInput(world_, e, taker);
            return true;
        }
    return false;
}

void InputRouter::handle(const PointerInput& e) {
    const Vec2 worldPoint = Camera::screenToWorld(e.screen);
    const PointerEvent ev{e.screen, worldPoint};
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.finger == e.finger; });
    auto trace = [&](TraceValue taker) { traceInput(world_, e, std::move(taker)); };
    auto nameOf = [](const SceneObject* o) {
        return o != nullptr ? TraceValue(o->name) : TraceValue();
    };
    // A Down taken here records no press, so a finger not already held stays unknown to the switch
    // below and its later Move and Up do nothing there.
    if (offerToServices(e)) return;

    switch (e.op) {
        case PointerOp::Down: {
            // With multi-touch off one finger drives everything: others are ignored meanwhile.
            if (press != presses_.end() || (!multiTouch_ && !presses_.empty())) return;
            SceneObject* hit = hitTest(worldPoint);
            trace(nameOf(hit));
            // Stored even when nothing was hit, with an empty id: the finger still counts as down
            // and, with multi-touch off, keeps others out until its Up. It is stored before the
            // hooks run, so a hook that cancels presses finds it.
            presses_.push_back({e.finger, hit != nullptr ? hit->id : ObjectId{}, e.screen});
            if (hit != nullptr)
                toBehaviours(world_, *hit, "onPointerDown",
                             [&](Behaviour& b) { b.onPointerDown(ev); });
            return;
        }
        case PointerOp::Move: {
            if (press == presses_.end()) return;
            press->last = e.screen;
            // No new hit test: a drag stays with the object pressed at Down, even once the finger
            // has left it.
            SceneObject* pressed = world_.object(press->object);
            trace(nameOf(pressed));
            if (pressed != nullptr)
                toBehaviours(world_, *pressed, "onPointerDrag",
                             [&](Behaviour& b) { b.onPointerDrag(ev); });
            return;
        }
        case PointerOp::Up: {
            if (press == presses_.end()) return;
            // Copied out because the erase invalidates the iterator. Erasing ahead of the hooks
            // means a cancel from inside one cannot release this press twice.
            const ObjectId pressedId = press->object;
            presses_.erase(press);
            SceneObject* pressed = world_.object(pressedId);
            trace(nameOf(pressed));
            if (pressed == nullptr) return;
            toBehaviours(world_, *pressed, "onPointerUp", [&](Behaviour& b) { b.onPointerUp(ev); });
            // A push button is pressed on release over itself; a disabled one ignores it.
            pressed = world_.object(pressedId);
            // Tested after onPointerUp, so the scene counts as that hook left it. Another object
            // now on top at this point also stops the press.
            if (pressed == nullptr || hitTest(worldPoint) != pressed) return;
            if (!pressed->button || !pressed->button->enabled) return;
            // A copy, so the names stay valid whatever the called method does to the button.
            const PushButton binding = *pressed->button;
            if (world_.tracing())
                world_.emit("press", {{"name", pressed->name}, {"handler", binding.handler}});
            SceneObject* target = world_.findObject(binding.target);
            if (target == nullptr) {
                world_.logError("NullReferenceException: no active object named \"" +
                                binding.target + "\" (in button \"" + pressed->name + "\")");
                return;
            }
            // The binding resolved earlier is used only while its behaviour lives and sits on the
            // object the name finds now; otherwise the handler is looked up by name.
            // resolvedMethod must be set whenever resolvedBehaviour is.
            if (Behaviour* b = world_.behaviour(binding.resolvedBehaviour);
                b != nullptr && b->objectId() == target->id) {
                notePress(world_, *b, pressed->name, binding.handler);
                world_.callMethod(*b, *binding.resolvedMethod);
                return;
            }
            // The first behaviour whose table has the handler wins. Returning straight after the
            // call matters, as the method may change this list.
            for (auto& b : target->behaviours)
                if (const Method* m = findMethod(b->methods(), binding.handler)) {
                    notePress(world_, *b, pressed->name, binding.handler);
                    world_.callMethod(*b, *m);
                    return;
                }
            return;
        }
    }
}

void InputRouter::cancelPresses() {
    for (FrameService* service : world_.frameServices()) service->cancelPointers();
    std::vector<Press> presses;
    // Presses are taken out before any hook runs, so a nested cancel finds none and nothing is
    // released twice.
    presses.swap(presses_);
    for (const Press& p : presses) {
        SceneObject* pressed = world_.object(p.object);
        if (world_.tracing()) {
            TraceFields fields{
                {"op", "cancel"},
                {"x", p.last.x},
                {"y", p.last.y},
                {"object", pressed != nullptr ? TraceValue(pressed->name) : TraceValue()}};
            if (p.finger != 0) fields.add("finger", p.finger);
            world_.emit("input", std::move(fields));
        }
        if (pressed == nullptr) continue;
        const PointerEvent ev{p.last, Camera::screenToWorld(p.last)};
        toBehaviours(world_, *pressed, "onPointerUp", [&](Behaviour& b) { b.onPointerUp(ev); });
    }
}

void InputRouter::checkTriggers() {
    // 1. Every usable collider with its world box; pairs need at least one trigger.
    candidates_.clear();
    triggers_.clear();
    // Objects are made in scene order, so the new holders go at the end.
    for (const ObjectId id : unexamined_)
        if (const SceneObject* o = world_.object(id); o != nullptr && o->collider)
            colliderHolders_.push_back(id);
    unexamined_.clear();
    bool stale = false;
    World::PlacementPass places(world_);
    for (const ObjectId id : colliderHolders_) {
        SceneObject* o = world_.object(id);
        if (o == nullptr) {
            stale = true;
            continue;
        }
        if (!usableCollider(world_, *o)) continue;
        const World::Bounds box = places.colliderBounds(*o);
        // Taken before the push, this is the index the candidate is about to get: with three
        // already listed, 3.
        if (o->collider->isTrigger) triggers_.push_back(candidates_.size());
        candidates_.push_back({o, box.min, box.max, o->collider->isTrigger});
    }
    // Dead ids go only after the loop, which must not lose elements while it runs; the erase keeps
    // the rest in scene order.
    if (stale)
        std::erase_if(colliderHolders_, [&](ObjectId id) { return world_.object(id) == nullptr; });
    if (triggers_.empty()) {
        // Forgetting the pairs lets them enter again once a trigger is back.
        contacts_.clear();
        return;
    }
    // 2. The touching pairs, (i, j) with i < j in scene order; a pair of two triggers is
    //    found once, from its first trigger.
    touching_.clear();
    entered_.clear();
    for (const std::size_t t : triggers_) {
        const Candidate& a = candidates_[t];
        for (std::size_t k = 0; k < candidates_.size(); ++k) {
            const Candidate& b = candidates_[k];
            // With triggers at 1 and 4, t = 1 tests k = 4, while t = 4 skips k = 1 but still tests
            // a plain collider at 0.
            if (k == t || (b.trigger && k < t)) continue;
            if (!(a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
                  b.min.y <= a.max.y))
                continue;
            const std::uint64_t ka = packId(a.object->id), kb = packId(b.object->id);
            // Built from ids, since candidate indices shift between frames as colliders come and
            // go; smaller id first, so a pair has one key whichever side is scanned.
            const ContactKey key{std::min(ka, kb), std::max(ka, kb)};
            touching_.push_back(key);
            // contacts_ still holds the previous check's pairs here, sorted as the binary search
            // requires.
            if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) {
                const bool aFirst = t < k;
                entered_.push_back({std::min(t, k), std::max(t, k),
                                    aFirst ? a.object->id : b.object->id,
                                    aFirst ? b.object->id : a.object->id});
            }
        }
    }
    std::sort(touching_.begin(), touching_.end());
    // Done before delivery, so a reset called by a handler is not overwritten; the old list
    // becomes scratch space.
    contacts_.swap(touching_);
    // 3. Enter events in scene order of the pair, delivered after the scan: handlers may
    //    switch colliders or destroy objects.
    std::sort(entered_.begin(), entered_.end());
    for (const Entered& e : entered_) {
        const ObjectId ida = e.a, idb = e.b;
        SceneObject* a = world_.object(ida);
        SceneObject* b = world_.object(idb);
        // An earlier pair's handler may have destroyed either object.
        if (a == nullptr || b == nullptr) continue;
        if (world_.tracing()) world_.emit("trigger", {{"a", a->name}, {"b", b->name}});
        toBehaviours(world_, *a, "onTriggerEnter", [&](Behaviour& x) { x.onTriggerEnter(*b); });
        // The first object's hooks may have destroyed either one, so both are resolved again
        // before the second is told.
        if ((a = world_.object(ida)) == nullptr || (b = world_.object(idb)) == nullptr) continue;
        toBehaviours(world_, *b, "onTriggerEnter", [&](Behaviour& x) { x.onTriggerEnter(*a); });
    }
}

// Unlike cancelPresses, this sends no onPointerUp. Queued events and the collider lists stay.
void InputRouter::reset() {
    presses_.clear();
    contacts_.clear();
}

}  // namespace al
