/*
 * Turns the text of an input script into a list of actions and plays them into a world as pointer
 * events and pauses. Parsing stops at the first faulty line and gives up the whole list. The
 * player walks the list in file order with one cursor: each frame it first moves the drags in
 * flight, then performs actions until one is not yet due or still waits for a scene. Scene loads
 * set the base that later times count from, so they must be reported on the same clock as the
 * frame times.
 */
#include "app/input_script.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/pause_causes.hpp"
#include "core/decimal.hpp"
#include "core/game_time.hpp"
#include "core/world.hpp"

namespace al {
namespace {

// Refuses infinities and NaN too, so the range checks of the callers can rely on ordinary
// comparisons.
bool number(std::string_view s, double& out) {
    return parseDecimal(s, out) && std::isfinite(out);
}

// The words are views into `line`, valid only while its text lives. A carriage return counts as a
// blank, so files with Windows line ends parse the same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

ScriptResult parseInputScript(std::string_view text, const std::string& file) {
    ScriptResult result;
    int lineNo = 0;
    std::size_t pos = 0;
    // `<=` lets the text after the last newline count as a line. Without a further newline, `eol`
    // is the text's size and `pos` goes one past it, which ends the loop.
    while (pos <= text.size()) {
        const std::size_t eol = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;
        // Drops the actions parsed so far: a result with an error carries no actions.
        auto fail = [&](const std::string& what) {
            result.actions.clear();
            result.error = file + ":" + std::to_string(lineNo) + ": " + what;
            return result;
        };
        ScriptAction a;
        a.line = lineNo;
        if (w[0] == "scene") {
            double n = 0;
            if (w.size() != 2 || !number(w[1], n) || n < 0 || n != std::floor(n))
                return fail("expected \"scene N\" with a scene index");
            // Checked before the conversion, which has no value for a number out of range.
            constexpr int kMaxScene = std::numeric_limits<int>::max();
            if (n > kMaxScene)
                return fail("a scene index runs from 0 to " + std::to_string(kMaxScene) + ", got " +
                            std::string(w[1]));
            a.kind = ScriptAction::Kind::Scene;
            a.scene = static_cast<int>(n);
            result.actions.push_back(a);
            continue;
        }
        if (!number(w[0], a.at) || a.at < 0)
            return fail("expected a time in seconds or \"scene N\", got \"" + std::string(w[0]) +
                        "\"");
        if (w.size() < 2) return fail("expected an action after the time");
        const std::string_view verb = w[1];
        if (verb == "press") {
            if (w.size() != 3) return fail("expected \"TIME press OBJECT\"");
            a.kind = ScriptAction::Kind::Press;
            a.object = w[2];
        } else if (verb == "drag") {
            if (w.size() != 5 || !number(w[4], a.duration) || a.duration < 0)
                return fail("expected \"TIME drag OBJECT TARGET SECONDS\"");
            a.kind = ScriptAction::Kind::Drag;
            a.object = w[2];
            a.target = w[3];
        } else if (verb == "pause" || verb == "resume") {
            if (w.size() != 2) return fail("expected \"TIME " + std::string(verb) + "\"");
            a.kind = verb == "pause" ? ScriptAction::Kind::Pause : ScriptAction::Kind::Resume;
        } else if (verb == "down" || verb == "move" || verb == "up") {
            double x = 0, y = 0;
            if (w.size() != 4 || !number(w[2], x) || !number(w[3], y))
                return fail("expected \"TIME " + std::string(verb) + " X Y\" in screen pixels");
            a.kind = verb == "down"   ? ScriptAction::Kind::Down
                     : verb == "move" ? ScriptAction::Kind::Move
                                      : ScriptAction::Kind::Up;
            a.screen = {static_cast<float>(x), static_cast<float>(y)};
        } else {
            return fail("unknown action \"" + std::string(verb) +
                        "\" (press, drag, down, move, up, pause, resume)");
        }
        result.actions.push_back(std::move(a));
    }
    return result;
}

// Called when a scene has loaded; beforeFrame() later looks through the kept loads for the one a
// `scene` line waits for.
void InputPlayer::sceneLoaded(int index, double timeSeconds) {
    // Once every action has been played no `scene` line is left to read the loads (and a run
    // without a script, or one that goes on long after it, would keep every one of them).
    if (next_ >= actions_.size()) return;
    // Numbers start at 1, so with `armedSeq_` at 0 the very first load can satisfy a `scene` line.
    loads_.push_back({index, timeSeconds, loads_.size() + 1});
}

// Drags come before new actions, so a drag begun in this frame gets its first move in the next
// one.
void InputPlayer::beforeFrame(World& world, double frameTime) {
    // Drags in flight: one move per frame, the release at the end.
    for (std::size_t i = 0; i < drags_.size();) {
        ActiveDrag& d = drags_[i];
        // The target is looked up anew each frame, so the drag follows one that moves. If it is
        // gone or off the screen, the pointer goes back to where the drag began.
        const auto to = centreOf(world, d.target, false, d.line);
        const Vec2 end = to.value_or(d.from);
        // Also catches a drag of 0 seconds, on the frame after its press, so the division below
        // never sees an equal start and end. `i` stays put after the erase, as the next drag has
        // moved into its place.
        if (frameTime + kTimeEpsilon >= d.end) {
            world.input().push({PointerOp::Move, end});
            world.input().push({PointerOp::Up, end});
            drags_.erase(drags_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The share of the drag's time that has passed: from 12.0 to 12.5, a frame at 12.25 gives
        // 0.5, halfway to the target.
        const float f = static_cast<float>((frameTime - d.start) / (d.end - d.start));
        world.input().push(
            {PointerOp::Move,
             {d.from.x + (end.x - d.from.x) * f, d.from.y + (end.y - d.from.y) * f}});
        ++i;
    }
    while (next_ < actions_.size()) {
        const ScriptAction& a = actions_[next_];
        if (a.kind == ScriptAction::Kind::Scene) {
            const Load* hit = nullptr;
            // Takes the earliest load that counts, so two `scene` lines in a row match two loads
            // in the order they happened.
            for (const Load& l : loads_)
                if (l.seq > armedSeq_ && l.index == a.scene) {
                    hit = &l;
                    break;
                }
            if (hit == nullptr) return;  // keep waiting for that scene
            // Times now count from the load, not from the frame that noticed it: loaded at 20.0, a
            // line at 3.8 is due at 23.8.
            base_ = hit->time;
            armedSeq_ = hit->seq;
            ++next_;
            continue;
        }
        // Later lines wait behind this one even if their times are smaller; they then play in the
        // same frame as it, in file order.
        if (base_ + a.at > frameTime + kTimeEpsilon) return;
        perform(world, a);
        // Loads up to now are used up: a `scene` line after this action waits for a load that
        // comes after it.
        armedSeq_ = loads_.size();
        ++next_;
    }
}

// Gives the centre in design-screen pixels, or logs an error with the script's line and gives
// nothing.
std::optional<Vec2> InputPlayer::centreOf(World& world, const std::string& name, bool needCollider,
                                          int line) {
    SceneObject* o = world.findObject(name);
    if (o != nullptr && (o->collider || !needCollider)) {
        // The collider's bounds win over the picture's; an object with neither is placed by its
        // world position below.
        const World::Bounds b = o->collider   ? world.colliderBounds(*o)
                                : o->renderer ? world.rendererBounds(*o)
                                              : World::Bounds{};
        Vec2 c{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
        if (!o->collider && !o->renderer) {
            const Vec3 p = world.worldPosition(*o);
            c = {p.x, p.y};
        }
        const Vec2 s = Camera::worldToScreen(c);
        // A finger can only press what is on the screen (an object still flying in is not).
        if (s.x >= 0 && s.x <= kDesignW && s.y >= 0 && s.y <= kDesignH) return s;
        world.logError(file_ + ":" + std::to_string(line) + ": \"" + name +
                       "\" is off the screen (its centre is at " +
                       std::to_string(std::lround(s.x)) + ", " + std::to_string(std::lround(s.y)) +
                       ")");
        return std::nullopt;
    }
    world.logError(file_ + ":" + std::to_string(line) + ": no active object \"" + name + "\"" +
                   (needCollider ? " with a collider" : ""));
    return std::nullopt;
}

// An action whose object cannot be found or pressed is logged and skipped; beforeFrame() moves on
// past it without a retry.
void InputPlayer::perform(World& world, const ScriptAction& a) {
    InputRouter& in = world.input();
    switch (a.kind) {
        case ScriptAction::Kind::Press:
            if (auto c = centreOf(world, a.object, true, a.line)) {
                in.push({PointerOp::Down, *c});
                in.push({PointerOp::Up, *c});
            }
            return;
        case ScriptAction::Kind::Drag:
            if (auto c = centreOf(world, a.object, true, a.line)) {
                in.push({PointerOp::Down, *c});
                // Start and end come from the script's times, not from the frame that played the
                // press, so a late frame does not lengthen the drag.
                drags_.push_back({a.target, *c, base_ + a.at, base_ + a.at + a.duration, a.line});
            }
            return;
        case ScriptAction::Kind::Down:
            in.push({PointerOp::Down, a.screen});
            return;
        case ScriptAction::Kind::Move:
            in.push({PointerOp::Move, a.screen});
            return;
        case ScriptAction::Kind::Up:
            in.push({PointerOp::Up, a.screen});
            return;
        case ScriptAction::Kind::Pause:
        case ScriptAction::Kind::Resume:
            if (pause_ == nullptr) {
                world.logError(file_ + ":" + std::to_string(a.line) + ": this run cannot pause");
                return;
            }
            pause_->set(kPauseScript, a.kind == ScriptAction::Kind::Pause);
            return;
        // beforeFrame() handles `scene` lines itself and does not pass them here.
        case ScriptAction::Kind::Scene:
            return;
    }
}

}  // namespace al
