// The verbs of the game, each carried out here and nowhere else, each writing its trace
// event. A verb whose component is missing throws NullReference (the failure rule).
#include <algorithm>
#include <cmath>

#include "core/exit_gate.hpp"
#include "core/world.hpp"

namespace al {
namespace {

template <class C>
C& need(std::optional<C>& component, const SceneObject& o, const char* kind) {
    if (!component) throw NullReference("\"" + o.name + "\" has no " + kind);
    return *component;
}

TraceValue vec(Vec3 v) {
    return {v.x, v.y, v.z};
}
TraceValue rgba(Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// ---- Scenes and objects ----------------------------------------------------------------

void World::loadScene(int index) {
    pendingLoad_ = index;
    if (trace_) emit("load_request", {{"index", index}});
}

void World::setParent(SceneObject& child, SceneObject* newParent) {
    for (const SceneObject* p = newParent; p != nullptr; p = object(p->transform.parent))
        if (p == &child) throw NullReference("\"" + child.name + "\" cannot be its own ancestor");
    const Vec3 pos = worldPosition(child), euler = worldEuler(child), scl = worldScale(child);
    if (SceneObject* old = object(child.transform.parent)) std::erase(old->children, child.id);
    child.transform.parent = newParent != nullptr ? newParent->id : ObjectId{};
    if (newParent != nullptr) newParent->children.push_back(child.id);
    lineageChanged();
    // Keep the world position, rotation and scale.
    setWorldPosition(child, pos);
    setWorldEuler(child, euler);
    const Vec3 ps = newParent != nullptr ? worldScale(*newParent) : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    child.transform.localScale = {div(scl.x, ps.x), div(scl.y, ps.y), div(scl.z, ps.z)};
    if (trace_)
        emit("parent", {{"name", child.name},
                        {"parent", newParent != nullptr ? newParent->name : std::string()}});
}

void World::setLocalScale(SceneObject& o, Vec3 s) {
    o.transform.localScale = s;
    if (trace_) emit("set", {{"name", o.name}, {"what", "localScale"}, {"value", vec(s)}});
}

void World::turn(SceneObject& o, Vec3 degrees) {
    o.transform.localEuler = o.transform.localEuler + degrees;
    if (trace_) emit("set", {{"name", o.name}, {"what", "turn"}, {"value", vec(degrees)}});
}

void World::setActive(SceneObject& o, bool on) {
    o.active = on;
    lineageChanged();
    if (trace_) emit("active", {{"name", o.name}, {"on", on}});
}

void World::keepAcrossLoads(SceneObject& o) {
    o.keepAcrossLoads = true;
    lineageChanged();
}

void World::log(std::string_view text) {
    if (platform_.log != nullptr) platform_.log->line(LogLevel::Info, text);
    if (trace_) emit("log", {{"text", text}});
}

void World::logError(std::string_view text) {
    if (platform_.log != nullptr) platform_.log->line(LogLevel::Error, text);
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
    if (!settings_.parentalGate) {
        openAddress(address);
        return;
    }
    if (ExitGate* gate = service<ExitGate>()) {
        gate->ask(std::string(address));
        return;
    }
    logError("no grown-ups' gate in this run: " + std::string(address) + " stays closed");
}

void World::openAddress(std::string_view address) {
    if (!isWebAddress(address)) {
        logError("not an http(s) address: \"" + std::string(address) + "\"");
        return;
    }
    if (trace_) emit("open_url", {{"url", address}});
    if (platform_.urls != nullptr && !platform_.urls->open(address))
        logError("could not open " + std::string(address));
}

// ---- Components ------------------------------------------------------------------------

void World::play(SceneObject& o) {
    SoundSource& s = need(o.sound, o, "SoundSource");
    s.playing = true;
    if (platform_.audio != nullptr) {
        if (s.music)
            platform_.audio->playMusic(s.clip);
        else
            platform_.audio->play(packId(o.id), s.clip, s.loop);
    }
    if (trace_) emit("sound", {{"name", o.name}, {"op", "play"}});
}

void World::stop(SceneObject& o) {
    SoundSource& s = need(o.sound, o, "SoundSource");
    s.playing = false;
    if (platform_.audio != nullptr) {
        if (s.music)
            platform_.audio->stopMusic();
        else
            platform_.audio->stop(packId(o.id));
    }
    if (trace_) emit("sound", {{"name", o.name}, {"op", "stop"}});
}

void World::colour(SceneObject& o, Color tint) {
    need(o.sprite, o, "Sprite").tint = tint;
    if (trace_) emit("tint", {{"name", o.name}, {"rgba", rgba(tint)}});
}

void World::sorting(SceneObject& o, int order) {
    need(o.renderer, o, "Renderer").sortingOrder = order;
    if (trace_) emit("sorting", {{"name", o.name}, {"order", order}});
}

void World::visible(SceneObject& o, bool on) {
    need(o.renderer, o, "Renderer").visible = on;
    if (trace_) emit("visible", {{"name", o.name}, {"on", on}});
}

void World::collider(SceneObject& o, bool on) {
    need(o.collider, o, "BoxCollider2D").enabled = on;
    if (trace_) emit("collider", {{"name", o.name}, {"on", on}});
}

void World::button(SceneObject& o, bool on) {
    need(o.button, o, "PushButton").enabled = on;
    if (trace_) emit("button", {{"name", o.name}, {"on", on}});
}

void World::particles(SceneObject& o, bool play) {
    ParticleEmitter& e = need(o.particles, o, "ParticleEmitter");
    if (play)
        particleSystem_.play(o);
    else
        e.emitting = false;  // live particles finish their lives
    if (trace_) emit("particles", {{"name", o.name}, {"op", play ? "play" : "stop"}});
}

void World::animate(SceneObject& o, std::string_view clip) {
    SpriteAnimator& a = need(o.animator, o, "SpriteAnimator");
    const std::string name(clip.empty() ? std::string_view(a.defaultClip) : clip);
    if (!a.clips.contains(name))
        throw NullReference("\"" + o.name + "\" has no animation clip \"" + name + "\"");
    a.currentClip = name;
    a.clipStartSeconds = time_;
    if (trace_) emit("animate", {{"name", o.name}, {"op", "play"}, {"clip", name}});
}

void World::stopAnimating(SceneObject& o) {
    need(o.animator, o, "SpriteAnimator").currentClip.clear();
    if (trace_) emit("animate", {{"name", o.name}, {"op", "stop"}, {"clip", ""}});
}

void World::text(SceneObject& o, std::string_view value) {
    need(o.label, o, "TextLabel").text = value;
    if (trace_) emit("text", {{"name", o.name}, {"value", value}});
}

void World::showTexture(SceneObject& o, const Texture& texture) {
    need(o.imageView, o, "ImageView").texture = texture;
    if (trace_)
        emit("image", {{"name", o.name},
                       {"image", texture.image},
                       {"rgba", rgba(texture.colour)},
                       {"pixels", {texture.widthPixels, texture.heightPixels}}});
}

// ---- Tweens ----------------------------------------------------------------------------

std::uint64_t World::tween(SceneObject& o, TweenKind kind, TweenParams p) {
    const ObjectId target = p.oncompletetarget.empty() ? o.id : require(p.oncompletetarget).id;
    if (trace_) {
        TraceFields f{{"name", o.name}, {"kind", tweenKindName(kind)}};
        if (p.x) f.add("x", *p.x);
        if (p.y) f.add("y", *p.y);
        if (p.z) f.add("z", *p.z);
        if (p.position) f.add("position", vec(*p.position));
        if (p.scale) f.add("scale", vec(*p.scale));
        if (p.islocal) f.add("islocal", true);
        if (p.speed)
            f.add("speed", *p.speed);
        else
            f.add("time", p.time);
        if (p.delay != 0) f.add("delay", p.delay);
        f.add("easetype", easeName(p.easetype));
        if (p.looptype != none) f.add("looptype", loopTypeName(p.looptype));
        if (!p.oncomplete.empty()) f.add("oncomplete", p.oncomplete);
        emit("tween", std::move(f));
    }
    return tweens_.add(o.id, kind, std::move(p), target);
}

void World::pauseTweens(SceneObject& o) {
    tweens_.pause(o.id);
    if (trace_) emit("tween", {{"name", o.name}, {"kind", "pause"}});
}

void World::resumeTweens(SceneObject& o) {
    tweens_.resume(o.id);
    if (trace_) emit("tween", {{"name", o.name}, {"kind", "resume"}});
}

void World::stopTweens(SceneObject& o) {
    tweens_.stop(o.id);
    if (trace_) emit("tween", {{"name", o.name}, {"kind", "stop"}});
}

// ---- Time ------------------------------------------------------------------------------

void World::startRoutine(Behaviour& owner, StepRoutine routine, std::string_view name) {
    scheduler_.start(owner.id(), std::move(routine), name);
}

void World::callLater(Behaviour& owner, const Method& method, double delaySeconds,
                      double periodSeconds) {
    scheduler_.callLater(owner.id(), method, scheduler_.now() + delaySeconds, periodSeconds);
}

bool World::callMethod(Behaviour& target, std::string_view method) {
    const Method* m = findMethod(target.methods(), method);
    if (m == nullptr) return false;
    callMethod(target, *m);
    return true;
}

void World::callMethod(Behaviour& target, const Method& m) {
    if (m.routine != nullptr) {
        startRoutine(target, m.routine(target), m.name);
    } else {
        guard({target.typeName(), m.name}, [&] { m.call(target); });
    }
}

void World::broadcast(SceneObject& o, std::string_view method) {
    std::vector<BehaviourId> ids;
    for (auto& b : o.behaviours) ids.push_back(b->id());
    for (BehaviourId id : ids)
        if (Behaviour* b = behaviour(id)) callMethod(*b, method);
}

// ---- Transforms ------------------------------------------------------------------------

namespace {
Affine2 localMatrix(const Transform& t) {
    return Affine2::fromTRS(t.localPosition, t.localEuler.z, t.localScale);
}
}  // namespace

void World::chainToRoot(const SceneObject& o) const {
    chain_.clear();
    for (const SceneObject* p = &o; p != nullptr; p = object(p->transform.parent))
        chain_.push_back(p);
}

// Composed from the root down, as parent * child at each step.
Affine2 World::worldMatrix(const SceneObject& o) const {
    chainToRoot(o);
    Affine2 m = localMatrix(chain_.back()->transform);
    for (std::size_t i = chain_.size() - 1; i-- > 0;) m = m * localMatrix(chain_[i]->transform);
    return m;
}

float World::worldZ(const SceneObject& o) const {
    chainToRoot(o);
    float z = chain_.back()->transform.localPosition.z;
    for (std::size_t i = chain_.size() - 1; i-- > 0;) z = z + chain_[i]->transform.localPosition.z;
    return z;
}

Vec3 World::worldPosition(const SceneObject& o) const {
    const SceneObject* p = object(o.transform.parent);
    if (p == nullptr) return o.transform.localPosition;
    const Affine2 m = worldMatrix(*p);
    const Vec2 xy = m.apply({o.transform.localPosition.x, o.transform.localPosition.y});
    return {xy.x, xy.y, worldZ(*p) + o.transform.localPosition.z};
}

World::PlacementPass::PlacementPass(const World& world)
    : world_(world), pass_(++world.placementPass_) {}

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
    if (chain.empty()) return table[o.id.index];
    Placement at = top != nullptr ? table[top->id.index] : Placement{};
    for (std::size_t i = chain.size(); i-- > 0;) {
        const Transform& t = chain[i]->transform;
        const bool root = top == nullptr && i == chain.size() - 1;
        at.matrix = root ? localMatrix(t) : at.matrix * localMatrix(t);
        at.z = root ? t.localPosition.z : at.z + t.localPosition.z;
        at.pass = pass_;
        const ObjectId id = chain[i]->id;
        if (!id.valid()) continue;
        if (id.index >= table.size()) table.resize(id.index + std::size_t{1});
        table[id.index] = at;
    }
    if (!o.id.valid()) {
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
    const Vec2 xy = worldMatrix(*p).applyInverse({w.x, w.y});
    o.transform.localPosition = {xy.x, xy.y, w.z - worldPosition(*p).z};
}

Vec3 World::worldEuler(const SceneObject& o) const {
    Vec3 e = o.transform.localEuler;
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
    for (const SceneObject* p = object(o.transform.parent); p != nullptr;
         p = object(p->transform.parent))
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y,
             s.z * p->transform.localScale.z};
    return s;
}

namespace {
World::Bounds boundsOf(const Affine2& m, Vec2 centre, Vec2 size) {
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
    const Vec2 size = o.renderer ? o.renderer->size : Vec2{0, 0};
    return boundsOf(worldMatrix(o), {0, 0}, size);
}

World::Bounds World::colliderBounds(const SceneObject& o) const {
    if (!o.collider) return boundsOf(worldMatrix(o), {0, 0}, {0, 0});
    return boundsOf(worldMatrix(o), o.collider->offset, o.collider->size);
}

World::Bounds World::PlacementPass::colliderBounds(const SceneObject& o) {
    if (!o.collider) return boundsOf(matrix(o), {0, 0}, {0, 0});
    return boundsOf(matrix(o), o.collider->offset, o.collider->size);
}

}  // namespace al
