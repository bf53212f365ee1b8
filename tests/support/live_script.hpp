// A child's script that acts when a control is live: "press onLever when it lights, three
// times", "drag part1 to its place when it can be dragged". What is live is what the autoplay
// sees (its own finders, app/autoplay.hpp), and every action goes through the pointer path as
// a finger's would. A script so written does not know the station's timeline: it follows it,
// and a change of a wait moves its presses with it.
//
//   LiveScript().press("onLever", 3).tapWhileDark("onLever").press("next")
//
// Steps run in order, one a frame at the most. A step acts in the first frame that ends at
// least `afterSeconds` (game time) after the frame in which the step before acted (after the
// launch, for the first) and in which its condition holds.
#pragma once

#include <gtest/gtest.h>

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
    LiveScript(const LiveScript& o) : steps_(o.steps_), dragSeed_(o.dragSeed_) {}

    // Presses `control` when the child can press it (enabled, shown, on the screen), `times`
    // times: each press waits for it to be live again after the one before.
    LiveScript& press(std::string control, int times = 1, double afterSeconds = 0) {
        for (int i = 0; i < times; ++i)
            add(Step::Kind::Press, control, i == 0 ? afterSeconds : 0, i + 1, times);
        return *this;
    }
    // Drags `part` to its place (the middle of its rule's target) when it can be dragged, at
    // the speed the autoplay draws for it.
    LiveScript& drag(std::string part, int times = 1, double afterSeconds = 0) {
        for (int i = 0; i < times; ++i)
            add(Step::Kind::Drag, part, i == 0 ? afterSeconds : 0, i + 1, times);
        return *this;
    }
    // A tap on the centre of `control`'s collider while the child could not press it (dark,
    // hidden, still moving in): what must do nothing.
    LiveScript& tapWhileDark(std::string control, double afterSeconds = 0) {
        add(Step::Kind::TapDark, std::move(control), afterSeconds, 1, 1);
        return *this;
    }
    // Waits `seconds` of game time before the next step.
    LiveScript& wait(double seconds) {
        add(Step::Kind::Wait, "", seconds, 1, 1);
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
        const double since = acted_.empty() ? 0 : acted_.back();
        if (now + 1e-9 < since + step.afterSeconds) return;
        switch (step.kind) {
            case Step::Kind::Wait:
                acted_.push_back(now);
                return;
            case Step::Kind::TapDark: {
                if (live(world, step.control, Affordance::Kind::Press)) return;
                SceneObject* o = world.findObject(step.control);
                if (o == nullptr) return;
                const World::Bounds b = world.colliderBounds(*o);
                const Vec2 at =
                    Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
                world.input().push({PointerOp::Down, at});
                world.input().push({PointerOp::Up, at});
                acted_.push_back(now);
                return;
            }
            case Step::Kind::Press:
            case Step::Kind::Drag: {
                const auto kind = step.kind == Step::Kind::Press ? Affordance::Kind::Press
                                                                 : Affordance::Kind::Drag;
                const std::optional<Affordance> a = live(world, step.control, kind);
                if (!a) return;
                world.input().push({PointerOp::Down, a->at});
                if (kind == Affordance::Kind::Press)
                    world.input().push({PointerOp::Up, a->at});
                else
                    drag_ = Drag{a->at, a->to, now, now + a->dragSeconds};
                acted_.push_back(now);
                return;
            }
        }
    }

   private:
    struct Step {
        enum class Kind { Press, Drag, TapDark, Wait } kind;
        std::string control;
        double afterSeconds;
        int nth, of;
        std::string describe() const {
            std::ostringstream s;
            s << (kind == Kind::Press     ? "press "
                  : kind == Kind::Drag    ? "drag "
                  : kind == Kind::TapDark ? "tap while dark "
                                          : "wait")
              << control;
            if (of > 1) s << " (" << nth << " of " << of << ")";
            return s.str();
        }
    };
    struct Drag {
        Vec2 from, to;
        double start, end;
    };

    void add(Step::Kind kind, std::string control, double afterSeconds, int nth, int of) {
        steps_.push_back({kind, std::move(control), afterSeconds, nth, of});
    }
    // The affordance of `control` of that kind, if the child could act on it now.
    std::optional<Affordance> live(World& world, const std::string& control,
                                   Affordance::Kind kind) {
        if (!buttons_) {
            buttons_ = makeButtonFinder();
            drags_ = makeDragFinder(dragSeed_, 0);  // every drag goes all the way
        }
        seen_.clear();
        (kind == Affordance::Kind::Press ? buttons_ : drags_)->find(world, AutoplayView{}, seen_);
        for (const Affordance& a : seen_)
            if (a.name == control && a.kind == kind) return a;
        return std::nullopt;
    }
    // As the autoplay's finger does: one move a frame, the release at the end.
    void moveDrag(World& world, double now) {
        const double f = std::min(1.0, (now - drag_->start) / (drag_->end - drag_->start));
        const Vec2 p{drag_->from.x + (drag_->to.x - drag_->from.x) * static_cast<float>(f),
                     drag_->from.y + (drag_->to.y - drag_->from.y) * static_cast<float>(f)};
        world.input().push({PointerOp::Move, p});
        if (f >= 1) {
            world.input().push({PointerOp::Up, p});
            drag_.reset();
        }
    }

    std::vector<Step> steps_;
    std::uint64_t dragSeed_ = 1;
    std::unique_ptr<AffordanceFinder> buttons_, drags_;
    std::vector<Affordance> seen_;
    std::vector<double> acted_;
    std::optional<Drag> drag_;
};

}  // namespace al::test
