// The verbs of the game, each carried out here and nowhere else, each writing its trace
// event. A verb whose object or component is missing throws NullReference (the failure rule)
// naming the handle's place in the source.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/exit_gate.hpp"
#include "core/object_ref.hpp"
#include "core/world.hpp"

namespace al {
namespace {

TraceValue vec(Vec3 v) {
    return {v.x, v.y, v.z};
}
TraceValue rgba(Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// ---- The handle ------------------------------------------------------------------------

void ObjectRef::fail(const std::string& what) const {
    throw NullReference(what, site_);
}

// Because fail throws, the dereference is reached only when the component is there. The reference
// points into the object itself, so writing through it changes the component in place.
template <class C>
C& ObjectRef::need(std::optional<C>& component, const SceneObject& o, const char* kind) const {
    if (!component) fail("\"" + o.name + "\" has no " + kind);
    return *component;
}

// Verbs ask this before they build an event's fields, so a run without a trace does not pay for
// them.
bool ObjectRef::tracing() const {
    return world_.trace_ != nullptr;
}

void ObjectRef::note(NameUse use) const {
    // A handle already bound to an object has no name to look up, so it reports nothing.
    if (by_ == nullptr || object_ != nullptr) return;
    if (NameWatch* watch = world_.nameWatch()) watch->touched(*by_, use, name_, {});
}
// A handle that holds only a name looks it up again on each call, and the result is not kept. The
// verbs therefore fetch the object once and work on that reference.
SceneObject& ObjectRef::object() const {
    if (object_ != nullptr) return *object_;
    note(NameUse::object);
    if (SceneObject* o = world_.findObject(name_)) return *o;
    fail("no active object named \"" + std::string(name_) + "\"");
}

Vec3 ObjectRef::position() const {
    return world_.worldPosition(object());
}

Bounds ObjectRef::bounds() const {
    return world_.rendererBounds(object());
}

// ---- The object ------------------------------------------------------------------------

void ObjectRef::destroy() const {
    SceneObject& o = object();
    // Destruction is only marked and queued here. The flag keeps a second call from queuing the id
    // twice or writing a second event.
    if (o.destroyPending) return;
    o.destroyPending = true;
    world_.pendingDestroy_.push_back(o.id);
    if (tracing()) world_.emit("destroy", {{"name", o.name}});
}

void ObjectRef::parent(const ObjectRef& newParentRef) const {
    // The new parent first: when both are missing, the failure names it.
    SceneObject& newParent = newParentRef.object();
    SceneObject& child = object();
    World& w = world_;
    // Climbs from the new parent itself, so parenting an object to itself fails too. A cycle would
    // keep every walk to the root, such as chainToRoot, from ending. The check comes before the
    // first change, so a failure leaves the hierarchy as it was.
    for (const SceneObject* p = &newParent; p != nullptr; p = w.object(p->transform.parent))
        if (p == &child) fail("\"" + child.name + "\" cannot be its own ancestor");
    // Read while the old parent is still linked; after the relink the same calls would answer in
    // terms of the new parent.
    const Vec3 pos = w.worldPosition(child), euler = w.worldEuler(child), scl = w.worldScale(child);
    // A root has no old parent and skips this. Moving to the parent it already has takes the id
    // out and appends it again, so it appears once, now as the last child.
    if (SceneObject* old = w.object(child.transform.parent)) std::erase(old->children, child.id);
    child.transform.parent = newParent.id;
    newParent.children.push_back(child.id);
    w.lineageChanged();
    // Keep the world position, rotation and scale.
    w.setWorldPosition(child, pos);
    // Works like the position above: what the new parent contributes is taken off, so the world
    // value read earlier comes out again.
    w.setWorldEuler(child, euler);
    const Vec3 ps = w.worldScale(newParent);
    // A new parent with scale 0 on an axis would give infinity or NaN, so the local scale becomes
    // 0 there. Otherwise a world scale of 2 under a parent of 4 gives a local 0.5.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    child.transform.localScale = {div(scl.x, ps.x), div(scl.y, ps.y), div(scl.z, ps.z)};
    if (tracing()) w.emit("parent", {{"name", child.name}, {"parent", newParent.name}});
}

void ObjectRef::localScale(Vec3 s) const {
    SceneObject& o = object();
    o.transform.localScale = s;
    if (tracing())
        world_.emit("set", {{"name", o.name}, {"what", "localScale"}, {"value", vec(s)}});
}

void ObjectRef::position(Vec3 p) const {
    world_.setWorldPosition(object(), p);
}

void ObjectRef::turn(Vec3 degrees) const {
    SceneObject& o = object();
    // The angles add up without wrapping: 350 turned by 20 is stored as 370. The event carries the
    // step, not the resulting angle.
    o.transform.localEuler = o.transform.localEuler + degrees;
    if (tracing())
        world_.emit("set", {{"name", o.name}, {"what", "turn"}, {"value", vec(degrees)}});
}

void ObjectRef::active(bool on) const {
    note(NameUse::object);
    SceneObject* found = object_;
    // Goes through the object list itself instead of object(), which is meant for active objects,
    // because this verb must also reach an inactive one to switch it on. With several objects of
    // the same name, the first in the list that is not gone is taken.
    if (found == nullptr)
        for (const auto& o : world_.objects())
            if (o->name == name_ && !o->gone) {
                found = o.get();
                break;
            }
    if (found == nullptr) fail("no object named \"" + std::string(name_) + "\"");
    found->active = on;
    world_.lineageChanged();
    if (tracing()) world_.emit("active", {{"name", found->name}, {"on", on}});
}

void ObjectRef::keepAcrossLoads() const {
    object().keepAcrossLoads = true;
    world_.lineageChanged();
}

// ---- Components ------------------------------------------------------------------------

void ObjectRef::play() const {
    // Noted before the lookup, so the use is reported even when the object is missing. For a named
    // handle, object() then reports its own use as well.
    note(NameUse::sound);
    SceneObject& o = object();
    SoundSource& s = need(o.sound, o, "SoundSource");
    // Set before the device is asked, so the source counts as playing in a run without audio
    // output too.
    s.playing = true;
    if (AudioOut* audio = world_.platform_.audio) {
        // Music is played without an object id, while other clips are keyed by the packed id so
        // that stop() can end just this object's sound.
        if (s.music)
            audio->playMusic(s.clip);
        else
            audio->play(packId(o.id), s.clip, s.loop);
    }
    if (tracing()) world_.emit("sound", {{"name", o.name}, {"op", "play"}});
}

void ObjectRef::stop() const {
    note(NameUse::sound);
    SceneObject& o = object();
    SoundSource& s = need(o.sound, o, "SoundSource");
    s.playing = false;
    if (AudioOut* audio = world_.platform_.audio) {
        if (s.music)
            audio->stopMusic();
        else
            audio->stop(packId(o.id));
    }
    if (tracing()) world_.emit("sound", {{"name", o.name}, {"op", "stop"}});
}

void ObjectRef::tint(Color colour) const {
    SceneObject& o = object();
    need(o.sprite, o, "Sprite").tint = colour;
    if (tracing()) world_.emit("tint", {{"name", o.name}, {"rgba", rgba(colour)}});
}

void ObjectRef::sorting(int order) const {
    SceneObject& o = object();
    need(o.renderer, o, "Renderer").sortingOrder = order;
    if (tracing()) world_.emit("sorting", {{"name", o.name}, {"order", order}});
}

void ObjectRef::visible(bool on) const {
    SceneObject& o = object();
    need(o.renderer, o, "Renderer").visible = on;
    if (tracing()) world_.emit("visible", {{"name", o.name}, {"on", on}});
}

void ObjectRef::collider(bool on) const {
    SceneObject& o = object();
    need(o.collider, o, "BoxCollider2D").enabled = on;
    if (tracing()) world_.emit("collider", {{"name", o.name}, {"on", on}});
}

void ObjectRef::removeCollider() const {
    SceneObject& o = object();
    // Called only for its check: a missing collider throws before anything is queued.
    need(o.collider, o, "BoxCollider2D");
    std::vector<ObjectId>& pending = world_.pendingColliderRemove_;
    // The collider stays on the object for now and still answers colliderBounds. The search keeps
    // an id from being queued twice when the verb is repeated before the removal is carried out.
    if (std::find(pending.begin(), pending.end(), o.id) != pending.end()) return;
    pending.push_back(o.id);
    if (tracing()) world_.emit("remove", {{"name", o.name}, {"component", "BoxCollider2D"}});
}

void ObjectRef::button(bool on) const {
    SceneObject& o = object();
    need(o.button, o, "PushButton").enabled = on;
    if (tracing()) world_.emit("button", {{"name", o.name}, {"on", on}});
}

void ObjectRef::playParticles() const {
    SceneObject& o = object();
    need(o.particles, o, "ParticleEmitter");
    world_.particleSystem_.play(o);
    if (tracing()) world_.emit("particles", {{"name", o.name}, {"op", "play"}});
}

void ObjectRef::stopParticles() const {
    SceneObject& o = object();
    // Only the emitting flag is cleared; particles already out are not touched here.
    need(o.particles, o, "ParticleEmitter").emitting = false;
    if (tracing()) world_.emit("particles", {{"name", o.name}, {"op", "stop"}});
}

void ObjectRef::animate() const {
    animate({});
}

void ObjectRef::animate(std::string_view clip) const {
    SceneObject& o = object();
    SpriteAnimator& a = need(o.animator, o, "SpriteAnimator");
    // An empty clip name means the animator's default clip, which is how animate() without
    // arguments works.
    const std::string name(clip.empty() ? std::string_view(a.defaultClip) : clip);
    // Checked before the animator is changed, so an unknown name leaves the current clip running.
    if (!a.clips.contains(name)) fail("\"" + o.name + "\" has no animation clip \"" + name + "\"");
    a.currentClip = name;
    // Set on each call, so asking for the clip that is already playing starts it again from its
    // beginning.
    a.clipStartSeconds = world_.time();
    if (tracing()) world_.emit("animate", {{"name", o.name}, {"op", "play"}, {"clip", name}});
}

void ObjectRef::stopAnimating() const {
    SceneObject& o = object();
    // An empty clip name is the stopped state; the start time is left as it was.
    need(o.animator, o, "SpriteAnimator").currentClip.clear();
    if (tracing()) world_.emit("animate", {{"name", o.name}, {"op", "stop"}, {"clip", ""}});
}

void ObjectRef::text(std::string_view value) const {
    SceneObject& o = object();
    need(o.label, o, "TextLabel").text = value;
    if (tracing()) world_.emit("text", {{"name", o.name}, {"value", value}});
}

void ObjectRef::text(long long value) const {
    text(std::to_string(value));
}

void ObjectRef::showTexture(const Texture& texture) const {
    SceneObject& o = object();
    need(o.imageView, o, "ImageView").texture = texture;
    if (tracing())
        world_.emit("image", {{"name", o.name},
                              {"image", texture.image},
                              {"rgba", rgba(texture.colour)},
                              {"pixels", {texture.widthPixels, texture.heightPixels}}});
}

// ---- Tweens ----------------------------------------------------------------------------

Tween ObjectRef::tween(TweenKind kind, TweenParams p) const {
    SceneObject& o = object();
    // The receiver of the completion call is resolved now, not when the tween ends. A missing one
    // throws here, with this handle's place in the source, before an event is written or a tween
    // added.
    const ObjectId target = p.oncompletetarget.empty()
                                ? o.id
                                : ObjectRef(world_, {p.oncompletetarget, site_}).object().id;
    // The event has to be written before the parameters are moved into the tween system below.
    // Optional values appear only when given, and a default delay or loop type is left out.
    if (tracing()) {
        TraceFields f{{"name", o.name}, {"kind", tweenKindName(kind)}};
        if (p.x) f.add("x", *p.x);
        if (p.y) f.add("y", *p.y);
        if (p.z) f.add("z", *p.z);
        if (p.position) f.add("position", vec(*p.position));
        if (p.scale) f.add("scale", vec(*p.scale));
        if (p.islocal) f.add("islocal", true);
        // A given speed overrides the time, so only the one that decides the length is traced.
        if (p.speed)
            f.add("speed", *p.speed);
        else
            f.add("time", p.time);
        if (p.delay != 0) f.add("delay", p.delay);
        f.add("easetype", easeName(p.easetype));
        if (p.looptype != none) f.add("looptype", loopTypeName(p.looptype));
        if (!p.oncomplete.empty()) f.add("oncomplete", p.oncomplete);
        world_.emit("tween", std::move(f));
    }
    // add returns the tween's serial, and the returned handle pairs it with the world so that a
    // routine can await this very tween.
    return {world_, world_.tweens_.add(o.id, kind, std::move(p), target)};
}

void ObjectRef::pauseTweens() const {
    SceneObject& o = object();
    // Acts on every tween of the object, whichever handle started it. The event shares the name
    // "tween" and tells the operation in its kind.
    world_.tweens_.pause(o.id);
    if (tracing()) world_.emit("tween", {{"name", o.name}, {"kind", "pause"}});
}

void ObjectRef::resumeTweens() const {
    SceneObject& o = object();
    world_.tweens_.resume(o.id);
    if (tracing()) world_.emit("tween", {{"name", o.name}, {"kind", "resume"}});
}

void ObjectRef::stopTweens() const {
    SceneObject& o = object();
    world_.tweens_.stop(o.id);
    if (tracing()) world_.emit("tween", {{"name", o.name}, {"kind", "stop"}});
}

// ---- Behaviours ------------------------------------------------------------------------

void ObjectRef::attachOwned(SceneObject& o, std::unique_ptr<Behaviour> b,
                            std::string_view type) const {
    World& w = world_;
    Behaviour& ref = w.adopt(o, std::move(b), type);
    // The id is taken before awake runs, because awake may lead to the behaviour being gone, and
    // the reference must not be used after that.
    const BehaviourId id = ref.id();
    // Written before awake, so events that awake causes follow the attach event in the trace.
    if (tracing()) w.emit("attach", {{"name", o.name}, {"behaviour", type}});
    w.guard({type, "awake"}, [&] { ref.awake(); });
    // Looked up by id again: a behaviour that did not outlive its own awake is not queued for
    // start.
    if (w.behaviour(id) != nullptr) w.pendingStart_.push_back(id);
}

void ObjectRef::remove(Behaviour& b) const {
    SceneObject& o = object();
    assert(b.objectId() == o.id && "remove a behaviour through a handle on its own object");
    // Removal is only queued, so a behaviour can ask for its own removal while one of its methods
    // is running. The flag keeps it from being queued twice.
    if (b.removePending_) return;
    b.removePending_ = true;
    world_.pendingRemove_.push_back(b.id());
    if (tracing()) world_.emit("remove", {{"name", o.name}, {"behaviour", b.typeName()}});
}

bool ObjectRef::call(std::string_view method) const {
    // The first behaviour that has the method gets the call and the rest are not asked, unlike
    // World::broadcast. Returning at once also means the list is not walked further after a call
    // that may have changed it.
    for (const auto& b : object().behaviours)
        if (world_.callMethod(*b, method)) return true;
    return false;
}

// ---- The world ------------------------------------------------------------------------

void World::loadScene(int index) {
    // Only records the request. A second call before the load is carried out replaces the first
    // index.
    pendingLoad_ = index;
    if (trace_) emit("load_request", {{"index", index}});
}

void World::log(std::string_view text) {
    if (platform_.log != nullptr) platform_.log->line(LogLevel::Info, text);
    if (trace_) emit("log", {{"text", text}});
}

void World::logError(std::string_view text) {
    if (platform_.log != nullptr) platform_.log->line(LogLevel::Error, text);
    // Counting is separate from logging, so an error can be counted and traced through countError
    // without writing a log line.
    countError(text);
}

void World::countError(std::string_view text) {
    ++errorCount_;
    if (trace_) emit("error", {{"text", text}});
}

void World::openStorePage() {
    leaveGame(settings_.storePageUrl);
}

void World::leaveGame(std::string_view address) {
    // Only a web address leaves the game; anything else in the setting is refused.
    if (!isWebAddress(address)) {
        logError("store page address is not an http(s) address: \"" + std::string(address) + "\"");
        return;
    }
    // Without the gate setting the address opens at once; with it, the address is handed to the
    // gate, which gets its own copy, and nothing is opened here.
    if (!settings_.parentalGate) {
        openAddress(address);
        return;
    }
    if (ExitGate* gate = service<ExitGate>()) {
        gate->ask(std::string(address));
        return;
    }
    // When the gate is required but no gate service exists, the address stays closed and an error
    // is logged, rather than opening ungated.
    logError("no grown-ups' gate in this run: " + std::string(address) + " stays closed");
}

void World::openAddress(std::string_view address) {
    // Checked here as well as in leaveGame, because this method can be called without passing
    // through it.
    if (!isWebAddress(address)) {
        logError("not an http(s) address: \"" + std::string(address) + "\"");
        return;
    }
    // Written before the platform is asked, so a run without a URL opener still records the
    // request. Such a run logs no error; only an opener that reports failure does.
    if (trace_) emit("open_url", {{"url", address}});
    if (platform_.urls != nullptr && !platform_.urls->open(address))
        logError("could not open " + std::string(address));
}

// ---- Time ------------------------------------------------------------------------------

void World::startRoutine(Behaviour& owner, StepRoutine routine, std::string_view name) {
    scheduler_.start(owner.id(), std::move(routine), name);
}

void World::callLater(Behaviour& owner, const Method& method, double delaySeconds,
                      double periodSeconds) {
    // The delay counts from when the running code was due, not from when the frame got round to
    // it, so chained delays do not drift. Code due at 2.00 s that runs at 2.01 s and asks for 0.5
    // s is called at 2.50 s.
    scheduler_.callLater(owner.id(), method, scheduler_.now() + delaySeconds, periodSeconds);
}

bool World::callMethod(Behaviour& target, std::string_view method) {
    // False means the behaviour has no method of that name. True for a routine means only that it
    // was started, not that it has finished.
    const Method* m = findMethod(target.methods(), method);
    if (m == nullptr) return false;
    callMethod(target, *m);
    return true;
}

void World::callMethod(Behaviour& target, const Method& m) {
    // A routine is handed to the scheduler under the target's id; a plain method runs to its end
    // right here, inside the guard.
    if (m.routine != nullptr) {
        startRoutine(target, m.routine(target), m.name);
    } else {
        guard({target.typeName(), m.name}, [&] { m.call(target); });
    }
}

void World::broadcast(SceneObject& o, std::string_view method) {
    // A called method may attach or remove behaviours, which would upset a walk over the live
    // list. The ids are copied first and each is looked up just before its call, so one that has
    // gone is skipped and one attached meanwhile is not called.
    std::vector<BehaviourId> ids;
    for (auto& b : o.behaviours) ids.push_back(b->id());
    for (BehaviourId id : ids)
        if (Behaviour* b = behaviour(id)) callMethod(*b, method);
}

// ---- Transforms ------------------------------------------------------------------------

namespace {
Affine2 localMatrix(const Transform& t) {
    // The matrix is two-dimensional: only the z angle turns it. Depth is summed separately in
    // worldZ.
    return Affine2::fromTRS(t.localPosition, t.localEuler.z, t.localScale);
}
}  // namespace

// Fills the shared scratch list chain_ with the object first and its root last, so it is never
// empty. Each call overwrites it, as PlacementPass::placed does, so a caller must be done with the
// list before asking for another placement.
void World::chainToRoot(const SceneObject& o) const {
    chain_.clear();
    for (const SceneObject* p = &o; p != nullptr; p = object(p->transform.parent))
        chain_.push_back(p);
}

// Composed from the root down, as parent * child at each step.
Affine2 World::worldMatrix(const SceneObject& o) const {
    chainToRoot(o);
    Affine2 m = localMatrix(chain_.back()->transform);
    // The root is already in m, so the loop begins one below it and does not run for a root
    // object. For a chain of hand, arm, body the result is body * arm * hand.
    for (std::size_t i = chain_.size() - 1; i-- > 0;) m = m * localMatrix(chain_[i]->transform);
    return m;
}

float World::worldZ(const SceneObject& o) const {
    chainToRoot(o);
    float z = chain_.back()->transform.localPosition.z;
    // Depths are simply added; a parent's scale and rotation do not affect them. A child at 2
    // under a root at 1 lies at 3, whatever the root's scale.
    for (std::size_t i = chain_.size() - 1; i-- > 0;) z = z + chain_[i]->transform.localPosition.z;
    return z;
}

Vec3 World::worldPosition(const SceneObject& o) const {
    const SceneObject* p = object(o.transform.parent);
    if (p == nullptr) return o.transform.localPosition;
    // The parent's matrix is enough: an object's own rotation and scale do not move its own
    // origin.
    const Affine2 m = worldMatrix(*p);
    const Vec2 xy = m.apply({o.transform.localPosition.x, o.transform.localPosition.y});
    return {xy.x, xy.y, worldZ(*p) + o.transform.localPosition.z};
}

// Each pass takes a new number, which makes entries left by earlier passes count as unknown
// without clearing the table. Transforms and parents must stay unchanged while a pass is in use,
// since it does not compute a stored placement again.
World::PlacementPass::PlacementPass(const World& world)
    : world_(world), pass_(++world.placementPass_) {}

// Climbs only to the nearest ancestor this pass has already placed, then works down and stores
// each step, so a second child of the same parent costs one matrix product. The returned reference
// may point into the table, which a later call can resize, so use it before placing another
// object.
const World::Placement& World::PlacementPass::placed(const SceneObject& o) {
    std::vector<Placement>& table = world_.placed_;
    auto known = [&](const SceneObject& p) {
        return p.id.valid() && p.id.index < table.size() && table[p.id.index].pass == pass_;
    };
    std::vector<const SceneObject*>& chain = world_.chain_;
    chain.clear();
    const SceneObject* top = &o;
    while (top != nullptr && !known(*top)) {
        chain.push_back(top);
        top = world_.object(top->transform.parent);
    }
    // The climb stopped at the object itself, so its placement is already stored.
    if (chain.empty()) return table[o.id.index];
    // A copy, not a reference, because the resize below may move the table.
    Placement at = top != nullptr ? table[top->id.index] : Placement{};
    for (std::size_t i = chain.size(); i-- > 0;) {
        const Transform& t = chain[i]->transform;
        // True only for the first step of a climb that reached the top without meeting a stored
        // ancestor. Such a step starts from its own matrix and depth, as worldMatrix and worldZ
        // do.
        const bool root = top == nullptr && i == chain.size() - 1;
        at.matrix = root ? localMatrix(t) : at.matrix * localMatrix(t);
        at.z = root ? t.localPosition.z : at.z + t.localPosition.z;
        at.pass = pass_;
        const ObjectId id = chain[i]->id;
        // An object without a valid id has no slot to store in, but its placement is still carried
        // down to the next one in the chain.
        if (!id.valid()) continue;
        // Grows just far enough for this slot: index 7 needs 8 entries. The sum is made in size_t
        // rather than in the index's own type.
        if (id.index >= table.size()) table.resize(id.index + std::size_t{1});
        table[id.index] = at;
    }
    if (!o.id.valid()) {
        // Kept in the pass itself so that there is something to refer to; the next object without
        // an id overwrites it.
        loose_ = at;
        return loose_;
    }
    return table[o.id.index];
}

void World::setWorldPosition(SceneObject& o, Vec3 w) {
    const SceneObject* p = object(o.transform.parent);
    if (p == nullptr) {
        o.transform.localPosition = w;
        return;
    }
    // The reverse of worldPosition. Under an unrotated parent at x = 10 with scale 2, a world x of
    // 14 becomes a local x of 2. Depth only has the parent's depth taken off: 5 under a parent at
    // 2 gives 3.
    const Vec2 xy = worldMatrix(*p).applyInverse({w.x, w.y});
    o.transform.localPosition = {xy.x, xy.y, w.z - worldPosition(*p).z};
}

Vec3 World::worldEuler(const SceneObject& o) const {
    Vec3 e = o.transform.localEuler;
    // Angles are added axis by axis up to the root and not wrapped, so 350 under a parent at 20
    // reads 370. setWorldEuler relies on this sum when it subtracts the parent's part.
    for (const SceneObject* p = object(o.transform.parent); p != nullptr;
         p = object(p->transform.parent))
        e = e + p->transform.localEuler;
    return e;
}

void World::setWorldEuler(SceneObject& o, Vec3 e) {
    const SceneObject* p = object(o.transform.parent);
    o.transform.localEuler = p != nullptr ? e - worldEuler(*p) : e;
}

Vec3 World::worldScale(const SceneObject& o) const {
    Vec3 s = o.transform.localScale;
    // Multiplied axis by axis without regard to rotation. ObjectRef::parent divides by this
    // product to keep an object's world scale.
    for (const SceneObject* p = object(o.transform.parent); p != nullptr;
         p = object(p->transform.parent))
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y,
             s.z * p->transform.localScale.z};
    return s;
}

namespace {
World::Bounds boundsOf(const Affine2& m, Vec2 centre, Vec2 size) {
    // Starts inside out, so the first corner sets both ends. The result is the upright box around
    // the four transformed corners: a 2 by 1 box turned by 90 degrees comes out 1 wide and 2 high.
    // Min and max also keep the ends in order when a negative scale mirrors the corners.
    World::Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            const Vec2 p = m.apply({centre.x + sx * size.x, centre.y + sy * size.y});
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
    return b;
}
}  // namespace

World::Bounds World::rendererBounds(const SceneObject& o) const {
    // Without a renderer the box shrinks to a point at the object's world position.
    const Vec2 size = o.renderer ? o.renderer->size : Vec2{0, 0};
    return boundsOf(worldMatrix(o), {0, 0}, size);
}

World::Bounds World::colliderBounds(const SceneObject& o) const {
    // Without a collider the result is again a point. A disabled collider still gives its full
    // box, so a caller that cares must check enabled itself.
    if (!o.collider) return boundsOf(worldMatrix(o), {0, 0}, {0, 0});
    return boundsOf(worldMatrix(o), o.collider->offset, o.collider->size);
}

// Gives the same box as World::colliderBounds but takes the matrix from this pass, so objects that
// share ancestors do not have the whole chain multiplied again.
World::Bounds World::PlacementPass::colliderBounds(const SceneObject& o) {
    if (!o.collider) return boundsOf(matrix(o), {0, 0}, {0, 0});
    return boundsOf(matrix(o), o.collider->offset, o.collider->size);
}

}  // namespace al
