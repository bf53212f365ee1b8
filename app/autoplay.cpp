#include "app/autoplay.hpp"

#include <algorithm>
#include <string_view>

#include "core/world.hpp"
#include "platform/screen_map.hpp"

namespace al {
namespace {

bool onScreen(Vec2 s) { return s.x >= 0 && s.x <= kDesignW && s.y >= 0 && s.y <= kDesignH; }

// Shown as a child sees it: no hidden sprite, no vanished scale, no invisible renderer.
bool seen(World& world, const SceneObject& o) {
    if (o.sprite && o.sprite->tint.a <= 0) return false;
    if (o.renderer && !o.renderer->visible) return false;
    const Vec3 s = world.worldScale(o);
    return s.x != 0 && s.y != 0;
}

class ButtonFinder final : public AffordanceFinder {
public:
    void find(World& world, const AutoplayView& view, std::vector<Affordance>& out) override {
        for (const auto& owned : world.objects()) {
            const SceneObject& o = *owned;
            if (o.gone || o.destroyPending || !o.button || !o.button->enabled) continue;
            if (!o.collider || !o.collider->enabled || !world.activeInHierarchy(o)) continue;
            if (!seen(world, o)) continue;
            const std::optional<int> preference = preferenceOf(o.button->handler, view);
            if (!preference) continue;
            const World::Bounds b = world.colliderBounds(o);
            const Vec2 at = Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
            if (!onScreen(at)) continue;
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
        if (handler == "rateFunction") return std::nullopt;  // leaves the game for the store
        if (handler == "soundFunction") return std::nullopt;  // the player's setting, kept
        const bool homeThisTime = view.loop % 2 == 0;
        if (handler == "homeFunction") return homeThisTime ? 1 : -1;
        if (handler == "replayFunction") return homeThisTime ? -1 : 1;
        return 0;
    }
};

}  // namespace

std::unique_ptr<AffordanceFinder> makeButtonFinder() { return std::make_unique<ButtonFinder>(); }

Autoplay::Autoplay(AutoplaySettings settings, std::ostream* log)
    : settings_(settings), log_(log), random_(settings.seed) {}

void Autoplay::addFinder(std::unique_ptr<AffordanceFinder> finder) {
    finders_.push_back(std::move(finder));
}

void Autoplay::say(const std::string& line) {
    if (log_ != nullptr) *log_ << "autoplay: " << line << '\n';
}

void Autoplay::finish(int code, std::string outcome) {
    if (exitCode_) return;
    exitCode_ = code;
    outcome_ = std::move(outcome);
    say(outcome_);
}

void Autoplay::sceneLoaded(int index, double timeSeconds) {
    scene_ = index;
    lastActionSeconds_ = timeSeconds;
    eyeing_ = {};
    drag_.reset();
    lastPressed_ = {};
    lastPressedAt_ = -1e9;
    if (index == kFinishScene) ++finishes_;
    say("scene " + std::to_string(index));
}

void Autoplay::loadRefused(int index, const std::string& error) {
    finish(1, "the line goes on to scene " + std::to_string(index) +
                  ", which cannot be played: " + error);
}

void Autoplay::beforeFrame(World& world, double now) {
    if (done()) return;
    // 1. A drag under way moves on, and lets go at its end.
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
    // 2. A careful child lets what it did take effect before it does anything else.
    if (now - lastPressedAt_ < settings_.settleSeconds) return;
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
            finish(1, "nothing to press or drag in scene " + std::to_string(scene_) + " for " +
                          std::to_string(static_cast<int>(settings_.stuckSeconds)) + " s");
        return;
    }
    // The finish of the last loop has played out: the child has seen the line to its end.
    if (scene_ == kFinishScene && settings_.loops && finishes_ >= *settings_.loops) {
        finish(0, "played the line " + std::to_string(finishes_) +
                      (finishes_ == 1 ? " time" : " times"));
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
        return;
    }
    if (now - eyeingSince_ + 1e-9 < reactSeconds_) return;
    act(world, best, now);
}

void Autoplay::act(World& world, const Affordance& a, double now) {
    world.input().push({PointerOp::Down, a.at});
    if (a.kind == Affordance::Kind::Press) {
        world.input().push({PointerOp::Up, a.at});
        say("scene " + std::to_string(scene_) + ": press " + a.name);
    } else {
        drag_ = Drag{a.at, a.to, now, now + a.dragSeconds};
        say("scene " + std::to_string(scene_) + ": drag " + a.name);
    }
    lastPressed_ = a.object;
    lastPressedAt_ = now;
    lastActionSeconds_ = now;
    eyeing_ = {};
}

}  // namespace al
