// What a routine awaits besides a wait: a tween's end however it comes, a timer, a signal and
// the first of several, each resuming in its stage of the frame (read from the order of the
// log lines against a delayed call and a plain wait due at the same moment).
#include "core/await.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

struct Probe;

// One case: the routine under test and what happens to it from outside, by a delayed call.
struct Case {
    const char* what;
    StepRoutine (Probe::*routine)();
    const Method* disturb;  // called at `at` seconds; null: nothing happens
    double at;
    std::vector<std::pair<std::string, double>> logs;  // (text, game time) in trace order
};

struct Probe : Behaviour {
    static constexpr std::string_view kType = "Probe";
    static inline const Case* current = nullptr;
    Signal signal;

    void start() override {
        // The marker first, then the disturbance, then the awaits: at an equal due time the
        // calls run in that order.
        CallLater<&Probe::marker>(0.5);
        if (current->disturb != nullptr) world().callLater(*this, *current->disturb, current->at);
        startRoutine((this->*current->routine)(), current->what);
        startRoutine<&Probe::plainWait>();
    }

    // A delayed call and a plain wait due at 0.5 s, where the half-second awaits end.
    void marker() { log("call"); }
    StepRoutine plainWait() {
        co_await wait(0.5);
        log("step");
    }

    Tween halfSecondMove() { return obj("box").move({.x = 5, .time = 0.5f, .easetype = linear}); }
    StepRoutine tweenEnd() {
        const Tween t = halfSecondMove();
        log(co_await t ? "ended" : "cut short");
    }
    StepRoutine tweenEndWithTheSteps() {
        const Tween t = halfSecondMove();
        log(co_await endOf(t) ? "ended" : "cut short");
    }
    // The awaited tween is the twin of one that runs: the tween rules drop it as it begins.
    StepRoutine twin() {
        halfSecondMove();
        const Tween t = halfSecondMove();
        log(co_await t ? "ended" : "cut short");
    }
    StepRoutine signalOrTimer() {
        log("first " + std::to_string(co_await firstOf(signal, seconds(0.5))));
        co_await seconds(2.0);  // awaiting again: a loser must not end this one
        log("done");
    }
    StepRoutine timerOrTween() {
        const Tween t = halfSecondMove();
        log("first " + std::to_string(co_await firstOf(seconds(0.5), t)));
        co_await seconds(2.0);
        log("done");
    }

    void replaceBox() { obj("box").move({.x = -5, .time = 0.5f, .easetype = linear}); }
    void stopBox() { obj("box").stopTweens(); }
    void pauseBox() {
        obj("box").pauseTweens();
        CallLater<&Probe::resumeBox>(0.8);
    }
    void resumeBox() { obj("box").resumeTweens(); }
    void fire() { signal.fire(); }
    StepRoutine fireFromAStep() {
        co_await wait(0.2);
        signal.fire();
    }
    void leave() { loadScene(1); }

    MethodTable methods() const override {
        static const Method table[] = {
            AL_METHOD(Probe, marker),  AL_METHOD(Probe, plainWait), AL_METHOD(Probe, replaceBox),
            AL_METHOD(Probe, stopBox), AL_METHOD(Probe, pauseBox),  AL_METHOD(Probe, resumeBox),
            AL_METHOD(Probe, fire),    AL_METHOD(Probe, leave),
        };
        return table;
    }
};

// Frames are 0.1 s apart; a tween added at the load first moves in the frame at 0.1 s.
TEST(Await, EachThingEndsTheWaitInItsStageAndTheFirstOfSeveralWithdrawsTheRest) {
    const Case cases[] = {
        // The end resumes at the completion's place: before the calls and steps of its frame.
        {"a tween's end",
         &Probe::tweenEnd,
         nullptr,
         0,
         {{"ended", 0.5}, {"call", 0.5}, {"step", 0.5}}},
        // Replaced as the new tween begins (the tween stage of the next frame): the routine
        // resumes with that frame's steps.
        {"replaced",
         &Probe::tweenEnd,
         &kMethod<&Probe::replaceBox>,
         0.2,
         {{"cut short", 0.3}, {"call", 0.5}, {"step", 0.5}}},
        {"dropped", &Probe::twin, nullptr, 0, {{"cut short", 0.1}, {"call", 0.5}, {"step", 0.5}}},
        {"stopped",
         &Probe::tweenEnd,
         &kMethod<&Probe::stopBox>,
         0.2,
         {{"cut short", 0.2}, {"call", 0.5}, {"step", 0.5}}},
        // Paused from 0.2 s to 1.0 s: the 0.3 s the tween had left run from 1.1 s on.
        {"paused holds",
         &Probe::tweenEnd,
         &kMethod<&Probe::pauseBox>,
         0.2,
         {{"call", 0.5}, {"step", 0.5}, {"ended", 1.3}}},
        // The load at the end of the frame at 0.2 s: nothing of the scene runs again.
        {"a scene load", &Probe::tweenEnd, &kMethod<&Probe::leave>, 0.2, {}},
        {"the signal first",
         &Probe::signalOrTimer,
         &kMethod<&Probe::fire>,
         0.3,
         {{"first 0", 0.3}, {"call", 0.5}, {"step", 0.5}, {"done", 2.3}}},
        // Fired by another routine's step, started by the call at 0.1 s: it resumes there.
        {"the signal from a step",
         &Probe::signalOrTimer,
         &kMethod<&Probe::fireFromAStep>,
         0.1,
         {{"first 0", 0.3}, {"call", 0.5}, {"step", 0.5}, {"done", 2.3}}},
        // The timer runs among the delayed calls, after the marker scheduled before it; the
        // signal fired later wakes nothing.
        {"the timer first",
         &Probe::signalOrTimer,
         &kMethod<&Probe::fire>,
         0.7,
         {{"call", 0.5}, {"first 1", 0.5}, {"step", 0.5}, {"done", 2.5}}},
        // Both in one frame: the one earlier in the frame's order wins, whatever its place.
        {"signal and timer in one frame",
         &Probe::signalOrTimer,
         &kMethod<&Probe::fire>,
         0.5,
         {{"call", 0.5}, {"first 0", 0.5}, {"step", 0.5}, {"done", 2.5}}},
        {"tween and timer in one frame",
         &Probe::timerOrTween,
         nullptr,
         0,
         {{"first 1", 0.5}, {"call", 0.5}, {"step", 0.5}, {"done", 2.5}}},
        // Taken as a wait of its length: with the steps, in the order the routines started.
        {"a tween's end with the steps",
         &Probe::tweenEndWithTheSteps,
         nullptr,
         0,
         {{"call", 0.5}, {"ended", 0.5}, {"step", 0.5}}},
        {"replaced, with the steps",
         &Probe::tweenEndWithTheSteps,
         &kMethod<&Probe::replaceBox>,
         0.2,
         {{"cut short", 0.3}, {"call", 0.5}, {"step", 0.5}}},
        {"paused holds, with the steps",
         &Probe::tweenEndWithTheSteps,
         &kMethod<&Probe::pauseBox>,
         0.2,
         {{"call", 0.5}, {"step", 0.5}, {"ended", 1.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        tw.registry.add<Probe>();
        tw.scene(0, R"({"objects": [{"name": "box"},
                                    {"name": "probe", "behaviours": [{"type": "Probe"}]}]})");
        tw.scene(1, R"({"objects": []})");
        tw.dtSeconds = 0.1;
        Probe::current = &c;
        tw.launch(0);
        tw.runUntil(3.0);
        ASSERT_TRUE(tw.errors().empty()) << tw.errors().front();
        std::vector<std::pair<std::string, double>> got;
        for (const auto& e : tw.trace.of("log")) got.emplace_back(e["text"], e["t"].get<double>());
        ASSERT_EQ(got.size(), c.logs.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first, c.logs[k].first) << "line " << k;
            EXPECT_NEAR(got[k].second, c.logs[k].second, 1e-6) << got[k].first;
        }
        EXPECT_EQ(tw.world->scheduler().callCount(), 0u) << "a timer that lost stays behind";
        EXPECT_EQ(tw.world->scheduler().routineCount(), 0u);
    }
    Probe::current = nullptr;
}

// A routine that moves a box on, step after step, either awaiting each tween's end or waiting
// its delay + length, and notes when each step after one runs: its due time and the frame's.
struct Pacer : Behaviour {
    static constexpr std::string_view kType = "Pacer";
    enum class Form { wait, tween, endOf };
    struct Config {
        Form form;
        float delay, time;
        int steps;
    };
    static inline Config config{};
    static inline std::vector<std::pair<double, double>> steps;  // (due, frame time)

    void start() override { startRoutine<&Pacer::pace>(); }
    StepRoutine pace() {
        for (int k = 0; k < config.steps; ++k) {
            const TweenParams p{.x = static_cast<float>(k + 1),
                                .time = config.time,
                                .delay = config.delay,
                                .easetype = linear};
            if (config.form == Form::wait) {
                obj("box").move(p);
                co_await wait(static_cast<double>(config.delay) + config.time);
            } else if (config.form == Form::tween) {
                const Tween t = obj("box").move(p);
                co_await t;
            } else {
                const Tween t = obj("box").move(p);
                co_await endOf(t);
            }
            steps.emplace_back(world().scheduler().now(), world().time());
        }
    }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Pacer, pace)};
        return table;
    }
};

// Plays Pacer with frames cycling through `frameSteps` until every step ran.
std::vector<std::pair<double, double>> pace(const Pacer::Config& config,
                                            const std::vector<double>& frameSteps) {
    Pacer::config = config;
    Pacer::steps.clear();
    TestWorld tw;
    tw.registry.add<Pacer>();
    tw.scene(0, R"({"objects": [{"name": "box"},
                                {"name": "pacer", "behaviours": [{"type": "Pacer"}]}]})");
    tw.launch(0);
    const auto wanted = static_cast<std::size_t>(config.steps);
    for (std::size_t f = 0; Pacer::steps.size() < wanted && f < 100000; ++f)
        tw.world->frame(frameSteps[f % frameSteps.size()]);
    EXPECT_TRUE(tw.errors().empty());
    return Pacer::steps;
}

// Awaiting a tween, at its completion's place or with the steps, keeps the routine on its
// timeline as waiting the tween's delay + length does: whatever frames the window gives,
// every step is due where the wait form's is and runs in the same frame, so nothing drifts
// along the steps. (Counted from the frames they ran in instead, 60 steps of alternating
// frames end a second late.)
TEST(Await, AwaitedTweensKeepToTheTimelineAsTheirWaitsDoWhateverTheFrames) {
    struct Row {
        const char* what;
        float delay, time;
        std::vector<double> frameSteps;
    };
    const Row rows[] = {
        {"even 60 fps", 0, 0.25f, {1.0 / 60}},
        {"even 60 fps, with a delay", 0.1f, 0.15f, {1.0 / 60}},
        {"alternating 1/30 and 1/90 s", 0, 0.25f, {1.0 / 30, 1.0 / 90}},
        {"alternating, with a delay", 0.1f, 0.15f, {1.0 / 30, 1.0 / 90}},
        {"four uneven frame steps", 0, 0.21f, {1.0 / 30, 1.0 / 90, 1.0 / 45, 1.0 / 120}},
    };
    constexpr int kSteps = 60;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto waited = pace({Pacer::Form::wait, row.delay, row.time, kSteps}, row.frameSteps);
        ASSERT_EQ(waited.size(), static_cast<std::size_t>(kSteps));
        for (const Pacer::Form form : {Pacer::Form::tween, Pacer::Form::endOf}) {
            SCOPED_TRACE(form == Pacer::Form::tween ? "co_await tween" : "co_await endOf(tween)");
            const auto awaited = pace({form, row.delay, row.time, kSteps}, row.frameSteps);
            ASSERT_EQ(awaited.size(), static_cast<std::size_t>(kSteps));
            for (std::size_t k = 0; k < waited.size(); ++k) {
                SCOPED_TRACE("step " + std::to_string(k + 1));
                EXPECT_NEAR(awaited[k].first, waited[k].first, 1e-6) << "due time drifted";
                EXPECT_NEAR(awaited[k].second, waited[k].second, 1e-9) << "ran in another frame";
            }
            EXPECT_NEAR(awaited.back().first, kSteps * (static_cast<double>(row.delay) + row.time),
                        1e-5);
        }
    }
}

}  // namespace
}  // namespace al
