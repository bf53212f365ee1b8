#include "app/monkey.hpp"

#include <algorithm>
#include <iomanip>
#include <numeric>
#include <sstream>

#include "app/autoplay.hpp"
#include "app/pause_causes.hpp"
#include "core/exit_gate.hpp"
#include "core/world.hpp"
#include "scenes/parental_gate.hpp"

namespace al {
namespace {

// The monkey's stream: the run's seed with a word of its own, so it shares no draws with the
// autoplay's engine, which takes the seed as it is.
std::mt19937_64 streamOf(std::uint64_t seed) {
    // std::seed_seq keeps 32 bits of each word, so the seed goes in as two halves.
    std::seed_seq words{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                        0x6d6f6e6bu};
    return std::mt19937_64(words);
}

Vec2 clampToScreen(Vec2 p) {
    return {std::clamp(p.x, 0.0f, kDesignW), std::clamp(p.y, 0.0f, kDesignH)};
}

// The handler of the rate buttons of the title and the finish, and the weight of a press on
// one among the kinds of action (Monkey::act): high, since rate works only for a moment
// before the autoplay leaves the title or the finish.
constexpr std::string_view kRate = "rateFunction";
constexpr double kRateWeight = 30;

bool partOf(const World& world, const SceneObject& o, ObjectId root) {
    for (const SceneObject* p = &o; p != nullptr; p = world.object(p->transform.parent))
        if (p->id == root) return true;
    return false;
}

// The gate asks, and `o` is its right answer: the one press that leaves the game.
bool rightAnswer(const World& world, const SceneObject* o) {
    const ParentalGate* gate = askingGate(world);
    return gate != nullptr && o != nullptr && o->name == gate->rightButton() &&
           partOf(world, *o, gate->objectId());
}

// A press on it now would be taken: a lit button with a usable collider, shown, on the screen.
// Its centre on the screen then.
std::optional<Vec2> pressable(World& world, const SceneObject& o) {
    if (o.gone || o.destroyPending || !o.button || !o.button->enabled) return std::nullopt;
    if (!o.collider || !o.collider->enabled || !world.activeInHierarchy(o)) return std::nullopt;
    if (!shownToAChild(world, o)) return std::nullopt;
    const World::Bounds b = world.colliderBounds(o);
    const Vec2 at = Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
    if (!onDesignScreen(at)) return std::nullopt;
    return at;
}

}  // namespace

Monkey::Monkey(MonkeySettings settings)
    : settings_(std::move(settings)), random_(streamOf(settings_.seed)) {}

std::size_t Monkey::actions() const {
    return std::accumulate(counts_.begin(), counts_.end(), std::size_t{0});
}

double Monkey::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
}

Vec2 Monkey::anywhere() {
    return {static_cast<float>(uniform(0, kDesignW)), static_cast<float>(uniform(0, kDesignH))};
}

Vec2 Monkey::someControl(World& world) {
    controls_.clear();
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        if (o.gone || o.destroyPending || !o.collider || !o.collider->enabled) continue;
        if (!world.activeInHierarchy(o) || !shownToAChild(world, o)) continue;
        if (sparedControl(world, o, false)) continue;
        const World::Bounds b = world.colliderBounds(o);
        const Vec2 at = Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
        if (onDesignScreen(at)) controls_.push_back(at);
    }
    if (controls_.empty()) return anywhere();
    return controls_[std::uniform_int_distribution<std::size_t>(0, controls_.size() - 1)(random_)];
}

bool Monkey::sparedControl(World& world, const SceneObject& o, bool letRateThrough) const {
    if (rightAnswer(world, &o)) return true;
    if (!o.button || (letRateThrough && o.button->handler == kRate)) return false;
    return std::find(settings_.spared.begin(), settings_.spared.end(), o.button->handler) !=
           settings_.spared.end();
}

bool Monkey::spares(World& world, Vec2 screen, bool letRateThrough) const {
    const SceneObject* hit = world.input().hitTest(Camera::screenToWorld(screen));
    return hit != nullptr && sparedControl(world, *hit, letRateThrough);
}

std::optional<Vec2> Monkey::rateButton(World& world) const {
    // Only where the press opens nothing: the run asks first, and the gate that would ask is
    // there and free to.
    const ParentalGate* gate = ParentalGate::Instance(world);
    if (!world.settings().parentalGate || gate == nullptr ||
        world.service<ExitGate>() != static_cast<const ExitGate*>(gate) || gate->shown())
        return std::nullopt;
    for (const auto& o : world.objects())
        if (o->button && o->button->handler == kRate)
            if (const std::optional<Vec2> at = pressable(world, *o)) return at;
    return std::nullopt;
}

void Monkey::pressRate(World& world, double now) {
    const std::optional<Vec2> at = rateButton(world);
    if (!at) {
        rateWanted_ = false;  // gone, or the gate asks already
        return;
    }
    // Once none of its fingers is down: one that is would swallow the press (multi-touch off).
    for (int finger = 1; finger < kFingers; ++finger)
        if (fingerFreeAt_[static_cast<std::size_t>(finger)] + 0.05 > now) return;
    if (!stroke(*at, *at, now, uniform(0.03, 0.2), true)) return;
    rateWanted_ = false;
    ++ratePresses_;
    ++counts_[static_cast<std::size_t>(Kind::Press)];
}

void Monkey::answerGate(World& world, double now) {
    const ParentalGate* gate = askingGate(world);
    if (gate == nullptr) return;
    const std::string right = gate->rightButton();
    controls_.clear();
    for (const auto& o : world.objects())
        if (o->name != right && partOf(world, *o, gate->objectId()))
            if (const std::optional<Vec2> at = pressable(world, *o)) controls_.push_back(*at);
    if (controls_.empty()) return;
    const Vec2 at =
        controls_[std::uniform_int_distribution<std::size_t>(0, controls_.size() - 1)(random_)];
    if (stroke(at, at, now, uniform(0.03, 0.2))) ++gateAnswers_;
}

bool Monkey::stroke(Vec2 from, Vec2 to, double start, double seconds, bool onRate) {
    // A finger lifted within the last 50 ms is not put down again yet: its up and the next
    // down then never share a frame out of order.
    for (int finger = 1; finger < kFingers; ++finger) {
        double& freeAt = fingerFreeAt_[static_cast<std::size_t>(finger)];
        if (freeAt + 0.05 > start) continue;
        freeAt = start + seconds;
        strokes_.push_back({.finger = finger,
                            .from = clampToScreen(from),
                            .to = clampToScreen(to),
                            .start = start,
                            .end = start + seconds,
                            .onRate = onRate});
        return true;
    }
    return false;
}

void Monkey::act(World& world, PauseControl& pause, double now) {
    if (rateWanted_) return;  // making for rate: it starts nothing else meanwhile
    // One weight a kind, then that of a press on rate. Where rate cannot be pressed the kind
    // is drawn again without it, so the mix of the other kinds stays the same everywhere.
    static constexpr double kWeights[kKinds + 1] = {30, 25, 15, 10, 12, 2, kRateWeight};
    int drawn = std::discrete_distribution<int>(std::begin(kWeights), std::end(kWeights))(random_);
    if (drawn == static_cast<int>(kKinds)) {
        // It makes for rate, and presses it as soon as its fingers are off the screen.
        if (rateButton(world)) {
            rateWanted_ = true;
            return;
        }
        drawn =
            std::discrete_distribution<int>(std::begin(kWeights), std::end(kWeights) - 1)(random_);
    }
    const auto kind = static_cast<Kind>(drawn);
    auto jitter = [&](Vec2 p, double by) {
        return Vec2{p.x + static_cast<float>(uniform(-by, by)),
                    p.y + static_cast<float>(uniform(-by, by))};
    };
    auto half = [&] { return std::bernoulli_distribution(0.5)(random_); };
    switch (kind) {
        case Kind::Tap: {
            const Vec2 at = anywhere();
            stroke(at, at, now, uniform(0, 0.12));
            break;
        }
        case Kind::Press: {
            // Now and then a long hold, as on a button that does not answer at once.
            const Vec2 at = someControl(world);
            const bool hold = std::bernoulli_distribution(0.15)(random_);
            stroke(at, jitter(at, 15), now, hold ? uniform(0.5, 2) : uniform(0.03, 0.3));
            break;
        }
        case Kind::Drag: {
            const Vec2 from = half() ? someControl(world) : anywhere();
            const Vec2 to =
                std::bernoulli_distribution(0.3)(random_) ? someControl(world) : anywhere();
            stroke(from, to, now, uniform(0.15, 1.5));
            break;
        }
        case Kind::TwoFingers: {
            const Vec2 a = half() ? someControl(world) : anywhere(), b = anywhere();
            stroke(a, jitter(a, 100), now, uniform(0.05, 1));
            stroke(b, jitter(b, 100), now, uniform(0.05, 1));
            break;
        }
        case Kind::Burst: {
            const Vec2 spot = half() ? someControl(world) : anywhere();
            const int taps = std::uniform_int_distribution<int>(3, 8)(random_);
            double at = now;
            for (int i = 0; i < taps; ++i) {
                const Vec2 p = jitter(spot, 20);
                stroke(p, p, at, uniform(0, 0.05));
                at += uniform(0.04, 0.15);
            }
            break;
        }
        case Kind::Pause:
            if (resumeAt_) return;  // already away: nothing more happens
            pause.set(kPauseMonkey, true);
            pausedAt_ = now;
            resumeAt_ = now + uniform(settings_.pauseMinSeconds, settings_.pauseMaxSeconds);
            break;
    }
    ++counts_[static_cast<std::size_t>(kind)];
}

void Monkey::play(World& world, Stroke& s, double now) {
    InputRouter& input = world.input();
    if (!s.down) {
        s.down = true;
        if (spares(world, s.from, s.onRate)) {
            ++spared_;
            s.end = -1;  // the whole stroke is left out
            return;
        }
        input.push({PointerOp::Down, s.from, s.finger});
    }
    if (now + 1e-9 >= s.end) {
        // A finger put down in the frame in which what covered a spared button went away, or
        // the gate's question appeared (a press before it in that frame), may be on the one
        // or the right answer; lifted over it, it would press it. It is lifted at a corner.
        static constexpr Vec2 kCorners[] = {
            {0, kDesignH}, {kDesignW, 0}, {0, 0}, {kDesignW, kDesignH}};
        Vec2 up = s.to;
        for (std::size_t i = 0; i < std::size(kCorners) && spares(world, up, s.onRate); ++i)
            up = kCorners[i];
        input.push({PointerOp::Up, up, s.finger});
        s.end = -1;
    } else if (!(s.from == s.to)) {
        const auto f = static_cast<float>((now - s.start) / (s.end - s.start));
        input.push({PointerOp::Move,
                    {s.from.x + (s.to.x - s.from.x) * f, s.from.y + (s.to.y - s.from.y) * f},
                    s.finger});
    }
}

void Monkey::beforeFrame(World& world, PauseControl& pause, double now) {
    // 1. The game comes back when its moment away is over.
    if (resumeAt_ && now + 1e-9 >= *resumeAt_) {
        pausedSeconds_ += now - pausedAt_;
        resumeAt_.reset();
        pause.set(kPauseMonkey, false);
    }
    // 2. The actions due, each at its own moment.
    std::exponential_distribution<double> gap(settings_.actionsPerSecond);
    if (!next_) next_ = now + gap(random_);
    while (*next_ <= now + 1e-9) {
        act(world, pause, *next_);
        *next_ += gap(random_);
    }
    // 3. Rate, once it makes for it and its fingers are off the screen.
    if (rateWanted_ && !pause.paused()) pressRate(world, now);
    // 4. The grown-ups' gate, a drawn moment after it began to ask, and again while it asks.
    if (askingGate(world) == nullptr) {
        answerAt_.reset();
    } else if (!answerAt_) {
        answerAt_ = now + uniform(0.3, 2.5);
    } else if (*answerAt_ <= now + 1e-9 && !pause.paused()) {
        answerGate(world, now);
        answerAt_ = now + uniform(0.3, 2.5);
    }
    // 5. The fingers on the screen, in the order they were put down.
    for (Stroke& s : strokes_)
        if (now + 1e-9 >= s.start) play(world, s, now);
    std::erase_if(strokes_, [](const Stroke& s) { return s.end < 0; });
}

std::string Monkey::summary() const {
    std::ostringstream line;
    line << "monkey: " << actions() << " actions (" << count(Kind::Tap) << " taps, "
         << count(Kind::Press) << " presses, " << count(Kind::Drag) << " drags, "
         << count(Kind::TwoFingers) << " two-finger touches, " << count(Kind::Burst) << " bursts, "
         << count(Kind::Pause) << " pauses), " << std::fixed << std::setprecision(2)
         << pausedSeconds_ << " s paused, " << ratePresses_
         << (ratePresses_ == 1 ? " press" : " presses") << " on rate, " << gateAnswers_
         << " on the gate's close or wrong answers, " << spared_
         << (spared_ == 1 ? " stroke" : " strokes") << " left out on spared buttons";
    return line.str();
}

}  // namespace al
