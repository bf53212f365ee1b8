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

}  // namespace
}  // namespace al
