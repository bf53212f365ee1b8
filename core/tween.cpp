#include "core/tween.hpp"

#include <algorithm>
#include <cmath>

#include "core/world.hpp"

namespace al {
namespace {

// Tween clocks compare in float, whose steps near ten seconds are already about 1e-6 s, so
// they allow more than the game clock's kTimeEpsilon.
constexpr float kTweenClockEpsilon = 1e-5f;

std::size_t kindSlot(TweenKind k) { return static_cast<std::size_t>(k); }

// Rule 8: bring a target angle within 180 degrees of the current one, once.
float nearTarget(float current, float target) {
    const float diff = target - current;
    if (diff < -180) return target + 360;
    if (diff > 180) return target - 360;
    return target;
}

Vec3 normalized(Vec3 e) { return {normalizeDegrees(e.x), normalizeDegrees(e.y), normalizeDegrees(e.z)}; }

Vec3 axisTargets(const TweenParams& p, Vec3 start) {
    return {p.x.value_or(start.x), p.y.value_or(start.y), p.z.value_or(start.z)};
}

}  // namespace

std::string_view tweenKindName(TweenKind kind) {
    switch (kind) {
        case TweenKind::Move: return "move";
        case TweenKind::Scale: return "scale";
        case TweenKind::Rotate: return "rotate";
        case TweenKind::ShakeScale: return "shakeScale";
    }
    return "?";
}

std::string_view loopTypeName(LoopType type) {
    switch (type) {
        case none: return "none";
        case loop: return "loop";
        case pingPong: return "pingPong";
    }
    return "?";
}

void TweenSystem::add(ObjectId object, TweenKind kind, TweenParams params, ObjectId completeTarget) {
    Hot h;
    h.object = object;
    h.target = world_.object(object);
    h.transform = h.target != nullptr ? &h.target->transform : nullptr;
    h.kind = kind;
    h.delay = params.delay;
    h.ease = params.easetype;
    h.loop = params.looptype;
    h.local = params.islocal;
    h.addedFrame = static_cast<std::uint32_t>(world_.frameIndex());
    hot_.push_back(h);
    cold_.push_back({std::move(params), completeTarget});
}

bool TweenSystem::begin(std::size_t i) {
    Hot& h = hot_[i];
    SceneObject* o = world_.object(h.object);
    if (o == nullptr) return false;
    const TweenParams& p = cold_[i].params;

    // Rule 7: a running tween of the same kind ends, unless this one is its twin.
    std::uint32_t& running = o->runningTween[kindSlot(h.kind)];
    if (running != 0) {
        const std::size_t j = running - 1;
        if (j < hot_.size() && j != i && !hot_[j].dead && hot_[j].object == h.object) {
            if (cold_[j].params == p) return false;
            hot_[j].dead = true;
        }
    }

    // Rule 2: start values are read now, after the delay.
    const Transform& t = o->transform;
    switch (h.kind) {
        case TweenKind::Move:
            h.from = h.local ? t.localPosition : world_.worldPosition(*o);
            h.to = p.position ? *p.position : axisTargets(p, h.from);
            break;
        case TweenKind::Scale:
            h.from = t.localScale;
            h.to = p.scale ? *p.scale : axisTargets(p, h.from);
            break;
        case TweenKind::Rotate: {
            h.from = normalized(h.local ? t.localEuler : world_.worldEuler(*o));
            const Vec3 target = axisTargets(p, h.from);
            h.to = {p.x ? nearTarget(h.from.x, target.x) : h.from.x,
                    p.y ? nearTarget(h.from.y, target.y) : h.from.y,
                    p.z ? nearTarget(h.from.z, target.z) : h.from.z};
            break;
        }
        case TweenKind::ShakeScale:
            h.from = t.localScale;
            h.to = {p.x.value_or(0), p.y.value_or(0), p.z.value_or(0)};  // jitter amounts
            break;
    }
    // Rule 4: speed, when given, decides the duration.
    h.duration = p.time;
    if (p.speed && h.kind != TweenKind::ShakeScale)
        h.duration = *p.speed > 0 ? (h.to - h.from).length() / *p.speed : 0;
    h.started = true;
    running = static_cast<std::uint32_t>(i + 1);
    return true;
}

void TweenSystem::apply(const Hot& h, float fraction) {
    // Only the world-space case of a parented object reaches the object itself: the rest
    // stays in the transform store, which the tween loop walks in order.
    Transform& t = *h.transform;
    if (h.kind == TweenKind::ShakeScale) {
        const float left = 1 - fraction;
        RandomSource& rnd = world_.random();
        t.localScale = {h.from.x + rnd.range(-1, 1) * h.to.x * left,
                        h.from.y + rnd.range(-1, 1) * h.to.y * left,
                        h.from.z + rnd.range(-1, 1) * h.to.z * left};
        return;
    }
    // The end of a run lands exactly on the target, whatever the float steps did.
    const Vec3 v = fraction >= 1 && h.loop == none ? h.to : lerp(h.from, h.to, h.ease == linear ? fraction : ease(h.ease, fraction));
    switch (h.kind) {
        case TweenKind::Move:
            if (h.local || !t.parent.valid()) t.localPosition = v;
            else world_.setWorldPosition(*h.target, v);
            break;
        case TweenKind::Scale: t.localScale = v; break;
        case TweenKind::Rotate:
            if (h.local || !t.parent.valid()) t.localEuler = v;
            else world_.setWorldEuler(*h.target, v);
            break;
        case TweenKind::ShakeScale: break;
    }
}

void TweenSystem::end(std::size_t i) {
    Hot& h = hot_[i];
    h.dead = true;
    if (SceneObject* o = world_.object(h.object)) {
        std::uint32_t& running = o->runningTween[kindSlot(h.kind)];
        if (running == i + 1) running = 0;
    }
}

void TweenSystem::complete(std::size_t i) {
    const TweenParams& p = cold_[i].params;
    if (p.oncomplete.empty()) return;
    SceneObject* target = world_.object(cold_[i].completeTarget);
    if (target == nullptr) return;
    // Copy: the call may add tweens and move the parameter list.
    const std::string method = p.oncomplete;
    world_.broadcast(*target, method);
}

void TweenSystem::update(double dtSeconds) {
    const auto frame = static_cast<std::uint32_t>(world_.frameIndex());
    // Tweens added during this loop (completion calls) start in the next frame.
    const std::size_t count = hot_.size();
    bool anyDead = false;
    constexpr std::size_t kLookAhead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        // The objects live apart on the heap: ask for a later tween's transform early.
        if (i + kLookAhead < count)
            if (const Transform* ahead = hot_[i + kLookAhead].transform) __builtin_prefetch(ahead);
        Hot& h = hot_[i];
        if (h.dead) {
            anyDead = true;
            continue;
        }
        if (h.paused) continue;
        if (h.addedFrame != frame) h.clock += dtSeconds;  // added earlier in this frame: time zero
        if (!h.started) {
            if (h.clock + kTweenClockEpsilon < h.delay) continue;
            if (!begin(i)) {
                hot_[i].dead = true;
                anyDead = true;
                continue;
            }
        }
        Hot& r = hot_[i];
        const float elapsed = static_cast<float>(r.clock - r.delay);
        if (r.loop == none) {
            if (elapsed + kTweenClockEpsilon >= r.duration) {
                apply(r, 1);
                end(i);
                anyDead = true;
                complete(i);  // last: it may add tweens and reallocate the lists
                continue;
            }
            apply(r, r.duration > 0 ? elapsed / r.duration : 1);
            continue;
        }
        if (r.duration <= 0) {
            apply(r, 1);
            continue;
        }
        // Looping: each cycle (each leg of a ping-pong) takes the full duration; the
        // completion call comes once per frame in which a cycle ended.
        const float cycles = elapsed / r.duration;
        float fraction = cycles - static_cast<float>(r.cycle);
        const bool cycleEnded = fraction >= 1;
        if (cycleEnded) {
            r.cycle = static_cast<std::uint32_t>(std::floor(cycles));
            fraction = cycles - static_cast<float>(r.cycle);
        }
        if (r.loop == pingPong && (r.cycle & 1u) != 0) fraction = 1 - fraction;
        apply(r, fraction);
        if (cycleEnded) complete(i);  // last, as above
    }
    if (!anyDead) return;
    // Compact in order (later tweens win within a frame) and re-point the running slots.
    std::size_t w = 0;
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        if (hot_[i].dead) continue;
        if (w != i) {
            hot_[w] = hot_[i];
            cold_[w] = std::move(cold_[i]);
            if (hot_[w].started)
                if (SceneObject* o = world_.object(hot_[w].object)) {
                    std::uint32_t& running = o->runningTween[kindSlot(hot_[w].kind)];
                    if (running == i + 1) running = static_cast<std::uint32_t>(w + 1);
                }
        }
        ++w;
    }
    hot_.resize(w);
    cold_.resize(w);
}

void TweenSystem::pause(ObjectId object) {
    for (Hot& h : hot_)
        if (h.object == object) h.paused = true;
}

void TweenSystem::resume(ObjectId object) {
    for (Hot& h : hot_)
        if (h.object == object) h.paused = false;
}

void TweenSystem::stop(ObjectId object) {
    for (std::size_t i = 0; i < hot_.size(); ++i)
        if (hot_[i].object == object && !hot_[i].dead) end(i);
}

void TweenSystem::dropFreed() {
    for (std::size_t i = 0; i < hot_.size(); ++i)
        if (!hot_[i].dead && world_.object(hot_[i].object) == nullptr) end(i);
}

void TweenSystem::clear() {
    hot_.clear();
    cold_.clear();
}

}  // namespace al
