#include "core/tween.hpp"

#include <algorithm>
#include <cmath>

#include "core/world.hpp"

namespace al {
namespace {

// Tween clocks compare in float, whose steps near ten seconds are already about 1e-6 s, so
// they allow more than the game clock's kTimeEpsilon.
constexpr float kTweenClockEpsilon = 1e-5f;

std::size_t kindSlot(TweenKind k) {
    return static_cast<std::size_t>(k);
}

// Rule 8: bring a target angle within 180 degrees of the current one, once.
float nearTarget(float current, float target) {
    const float diff = target - current;
    if (diff < -180) return target + 360;
    if (diff > 180) return target - 360;
    return target;
}

Vec3 normalized(Vec3 e) {
    return {normalizeDegrees(e.x), normalizeDegrees(e.y), normalizeDegrees(e.z)};
}

Vec3 axisTargets(const TweenParams& p, Vec3 start) {
    return {p.x.value_or(start.x), p.y.value_or(start.y), p.z.value_or(start.z)};
}

}  // namespace

std::string_view tweenKindName(TweenKind kind) {
    switch (kind) {
        case TweenKind::Move:
            return "move";
        case TweenKind::Scale:
            return "scale";
        case TweenKind::Rotate:
            return "rotate";
        case TweenKind::ShakeScale:
            return "shakeScale";
    }
    return "?";
}

std::string_view loopTypeName(LoopType type) {
    switch (type) {
        case none:
            return "none";
        case loop:
            return "loop";
        case pingPong:
            return "pingPong";
    }
    return "?";
}

std::uint64_t TweenSystem::add(ObjectId object, TweenKind kind, TweenParams params,
                               ObjectId completeTarget) {
    Run r;
    SceneObject* target = world_.object(object);
    r.transform = target != nullptr ? &target->transform : nullptr;
    r.kind = kind;
    r.delay = params.delay;
    // Added by a step or delayed call that ran late (in the first frame past its due time):
    // the tween is as far along as it would be had it started on time, so a tween keeps to
    // its adder's timeline as a wait does and its end does not drift with uneven frames.
    const double due = world_.scheduler().now();
    r.clock = std::max(0.0, world_.time() - due);
    r.ease = params.easetype;
    r.loop = params.looptype;
    if (kind == TweenKind::ShakeScale)
        r.write = Write::General;
    else if (kind == TweenKind::Scale || params.islocal)
        r.write = Write::Local;
    else
        r.write = Write::LocalWhenRoot;
    runs_.push_back(r);
    targets_.push_back(target);
    const std::uint64_t serial = nextSerial_++;
    cold_.push_back({std::move(params),
                     object,
                     completeTarget,
                     {},
                     static_cast<std::uint32_t>(world_.frameIndex()),
                     serial,
                     due + r.delay});
    return serial;
}

bool TweenSystem::alive(std::uint64_t serial) const {
    for (std::size_t i = 0; i < cold_.size(); ++i)
        if (cold_[i].serial == serial) return (runs_[i].flags & kDead) == 0;
    return false;
}

void TweenSystem::cutShort(std::size_t i) {
    Scheduler& scheduler = world_.scheduler();
    if (scheduler.awaitsTweens()) scheduler.tweenCut(cold_[i].serial);
}

bool TweenSystem::begin(std::size_t i) {
    Run& h = runs_[i];
    Cold& c = cold_[i];
    SceneObject* o = world_.object(c.object);
    if (o == nullptr) return false;
    const TweenParams& p = c.params;

    // Rule 7: a running tween of the same kind ends, unless this one is its twin.
    std::uint32_t& running = o->runningTween[kindSlot(h.kind)];
    if (running != 0) {
        const std::size_t j = running - 1;
        if (j < runs_.size() && j != i && (runs_[j].flags & kDead) == 0 &&
            cold_[j].object == c.object) {
            if (cold_[j].params == p) return false;
            runs_[j].flags |= kDead;
            cutShort(j);
        }
    }

    // Rule 2: start values are read now, after the delay.
    const Transform& t = o->transform;
    Vec3 from, to;
    switch (h.kind) {
        case TweenKind::Move:
            from = h.write == Write::Local ? t.localPosition : world_.worldPosition(*o);
            to = p.position ? *p.position : axisTargets(p, from);
            break;
        case TweenKind::Scale:
            from = t.localScale;
            to = p.scale ? *p.scale : axisTargets(p, from);
            break;
        case TweenKind::Rotate: {
            from = normalized(h.write == Write::Local ? t.localEuler : world_.worldEuler(*o));
            const Vec3 target = axisTargets(p, from);
            to = {p.x ? nearTarget(from.x, target.x) : from.x,
                  p.y ? nearTarget(from.y, target.y) : from.y,
                  p.z ? nearTarget(from.z, target.z) : from.z};
            break;
        }
        case TweenKind::ShakeScale:
            from = t.localScale;
            to = {p.x.value_or(0), p.y.value_or(0), p.z.value_or(0)};  // jitter amounts
            break;
    }
    h.from = from;
    h.span = to - from;  // what lerp(from, to, f) computes each time, once
    c.to = to;
    // Rule 4: speed, when given, decides the duration.
    h.duration = p.time;
    if (p.speed && h.kind != TweenKind::ShakeScale)
        h.duration = *p.speed > 0 ? (to - from).length() / *p.speed : 0;
    h.flags &= static_cast<std::uint8_t>(~kWaiting);
    c.timelineEnd += h.duration;
    running = static_cast<std::uint32_t>(i + 1);
    return true;
}

void TweenSystem::apply(std::size_t i, float fraction) {
    const Run& h = runs_[i];
    Transform& t = *h.transform;
    if (h.kind == TweenKind::ShakeScale) {
        const Vec3 jitter = cold_[i].to;
        const float left = 1 - fraction;
        RandomSource& rnd = world_.random();
        t.localScale = {h.from.x + rnd.range(-1, 1) * jitter.x * left,
                        h.from.y + rnd.range(-1, 1) * jitter.y * left,
                        h.from.z + rnd.range(-1, 1) * jitter.z * left};
        return;
    }
    // The end of a run lands exactly on the target, whatever the float steps did.
    Vec3 v;
    if (fraction >= 1 && h.loop == none) {
        v = cold_[i].to;
    } else {
        const float e = ease(h.ease, fraction);
        v = {h.from.x + h.span.x * e, h.from.y + h.span.y * e, h.from.z + h.span.z * e};
    }
    const bool local = h.write == Write::Local;
    switch (h.kind) {
        case TweenKind::Move:
            if (local || !t.parent.valid())
                t.localPosition = v;
            else
                world_.setWorldPosition(*targets_[i], v);
            break;
        case TweenKind::Scale:
            t.localScale = v;
            break;
        case TweenKind::Rotate:
            if (local || !t.parent.valid())
                t.localEuler = v;
            else
                world_.setWorldEuler(*targets_[i], v);
            break;
        case TweenKind::ShakeScale:
            break;
    }
}

void TweenSystem::end(std::size_t i) {
    runs_[i].flags |= kDead;
    if (SceneObject* o = world_.object(cold_[i].object)) {
        std::uint32_t& running = o->runningTween[kindSlot(runs_[i].kind)];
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

// The value fields a local write goes to, by kind (shake-scale writes through apply()).
constexpr Vec3 Transform::*kField[] = {&Transform::localPosition, &Transform::localScale,
                                       &Transform::localEuler, &Transform::localScale};

// Inlined into update(): the straight run of the common case; the rest calls out.
[[gnu::always_inline]] inline bool TweenSystem::advance(std::size_t i) {
    Run& r = runs_[i];
    const float elapsed = static_cast<float>(r.clock - r.delay);
    float fraction;
    if (r.loop == none) {
        if (elapsed + kTweenClockEpsilon >= r.duration) [[unlikely]] {
            apply(i, 1);
            end(i);
            // Last: these may add tweens and reallocate the lists.
            const std::uint64_t serial = cold_[i].serial;
            const double timelineEnd = cold_[i].timelineEnd;
            complete(i);
            Scheduler& scheduler = world_.scheduler();
            if (scheduler.awaitsTweens()) scheduler.tweenRan(serial, timelineEnd);
            return false;
        }
        if (!(r.duration > 0)) [[unlikely]] {
            apply(i, 1);
            return true;
        }
        fraction = elapsed / r.duration;
        if (fraction >= 1) [[unlikely]] {  // lands on the target, as at the end
            apply(i, fraction);
            return true;
        }
    } else {
        if (r.duration <= 0) [[unlikely]] {
            apply(i, 1);
            return true;
        }
        // Looping: each cycle (each leg of a ping-pong) takes the full duration; the
        // completion call comes once per frame in which a cycle ended.
        const float cycles = elapsed / r.duration;
        fraction = cycles - static_cast<float>(r.cycle);
        if (fraction >= 1) [[unlikely]] {
            r.cycle = static_cast<std::uint32_t>(std::floor(cycles));
            fraction = cycles - static_cast<float>(r.cycle);
            if (r.loop == pingPong && (r.cycle & 1u) != 0) fraction = 1 - fraction;
            apply(i, fraction);
            complete(i);  // last, as above
            return true;
        }
        if (r.loop == pingPong && (r.cycle & 1u) != 0) fraction = 1 - fraction;
    }
    Transform& t = *r.transform;
    if (r.write == Write::Local || (r.write == Write::LocalWhenRoot && !t.parent.valid()))
        [[likely]] {
        const float e = r.ease == linear ? fraction : ease(r.ease, fraction);
        t.*kField[static_cast<std::size_t>(r.kind)] = {
            r.from.x + r.span.x * e, r.from.y + r.span.y * e, r.from.z + r.span.z * e};
    } else {
        apply(i, fraction);
    }
    return true;
}

[[gnu::always_inline]] inline void TweenSystem::visit(std::size_t i, double step, bool& anyDead) {
    Run& r = runs_[i];
    if (r.flags != 0) [[unlikely]] {
        if ((r.flags & kDead) != 0) {
            anyDead = true;
            return;
        }
        if ((r.flags & kPaused) != 0) {
            cold_[i].timelineEnd += step;
            return;
        }
        r.clock += step;
        if (r.clock + kTweenClockEpsilon < r.delay) return;
        if (!begin(i)) {
            runs_[i].flags |= kDead;
            cutShort(i);
            anyDead = true;
            return;
        }
    } else {
        r.clock += step;
    }
    if (!advance(i)) anyDead = true;
}

void TweenSystem::update(double dtSeconds) {
    const auto frame = static_cast<std::uint32_t>(world_.frameIndex());
    // Tweens added during this loop (completion calls) start in the next frame.
    const std::size_t count = runs_.size();
    // Those added earlier in this frame start from zero time. They were added last, so they
    // are the end of the list.
    std::size_t fresh = count;
    while (fresh > 0 && cold_[fresh - 1].addedFrame == frame) --fresh;
    bool anyDead = false;
    for (std::size_t i = 0; i < fresh; ++i) visit(i, dtSeconds, anyDead);
    for (std::size_t i = fresh; i < count; ++i) visit(i, 0, anyDead);
    if (!anyDead) return;
    // Compact in order (later tweens win within a frame) and re-point the running slots.
    std::size_t w = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if ((runs_[i].flags & kDead) != 0) continue;
        if (w != i) {
            runs_[w] = runs_[i];
            targets_[w] = targets_[i];
            cold_[w] = std::move(cold_[i]);
            if ((runs_[w].flags & kWaiting) == 0)
                if (SceneObject* o = world_.object(cold_[w].object)) {
                    std::uint32_t& running = o->runningTween[kindSlot(runs_[w].kind)];
                    if (running == i + 1) running = static_cast<std::uint32_t>(w + 1);
                }
        }
        ++w;
    }
    runs_.resize(w);
    targets_.resize(w);
    cold_.resize(w);
}

void TweenSystem::pause(ObjectId object) {
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (cold_[i].object == object) runs_[i].flags |= kPaused;
}

void TweenSystem::resume(ObjectId object) {
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (cold_[i].object == object) runs_[i].flags &= static_cast<std::uint8_t>(~kPaused);
}

void TweenSystem::stop(ObjectId object) {
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (cold_[i].object == object && (runs_[i].flags & kDead) == 0) {
            end(i);
            cutShort(i);
        }
}

void TweenSystem::dropFreed() {
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if ((runs_[i].flags & kDead) == 0 && world_.object(cold_[i].object) == nullptr) {
            end(i);
            cutShort(i);
        }
}

void TweenSystem::clear() {
    runs_.clear();
    targets_.clear();
    cold_.clear();
}

}  // namespace al
