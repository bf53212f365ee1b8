#include "app/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>
#include <string_view>

#include "core/world.hpp"
#include "drag/drag.hpp"
#include "platform/screen_map.hpp"
#include "scenes/parental_gate.hpp"

namespace al {

bool onDesignScreen(Vec2 s) {
    return s.x >= 0 && s.x <= kDesignW && s.y >= 0 && s.y <= kDesignH;
}

bool shownToAChild(World& world, const SceneObject& o) {
    if (o.sprite && o.sprite->tint.a <= 0) return false;
    if (o.renderer && !o.renderer->visible) return false;
    const Vec3 s = world.worldScale(o);
    return s.x != 0 && s.y != 0;
}

const ParentalGate* askingGate(const World& world) {
    const ParentalGate* gate = ParentalGate::Instance(world);
    return gate != nullptr && gate->shown() ? gate : nullptr;
}

namespace {

// Keeps no state between frames: the same world and view give the same list, in the order of
// world.objects().
class ButtonFinder final : public AffordanceFinder {
   public:
    void find(World& world, const AutoplayView& view, std::vector<Affordance>& out) override {
        for (const auto& owned : world.objects()) {
            const SceneObject& o = *owned;
            if (o.gone || o.destroyPending || !o.button || !o.button->enabled) continue;
            if (!o.collider || !o.collider->enabled || !world.activeInHierarchy(o)) continue;
            if (!shownToAChild(world, o)) continue;
            // No value bars the button for good, whereas -1 still lists it, to be pressed when
            // nothing better is there.
            const std::optional<int> preference = preferenceOf(o.button->handler, view);
            if (!preference) continue;
            const World::Bounds b = world.colliderBounds(o);
            // The centre of the collider is both tested and pressed, so a button whose centre lies
            // off the screen is left out even if an edge shows.
            const Vec2 at =
                Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
            if (!onDesignScreen(at)) continue;
            out.push_back({.kind = Affordance::Kind::Press,
                           .object = o.id,
                           .name = o.name,
                           .at = at,
                           .preference = *preference});
        }
    }

   private:
    // What a careful child prefers, by what the button does; none: never pressed.
    static std::optional<int> preferenceOf(std::string_view handler, const AutoplayView& view) {
        if (handler == "rateFunction") return std::nullopt;   // leaves the game for the store
        if (handler == "soundFunction") return std::nullopt;  // the player's setting, kept
        // On the first finish view.loop is 1, so home gets 1 and replay -1; on the second it is 2
        // and they swap.
        const bool homeThisTime = view.loop % 2 == 1;
        if (handler == "homeFunction") return homeThisTime ? 1 : -1;
        if (handler == "replayFunction") return homeThisTime ? -1 : 1;
        return 0;
    }
};

// Keeps a plan per part between frames, so a part's speed and its short first try stay the same
// however often it is looked at.
class DragFinder final : public AffordanceFinder {
   public:
    DragFinder(std::uint64_t seed, double shortShare) : random_(seed), shortShare_(shortShare) {}

    void find(World& world, const AutoplayView&, std::vector<Affordance>& out) override {
        const int scene = world.currentSceneIndex();
        for (const auto& owned : world.objects()) {
            const SceneObject& o = *owned;
            if (o.gone || o.destroyPending || !o.collider || !o.collider->enabled) continue;
            if (!world.activeInHierarchy(o) || !shownToAChild(world, o)) continue;
            const Drag* drag = dragOf(o);
            if (drag == nullptr || drag->fitted()) continue;
            // Rules are matched by object name; a part without a usable target in this scene is
            // left out and draws no plan.
            const std::optional<World::Bounds> zone = targetOf(world, scene, o.name);
            if (!zone) continue;
            // The pivot goes to the zone's middle; the finger keeps the grip.
            const World::Bounds grip = world.colliderBounds(o);
            const Vec2 press{(grip.min.x + grip.max.x) / 2, (grip.min.y + grip.max.y) / 2};
            const Vec3 pivot = world.worldPosition(o);
            const Vec2 middle{(zone->min.x + zone->max.x) / 2, (zone->min.y + zone->max.y) / 2};
            // Finger and pivot move by the same amount. With the pivot at (100, 100), the press at
            // (110, 90) and the zone's middle at (500, 300), the release is (510, 290): both
            // travel (400, 200).
            Vec2 release{middle.x - (pivot.x - press.x), middle.y - (pivot.y - press.y)};
            const Plan& plan = planFor(world, drag->id());
            // The short try applies while holds() is 0; after that the same plan goes all the way.
            if (plan.dropShort && drag->holds() == 0) {
                // Stop well before the pivot would enter the zone; no short try when it would
                // start inside.
                const float enter = entry({pivot.x, pivot.y}, {middle.x, middle.y}, *zone);
                // If the pivot would enter halfway (0.5), the finger stops at 0.6 * 0.5 = 0.3 of
                // the way.
                if (enter > 0)
                    release = {press.x + (release.x - press.x) * 0.6f * enter,
                               press.y + (release.y - press.y) * 0.6f * enter};
            }
            const Vec2 at = Camera::worldToScreen(press), to = Camera::worldToScreen(release);
            if (!onDesignScreen(at) || !onDesignScreen(to)) continue;
            // At 1000 px per second, 600 px take 0.6 s, while 100 px are raised from 0.1 to 0.25
            // s. The floor also keeps the duration above zero, by which beforeFrame() divides.
            const double distance = std::hypot(to.x - at.x, to.y - at.y);
            out.push_back({.kind = Affordance::Kind::Drag,
                           .object = o.id,
                           .name = o.name,
                           .at = at,
                           .to = to,
                           .dragSeconds = std::max(0.25, distance / plan.pixelsPerSecond)});
        }
    }

   private:
    struct Plan {
        bool dropShort = false;
        double pixelsPerSecond = 1000;
        // Kept so that planFor() can ask the world whether the instance still exists.
        BehaviourId drag;
    };

    static const Drag* dragOf(const SceneObject& o) {
        for (const auto& b : o.behaviours)
            if (const auto* d = dynamic_cast<const Drag*>(b.get())) return d;
        return nullptr;
    }
    // The bounds of the first target of the scene's rules for `object` that has an inside.
    static std::optional<World::Bounds> targetOf(World& world, int scene, std::string_view object) {
        // A target that is absent, has no renderer or has empty bounds does not end the search;
        // the next rule for the object is tried.
        for (const DragRule& rule : dragRulesOf(scene)) {
            if (rule.object != object) continue;
            const SceneObject* target = world.findObject(rule.target);
            if (target == nullptr || !target->renderer) continue;
            const World::Bounds b = world.rendererBounds(*target);
            if (b.min.x < b.max.x && b.min.y < b.max.y) return b;
        }
        return std::nullopt;
    }
    // The fraction of the way from `from` to `to` at which the point enters `zone`; 0 when
    // it starts inside.
    static float entry(Vec2 from, Vec2 to, const World::Bounds& zone) {
        // lo and hi bound the part of the way that is inside the zone on both axes. Going from (0,
        // 0) to (10, 0) with a zone of x 8 to 12 and y -1 to 1, x gives 0.8 to 1.2, y is skipped,
        // and the result is 0.8.
        float lo = 0, hi = 1;
        const float start[2] = {from.x, from.y}, end[2] = {to.x, to.y};
        const float min[2] = {zone.min.x, zone.min.y}, max[2] = {zone.max.x, zone.max.y};
        for (int axis = 0; axis < 2; ++axis) {
            const float d = end[axis] - start[axis];
            // Skipping avoids a division by zero. It is right because `to` is the zone's middle: a
            // coordinate that does not change is already within the zone.
            if (d == 0) continue;
            float t0 = (min[axis] - start[axis]) / d, t1 = (max[axis] - start[axis]) / d;
            // Moving towards smaller coordinates meets the max edge first.
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        }
        return lo <= hi ? lo : 1;
    }
    // One plan per Drag instance, drawn when the child first sees it. The plans of instances
    // that are gone are let go then, so a long run keeps only those of its scene.
    const Plan& planFor(World& world, BehaviourId id) {
        auto [it, fresh] = plans_.try_emplace(packId(id));
        if (fresh) {
            std::bernoulli_distribution dropShort(shortShare_);
            std::uniform_real_distribution<double> speed(700, 1400);  // design px per second
            // Braces evaluate from left to right, so the short try is drawn before the speed and a
            // seed gives the same plans again.
            it->second = {dropShort(random_), speed(random_), id};
            // Erasing other entries of a std::map leaves `it` valid, and the new entry stays
            // because its drag is alive.
            std::erase_if(plans_,
                          [&](const auto& p) { return world.behaviour(p.second.drag) == nullptr; });
        }
        return it->second;
    }

    std::mt19937_64 random_;
    double shortShare_;
    std::map<std::uint64_t, Plan> plans_;
};

}  // namespace

std::unique_ptr<AffordanceFinder> makeButtonFinder() {
    return std::make_unique<ButtonFinder>();
}

std::unique_ptr<AffordanceFinder> makeDragFinder(std::uint64_t seed, double shortShare) {
    return std::make_unique<DragFinder>(seed, shortShare);
}

Autoplay::Autoplay(AutoplaySettings settings, std::ostream* log)
    : settings_(settings), log_(log), random_(settings.seed) {}

void Autoplay::addFinder(std::unique_ptr<AffordanceFinder> finder) {
    finders_.push_back(std::move(finder));
}

// A null log silences the run without changing how it plays.
void Autoplay::say(const std::string& line) {
    if (log_ != nullptr) *log_ << "autoplay: " << line << '\n';
}

void Autoplay::finish(const World& world, int code, std::string outcome) {
    // The first outcome stands; later calls change nothing.
    if (exitCode_) return;
    exitCode_ = code;
    outcome_ = std::move(outcome);
    // The loop's summary is written before the outcome line, and marked unfinished for any code
    // but 0.
    endLoop(world, code == 0);
    say(outcome_);
}

void Autoplay::endLoop(const World& world, bool finished) {
    loop_.endSeconds = world.time();
    // The world's count runs on across loops: 7 now and 5 at the start make 2 errors for this one.
    loop_.errors = world.errorCount() - loopErrorsAtStart_;
    loop_.finished = finished;
    std::ostringstream line;
    line << "loop " << loop_.number << (finished ? "" : " (unfinished)") << ": " << std::fixed
         << std::setprecision(2) << loop_.endSeconds - loop_.startSeconds << " s of game time, "
         << loop_.scenes.size() << " scenes visited (";
    for (std::size_t i = 0; i < loop_.scenes.size(); ++i)
        line << (i > 0 ? " " : "") << loop_.scenes[i];
    line << "), " << loop_.errors << (loop_.errors == 1 ? " error" : " errors");
    say(line.str());
    loops_.push_back(std::move(loop_));
    // Numbered after the push: with one loop ended, the next is 2. It starts at the moment the
    // last one ended.
    loop_ = Loop{.number = static_cast<int>(loops_.size()) + 1, .startSeconds = world.time()};
    loopErrorsAtStart_ = world.errorCount();
}

void Autoplay::sceneLoaded(const World& world, int index) {
    // Leaving the finish ends the loop; the scene it leads to begins the next one. (Errors of
    // that scene's start handlers have already been counted, in the loop that ends.)
    if (scene_ == kFinishScene && index != kFinishScene) endLoop(world, true);
    loop_.scenes.push_back(index);
    const double timeSeconds = world.time();
    scene_ = index;
    lastActionSeconds_ = timeSeconds;
    eyeing_ = {};
    drag_.reset();
    asked_.reset();
    lastPressed_ = {};
    lastPressedAt_ = -1e9;
    if (index == kFinishScene) ++finishes_;
    say("scene " + std::to_string(index));
}

void Autoplay::loadRefused(const World& world, int index, const std::string& error) {
    finish(world, 1,
           "the line goes on to scene " + std::to_string(index) +
               ", which cannot be played: " + error);
}

void Autoplay::beforeFrame(World& world, double now) {
    if (done()) return;
    // 1. A touch asked for is awaited; a drag under way moves on, and lets go at its end.
    if (asked_) {
        awaitTouch(world, now);
        return;
    }
    if (drag_) {
        const double f = std::clamp((now - drag_->start) / (drag_->end - drag_->start), 0.0, 1.0);
        const Vec2 p{drag_->from.x + (drag_->to.x - drag_->from.x) * static_cast<float>(f),
                     drag_->from.y + (drag_->to.y - drag_->from.y) * static_cast<float>(f)};
        world.input().push({PointerOp::Move, p});
        if (f >= 1) {
            world.input().push({PointerOp::Up, p});
            drag_.reset();
        }
        return;
    }
    // 2. A careful child lets what it did take effect before it does anything else, and
    //    leaves the grown-ups' question to a grown-up.
    if (now - lastPressedAt_ < settings_.settleSeconds || askingGate(world) != nullptr) return;
    // 3. Look.
    const AutoplayView view{.loop = finishes_ + (scene_ == kFinishScene ? 0 : 1),
                            .lastLoop = settings_.loops && finishes_ >= *settings_.loops};
    seen_.clear();
    for (auto& f : finders_) f->find(world, view, seen_);
    std::erase_if(seen_, [&](const Affordance& a) {
        return a.object == lastPressed_ && now - lastPressedAt_ < settings_.pressAgainSeconds;
    });
    if (seen_.empty()) {
        eyeing_ = {};
        if (now - lastActionSeconds_ > settings_.stuckSeconds)
            finish(world, 1,
                   "nothing to press or drag in scene " + std::to_string(scene_) + " for " +
                       std::to_string(static_cast<int>(settings_.stuckSeconds)) + " s");
        return;
    }
    // The finish of the last loop has played out: the child has seen the line to its end.
    if (scene_ == kFinishScene && settings_.loops && finishes_ >= *settings_.loops) {
        finish(
            world, 0,
            "played the line " + std::to_string(finishes_) + (finishes_ == 1 ? " time" : " times"));
        return;
    }
    const Affordance& best = *std::max_element(
        seen_.begin(), seen_.end(),
        [](const Affordance& a, const Affordance& b) { return a.preference < b.preference; });
    // 4. Wait a moment while the same thing stays there, then act.
    if (!(best.object == eyeing_)) {
        eyeing_ = best.object;
        eyeingSince_ = now;
        std::uniform_real_distribution<double> moment(settings_.reactMinSeconds,
                                                      settings_.reactMaxSeconds);
        reactSeconds_ = moment(random_);
        if (settings_.missRate > 0 && std::bernoulli_distribution(settings_.missRate)(random_)) {
            reactSeconds_ += settings_.lookAwaySeconds;
            say("scene " + std::to_string(scene_) + ": looks away from " + best.name);
        }
        return;
    }
    if (now - eyeingSince_ + 1e-9 < reactSeconds_) return;
    act(world, best, now);
}

void Autoplay::act(World& world, const Affordance& a, double now) {
    const bool press = a.kind == Affordance::Kind::Press;
    say("scene " + std::to_string(scene_) + (press ? ": press " : ": drag ") + a.name);
    if (settings_.asks) {
        TraceFields fields{
            {"op", press ? "press" : "drag"}, {"name", a.name}, {"x", a.at.x}, {"y", a.at.y}};
        if (!press) fields.add("to_x", a.to.x).add("to_y", a.to.y).add("seconds", a.dragSeconds);
        world.emit("ask", std::move(fields));
        asked_ = Ask{a, now};
        eyeing_ = {};
        return;
    }
    world.input().push({PointerOp::Down, a.at});
    if (press)
        world.input().push({PointerOp::Up, a.at});
    else
        drag_ = Drag{a.at, a.to, now, now + a.dragSeconds};
    acted(a, now);
}

void Autoplay::acted(const Affordance& a, double now) {
    lastPressed_ = a.object;
    lastPressedAt_ = now;
    lastActionSeconds_ = now;
    eyeing_ = {};
}

void Autoplay::awaitTouch(World& world, double now) {
    for (const PointerInput& e : world.input().queued()) {
        if (e.op == PointerOp::Down && !asked_->down) {
            asked_->down = true;
            acted(asked_->what, now);
        } else if (e.op == PointerOp::Up && asked_->down) {
            asked_.reset();  // a press is done with its release, a drag when it lets go
            return;
        }
    }
    if (asked_->down && asked_->what.kind == Affordance::Kind::Press) {
        asked_.reset();  // a press held down lets the child look on (as a drag's end does)
        return;
    }
    // A touch that never comes, or a drag never let go (a finger cancelled by a pause).
    const double waited = now - (asked_->down ? lastPressedAt_ : asked_->since);
    if (waited > settings_.stuckSeconds)
        finish(world, 1,
               std::string(asked_->what.kind == Affordance::Kind::Press ? "asked to press "
                                                                        : "asked to drag ") +
                   asked_->what.name + " in scene " + std::to_string(scene_) + ", and " +
                   (asked_->down ? "the finger did not lift" : "no touch came") + " for " +
                   std::to_string(static_cast<int>(settings_.stuckSeconds)) + " s");
}

}  // namespace al
