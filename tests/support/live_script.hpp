// A child's script that acts when a control is live: "press onLever when it lights, three
// times", "drag part1 to its place when it can be dragged". What is live is what the autoplay
// sees (its own finders, app/autoplay.hpp), and every action goes through the pointer path as
// a finger's would. A script so written does not copy the station's timeline: it follows it,
// and a change of a wait moves its presses with it.
//
//   LiveScript().press("onLever", 3).tapWhileDark("onLever").press("next")
//
// Steps run in order, one a frame at the most. A step waits for the step before to have acted
// (for the first, the launch) and for its condition to hold (its control live, or to be seen
// dark), then `afterSeconds` of game time more while the condition holds, and acts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay.hpp"
#include "app/frame_step.hpp"
#include "core/input.hpp"
#include "core/world.hpp"

namespace al::test {

class LiveScript : public FrameActor {
   public:
    LiveScript() = default;
    // A copy has the steps only: it plays from its first.
    LiveScript(const LiveScript& o) : steps_(o.steps_) {}

    // A child's moment between seeing a control light and pressing it.
    static constexpr double kMomentSeconds = 0.1;
    // What the drag finder draws each part's speed from.
    static constexpr std::uint64_t kDragSeed = 1;

    // Presses `control` once it has been live (enabled, shown, on the screen) for
    // `afterSeconds`, `times` times: each again once it has been live for that long after the
    // press before.
    LiveScript& press(std::string control, int times = 1, double afterSeconds = kMomentSeconds) {
        for (int i = 0; i < times; ++i) add(Step::Kind::Press, control, afterSeconds, i + 1, times);
        return *this;
    }
    // Drags `part` to its place (the middle of its rule's target) once it has been draggable
    // for `afterSeconds`, at the speed the autoplay draws for it.
    LiveScript& drag(std::string part, int times = 1, double afterSeconds = kMomentSeconds) {
        for (int i = 0; i < times; ++i) add(Step::Kind::Drag, part, afterSeconds, i + 1, times);
        return *this;
    }
    // Drags `part` once it has been draggable for `afterSeconds`, but to the centre of
    // `target` over `seconds` (where that is not its place: a miss).
    LiveScript& dragTo(std::string part, std::string target, double seconds,
                       double afterSeconds = kMomentSeconds) {
        add(Step::Kind::Drag, std::move(part), afterSeconds, 1, 1, std::move(target), seconds);
        return *this;
    }
    // Drags `part` once it has been draggable for `afterSeconds` through the design-screen
    // points `via` (at an even speed, over `seconds`), letting go at the last: a way round
    // what the finger must not pass over.
    LiveScript& dragAlong(std::string part, std::vector<Vec2> via, double seconds,
                          double afterSeconds = kMomentSeconds) {
        add(Step::Kind::Drag, std::move(part), afterSeconds, 1, 1, "", seconds);
        steps_.back().via = std::move(via);
        return *this;
    }
    // Drags `part` to the centre of `target` over `seconds` once the child has seen it on the
    // screen for `afterSeconds` while it could not be dragged (before its turn): what must not
    // move it.
    LiveScript& dragWhileDark(std::string part, std::string target, double seconds,
                              double afterSeconds = 0) {
        add(Step::Kind::DragDark, std::move(part), afterSeconds, 1, 1, std::move(target), seconds);
        return *this;
    }
    // A tap on the centre of `control`'s collider once the child has seen it on the screen
    // for `afterSeconds` without being able to press it (dark, still moving in): what must do
    // nothing.
    LiveScript& tapWhileDark(std::string control, double afterSeconds = 0) {
        add(Step::Kind::TapDark, std::move(control), afterSeconds, 1, 1);
        return *this;
    }
    // Waits until `control` can be pressed or dragged, doing nothing with it (to try something
    // else while it is live).
    LiveScript& waitUntilLive(std::string control) {
        add(Step::Kind::WaitLive, std::move(control), 0, 1, 1);
        return *this;
    }

    // The game time at which each step acted, in order (a press is handled in that frame).
    const std::vector<double>& actedAt() const { return acted_; }
    bool finished() const { return acted_.size() == steps_.size() && !drag_; }
    // What the first step that did not act waits for ("press onLever (2 of 3)").
    std::string waitingFor() const {
        return acted_.size() < steps_.size() ? steps_[acted_.size()].describe() : "";
    }

    void beforeFrame(World& world, double now) override {
        if (drag_) {
            moveDrag(world, now);
            return;
        }
        if (acted_.size() >= steps_.size()) return;
        const Step& step = steps_[acted_.size()];
        // Where the finger goes, if the step's condition holds now.
        std::optional<Affordance> act = condition(world, step);
        if (!act) {
            holdsSince_.reset();
            return;
        }
        if (!holdsSince_) holdsSince_ = world.time();
        const double since = std::max(*holdsSince_, acted_.empty() ? 0 : acted_.back());
        if (now + 1e-9 < since + step.afterSeconds) return;
        if (step.kind != Step::Kind::WaitLive) {
            world.input().push({PointerOp::Down, act->at});
            if (act->kind == Affordance::Kind::Drag) {
                drag_ = Drag{{act->at}, now, now + act->dragSeconds};
                drag_->path.insert(drag_->path.end(), step.via.begin(), step.via.end());
                if (step.via.empty()) drag_->path.push_back(act->to);
            } else
                world.input().push({PointerOp::Up, act->at});
        }
        acted_.push_back(now);
        holdsSince_.reset();
    }

   private:
    struct Step {
        enum class Kind { Press, Drag, TapDark, DragDark, WaitLive } kind;
        std::string control;
        double afterSeconds;
        int nth, of;
        std::string target;     // Drag, DragDark: where to; empty: the part's place
        double dragSeconds;     // ... and how long, with a target or a way
        std::vector<Vec2> via;  // Drag: the way, in design-screen px (ends at the last)
        std::string describe() const {
            std::ostringstream s;
            s << (kind == Kind::Press      ? "press "
                  : kind == Kind::Drag     ? "drag "
                  : kind == Kind::TapDark  ? "tap while dark "
                  : kind == Kind::DragDark ? "drag while dark "
                                           : "wait until live ")
              << control << (target.empty() ? "" : " to " + target);
            if (of > 1) s << " (" << nth << " of " << of << ")";
            return s.str();
        }
    };
    struct Drag {
        std::vector<Vec2> path;  // from where the finger went down
        double start, end;
    };

    void add(Step::Kind kind, std::string control, double afterSeconds, int nth, int of,
             std::string target = "", double dragSeconds = 0) {
        steps_.push_back(
            {kind, std::move(control), afterSeconds, nth, of, std::move(target), dragSeconds, {}});
    }
    // The design-screen point at the centre of `o`'s collider (of its place without one).
    static Vec2 centreOf(World& world, SceneObject& o) {
        if (!o.collider) {
            const Vec3 p = world.worldPosition(o);
            return Camera::worldToScreen({p.x, p.y});
        }
        const World::Bounds b = world.colliderBounds(o);
        return Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
    }
    // A drag of the affordance to `step`'s target instead of its own place.
    static std::optional<Affordance> toTarget(World& world, const Step& step,
                                              std::optional<Affordance> a) {
        if (a && !step.via.empty()) a->dragSeconds = step.dragSeconds;
        if (!a || step.target.empty()) return a;
        SceneObject* target = world.findObject(step.target);
        if (target == nullptr) return std::nullopt;
        a->kind = Affordance::Kind::Drag;
        a->to = centreOf(world, *target);
        a->dragSeconds = step.dragSeconds;
        return a;
    }
    // What the step acts on when its condition holds now, else nothing.
    std::optional<Affordance> condition(World& world, const Step& step) {
        switch (step.kind) {
            case Step::Kind::WaitLive:
                if (auto a = live(world, step.control, Affordance::Kind::Press)) return a;
                return live(world, step.control, Affordance::Kind::Drag);
            case Step::Kind::Press:
                return live(world, step.control, Affordance::Kind::Press);
            case Step::Kind::Drag:
                return toTarget(world, step, live(world, step.control, Affordance::Kind::Drag));
            case Step::Kind::TapDark:
                return seenDark(world, step.control, Affordance::Kind::Press);
            case Step::Kind::DragDark:
                return toTarget(world, step, seenDark(world, step.control, Affordance::Kind::Drag));
        }
        return std::nullopt;
    }
    // A press at the centre of `control`'s collider, if the child sees it on the screen but
    // could not act on it in that way.
    std::optional<Affordance> seenDark(World& world, const std::string& control,
                                       Affordance::Kind kind) {
        if (live(world, control, kind)) return std::nullopt;
        SceneObject* o = world.findObject(control);
        if (o == nullptr || !o->collider || !shownToAChild(world, *o)) return std::nullopt;
        const Vec2 at = centreOf(world, *o);
        if (!onDesignScreen(at)) return std::nullopt;
        return Affordance{.at = at};
    }
    // The affordance of `control` of that kind, if the child could act on it now.
    std::optional<Affordance> live(World& world, const std::string& control,
                                   Affordance::Kind kind) {
        if (!buttons_) {
            buttons_ = makeButtonFinder();
            drags_ = makeDragFinder(kDragSeed, 0);  // every drag goes all the way
        }
        seen_.clear();
        (kind == Affordance::Kind::Press ? buttons_ : drags_)->find(world, AutoplayView{}, seen_);
        for (const Affordance& a : seen_)
            if (a.name == control && a.kind == kind) return a;
        return std::nullopt;
    }
    // As the autoplay's finger does: one move a frame along the way, at an even speed, the
    // release at its end.
    void moveDrag(World& world, double now) {
        const std::vector<Vec2>& path = drag_->path;
        const double f =
            now + 1e-9 >= drag_->end ? 1.0 : (now - drag_->start) / (drag_->end - drag_->start);
        double length = 0;
        for (std::size_t i = 1; i < path.size(); ++i) length += distance(path[i - 1], path[i]);
        double left = f * length;
        Vec2 p = path.back();
        for (std::size_t i = 1; i < path.size() && f < 1; ++i) {
            const double piece = distance(path[i - 1], path[i]);
            if (left <= piece) {
                const float g = piece > 0 ? static_cast<float>(left / piece) : 1.0f;
                p = {path[i - 1].x + (path[i].x - path[i - 1].x) * g,
                     path[i - 1].y + (path[i].y - path[i - 1].y) * g};
                break;
            }
            left -= piece;
        }
        world.input().push({PointerOp::Move, p});
        if (f >= 1) {
            world.input().push({PointerOp::Up, p});
            drag_.reset();
        }
    }
    static double distance(Vec2 a, Vec2 b) {
        return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    }

    std::vector<Step> steps_;
    std::unique_ptr<AffordanceFinder> buttons_, drags_;
    std::vector<Affordance> seen_;
    std::vector<double> acted_;
    std::optional<Drag> drag_;
    std::optional<double> holdsSince_;  // game time from which the step's condition has held
};

}  // namespace al::test
