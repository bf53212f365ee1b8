// The station test kit: a scenario test of a scene is a script of the child's input that acts
// when a control is live, what the station promises stated by hand on the trace, and the
// station's timeline held by its recorded trace.
//
//   ScriptedRun run({0, 3}, {4});                       // shipped scenes, stand-ins
//   run.play(LiveScript().press("onLever", 3).press("next"), 3, untilLoaded(4, 1.0, run));
//   EXPECT_EQ(run.trace().ev("press").name("onLever").size(), 3u);
//   run.expectRecorded("lever_press");                  // tests/fixtures/traces/
//
// A script of times (Script) and tables of (time, event) rows (expectTimeline) remain for the
// tests that pin one moment.
//
// Every run builds a fresh world, so the run's counters start at their launch values in
// every test; nothing needs resetting by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_step.hpp"
#include "app/input_script.hpp"
#include "app/pause_causes.hpp"
#include "support/game_stage.hpp"
#include "support/live_script.hpp"
#include "support/recorded_trace.hpp"

namespace al::test {

using nlohmann::ordered_json;
using TracePred = std::function<bool(const ordered_json&)>;

// ---- Trace queries ---------------------------------------------------------------------

// A filtered view of trace events, in trace order. Each filter returns a narrower copy.
class Trace {
   public:
    explicit Trace(const std::vector<ordered_json>& events) {
        for (const auto& e : events) events_.push_back(&e);
    }

    Trace ev(std::string_view kind) const {
        return where([=](const ordered_json& e) { return e["ev"] == kind; });
    }
    Trace name(std::string_view n) const {
        return where([=](const ordered_json& e) { return e.value("name", "") == n; });
    }
    // The `kind` field (tween kinds: move, rotate, scale, pause, stop, ...).
    Trace kind(std::string_view k) const {
        return where([=](const ordered_json& e) { return e.value("kind", "") == k; });
    }
    // Leaves out the glows behind controls (scene data's, not a controller's doing).
    Trace withoutGlows() const {
        return where([](const ordered_json& e) {
            return e.value("name", "").find("_glow") == std::string::npos;
        });
    }
    Trace inScene(int index) const {
        return where([=](const ordered_json& e) { return e["scene"] == index; });
    }
    // Events with from <= t < to (a microsecond of slack on each side).
    Trace between(double from, double to) const {
        return where([=](const ordered_json& e) {
            const double t = e["t"].get<double>();
            return t >= from - 1e-9 && t < to - 1e-9;
        });
    }
    Trace where(const TracePred& pred) const {
        Trace out;
        for (const ordered_json* e : events_)
            if (!pred || pred(*e)) out.events_.push_back(e);
        return out;
    }

    std::size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    const ordered_json& operator[](std::size_t i) const { return *events_.at(i); }
    std::vector<double> times() const {
        std::vector<double> out;
        for (const ordered_json* e : events_) out.push_back((*e)["t"].get<double>());
        return out;
    }
    // Time of the first event; fails the test (and returns -1) when there is none.
    double first() const {
        EXPECT_FALSE(events_.empty()) << "no such event in the trace";
        return events_.empty() ? -1 : (*events_.front())["t"].get<double>();
    }
    // Time of the first event at or after `t`.
    std::optional<double> firstFrom(double t) const {
        for (double x : times())
            if (x >= t - 1e-9) return x;
        return std::nullopt;
    }
    // The string values of `field`, in order (log texts, ...).
    std::vector<std::string> strings(const char* field) const {
        std::vector<std::string> out;
        for (const ordered_json* e : events_) out.push_back((*e)[field].get<std::string>());
        return out;
    }
    // "name alpha" of every tint, in order ("hand 0", "cutout 1"): what was shown and hidden.
    std::vector<std::string> tintSummary() const {
        std::vector<std::string> out;
        for (const ordered_json* e : events_)
            if ((*e)["ev"] == "tint")
                out.push_back((*e)["name"].get<std::string>() + " " +
                              std::to_string((*e)["rgba"][3].get<int>()));
        return out;
    }
    std::vector<int> ints(const char* field) const {
        std::vector<int> out;
        for (const ordered_json* e : events_) out.push_back((*e)[field].get<int>());
        return out;
    }
    std::vector<bool> bools(const char* field) const {
        std::vector<bool> out;
        for (const ordered_json* e : events_) out.push_back((*e)[field].get<bool>());
        return out;
    }

   private:
    Trace() = default;
    std::vector<const ordered_json*> events_;
};

// ---- Event predicates for tables -------------------------------------------------------

inline TracePred is(const char* key, ordered_json value) {
    return [=](const ordered_json& e) { return e.contains(key) && e[key] == value; };
}
inline bool on(const ordered_json& e) {
    return e["on"] == true;
}
inline bool off(const ordered_json& e) {
    return e["on"] == false;
}
inline bool shown(const ordered_json& e) {
    return e["rgba"][3] == 1.0;
}
inline bool hidden(const ordered_json& e) {
    return e["rgba"][3] == 0.0;
}
inline TracePred plays() {
    return is("op", "play");
}
inline TracePred stops() {
    return is("op", "stop");
}
// A `set` of the local scale whose y is `y` (a flip of a roller).
inline TracePred scaleY(double y) {
    return [=](const ordered_json& e) { return e["what"] == "localScale" && e["value"][1] == y; };
}
// A tween of `kind` with target `value` on `axis`, lasting `time`, on curve `ease`.
inline TracePred tween(const char* kind, const char* axis, double value, double time,
                       const char* ease, bool local) {
    return [=](const ordered_json& e) {
        return e["kind"] == kind && e.contains(axis) &&
               std::abs(e[axis].get<double>() - value) < 1e-5 && e.contains("time") &&
               std::abs(e["time"].get<double>() - time) < 1e-5 && e["easetype"] == ease &&
               e.value("islocal", false) == local;
    };
}

// ---- Timeline tables -------------------------------------------------------------------

// One row: the first `ev` event on `name` that `pred` accepts, at or after the base time
// named `base`, happens `offset` seconds after it.
struct TimelineRow {
    const char* base;
    double offset;
    const char* ev;
    const char* name;
    TracePred pred;
};

inline void expectTimeline(const Trace& trace, const std::map<std::string, double>& bases,
                           std::span<const TimelineRow> rows, double tolerance = 1e-5) {
    for (const TimelineRow& r : rows) {
        SCOPED_TRACE(std::string(r.ev) + " " + r.name + " at " + r.base + " +" +
                     std::to_string(r.offset));
        const auto base = bases.find(r.base);
        ASSERT_NE(base, bases.end()) << "no base time named " << r.base;
        const std::optional<double> t =
            trace.ev(r.ev).name(r.name).where(r.pred).firstFrom(base->second);
        ASSERT_TRUE(t.has_value());
        EXPECT_NEAR(*t - base->second, r.offset, tolerance);
    }
}

// The same times, each within a microsecond (the trace keeps six decimals).
inline void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "time " << i + 1 << " of " << actual.size();
}

// Whether the frame ending at game time `t` (frames of TestWorld::kDt) is the first at or past
// `at`: for sampling the world once at a moment of a timeline.
inline bool crossed(double t, double at) {
    return t >= at - 1e-9 && t < at + TestWorld::kDt - 1e-9;
}

// ---- Drawing order ---------------------------------------------------------------------

// Whether `held` is drawn over everything else that is drawn now (hidden things, such as the
// grown-ups' gate waiting above every scene, do not count).
inline bool drawnOnTop(World& w, const SceneObject& held) {
    for (const auto& o : w.objects())
        if (o.get() != &held && o->renderer && o->renderer->visible && w.activeInHierarchy(*o) &&
            (!o->sprite || o->sprite->tint.a > 0) &&
            o->renderer->sortingOrder >= held.renderer->sortingOrder)
            return false;
    return true;
}

// ---- Scripted input --------------------------------------------------------------------

// Builds scripted input in the game's own format (README, "Scripted input").
class Script {
   public:
    Script& scene(int index) { return line("scene " + std::to_string(index)); }
    Script& press(double at, std::string_view object) {
        return line(time(at) + " press " + std::string(object));
    }
    Script& drag(double at, std::string_view object, std::string_view target, double seconds) {
        return line(time(at) + " drag " + std::string(object) + " " + std::string(target) + " " +
                    time(seconds));
    }
    Script& pause(double at) { return line(time(at) + " pause"); }
    Script& resume(double at) { return line(time(at) + " resume"); }
    Script& down(double at, int x, int y) { return pointer(at, "down", x, y); }
    Script& move(double at, int x, int y) { return pointer(at, "move", x, y); }
    Script& up(double at, int x, int y) { return pointer(at, "up", x, y); }
    const std::string& text() const { return text_; }

   private:
    static std::string time(double t) {
        std::ostringstream s;
        s << t;
        return s.str();
    }
    Script& pointer(double at, const char* op, int x, int y) {
        return line(time(at) + " " + op + " " + std::to_string(x) + " " + std::to_string(y));
    }
    Script& line(const std::string& l) {
        text_ += l + "\n";
        return *this;
    }
    std::string text_;
};

// ---- A scripted run of the shipped scenes ----------------------------------------------

// Plays shipped scenes (GameStage) with a script through the pointer path, in the game's own
// frame step (app/frame_step.hpp): a script of times (Script), or one that acts when a
// control is live (LiveScript).
struct ScriptedRun {
    GameStage stage;
    std::optional<PauseControl> pause;
    std::optional<InputPlayer> player;
    std::optional<LiveScript> live;
    // Called after every scene load, after the player has seen it.
    std::function<void(int index)> onLoad;
    // Called once the world exists, before the launch.
    std::function<void(World&)> beforeLaunch;

    ScriptedRun(const std::vector<int>& shipped, const std::vector<int>& standIns)
        : stage(shipped, standIns) {}

    World& world() { return stage.world(); }
    Trace trace() const { return Trace(stage.tw.trace.events); }
    // The whole trace of the run against the recording of `station` (support/recorded_trace.hpp).
    void expectRecorded(std::string_view station) const {
        expectRecordedTrace(stage.tw.trace.events, station);
    }

    // Launches scene `launchIndex` and plays `script` until `done` says so (or `maxSeconds`).
    void play(std::string_view script, int launchIndex, const std::function<bool(World&)>& done,
              double maxSeconds = 120) {
        const ScriptResult parsed = parseInputScript(script, "script.txt");
        ASSERT_EQ(parsed.error, "");
        run(parsed.actions, launchIndex, done, maxSeconds);
    }
    // The same with a script that acts when a control is live; every one of its steps must
    // have acted by the end.
    void play(const LiveScript& script, int launchIndex, const std::function<bool(World&)>& done,
              double maxSeconds = 120) {
        live.emplace(script);
        run({}, launchIndex, done, maxSeconds);
        EXPECT_TRUE(live->finished()) << "the script still waits to " << live->waitingFor();
    }
    // Both: `timed` on the run's clock (the game going away and coming back, say) and a child
    // who acts when a control is live, on game time.
    void play(std::string_view timed, const LiveScript& script, int launchIndex,
              const std::function<bool(World&)>& done, double maxSeconds = 120) {
        const ScriptResult parsed = parseInputScript(timed, "script.txt");
        ASSERT_EQ(parsed.error, "");
        live.emplace(script);
        run(parsed.actions, launchIndex, done, maxSeconds);
        EXPECT_TRUE(live->finished()) << "the script still waits to " << live->waitingFor();
    }

   private:
    void run(std::vector<ScriptAction> actions, int launchIndex,
             const std::function<bool(World&)>& done, double maxSeconds) {
        player.emplace(std::move(actions));
        World& w = stage.make();
        pause.emplace(w, kPauseAd);
        player->setPause(&*pause);
        w.onSceneLoaded = [this](int index) {
            player->sceneLoaded(index, pause->runSeconds());
            if (onLoad) onLoad(index);
        };
        if (beforeLaunch) beforeLaunch(w);
        w.launch(launchIndex);
        const FrameActors actors{.script = &*player, .other = live ? &*live : nullptr};
        // The run's clock steps on while a script pauses the game, as the runner's does.
        while (pause->runSeconds() < maxSeconds && !done(w))
            stepFrame(w, *pause, actors, TestWorld::kDt);
    }
};

// A stop condition: scene `index` has loaded and `afterSeconds` more have passed.
inline std::function<bool(World&)> untilLoaded(int index, double afterSeconds,
                                               const ScriptedRun& run) {
    return [index, afterSeconds, &run](World& w) {
        const auto loads = run.stage.loadTimes(index);
        return w.currentSceneIndex() == index && !loads.empty() &&
               w.time() >= loads.front() + afterSeconds;
    };
}

// One station's visit by a scripted child, with what its tests read back from its scene.
struct StationVisit {
    int scene;
    ScriptedRun run;

    StationVisit(int index, const std::vector<int>& shipped, const std::vector<int>& standIns)
        : scene(index), run(shipped, standIns) {}

    Trace trace() const { return run.trace().inScene(scene); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
    // When step `step` of the live script acted.
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    // The taps (pointer releases) that landed on `control`, lit or dark.
    std::size_t tapsOn(std::string_view control) const {
        return trace()
            .ev("input")
            .where(is("op", "up"))
            .where(is("object", std::string(control)))
            .size();
    }
    // The on/off switches of a button, in order.
    std::vector<bool> switches(std::string_view button) const {
        return trace().ev("button").name(button).bools("on");
    }
    // "name alpha" of every tint the controller set (not the glows), in order.
    std::vector<std::string> tints() const { return trace().withoutGlows().tintSummary(); }
    // Whether a control of the scene has lit since the last call: call it once a frame to read
    // the live scene in the frame each control lights.
    bool aControlLit() {
        const std::size_t lit = trace().ev("button").where(on).size();
        const bool more = lit > lights_;
        lights_ = lit;
        return more;
    }

   private:
    std::size_t lights_ = 0;
};

}  // namespace al::test
