// The monkey: what it never touches, the fingers it uses, its pauses through the run's
// PauseControl; and the soak: the monkey on top of the autoplay through the whole shipped line,
// as the command line runs it, with three seeds.
#include "app/monkey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/pause_causes.hpp"
#include "app/runner.hpp"
#include "support/game_stage.hpp"
#include "support/station_kit.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;
using test::Trace;

struct Buttons : Behaviour {
    static constexpr std::string_view kType = "Buttons";
    void tapped() {}
    void rateFunction() {}
    void soundFunction() {}
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Buttons, tapped), AL_METHOD(Buttons, rateFunction),
                                       AL_METHOD(Buttons, soundFunction)};
        return table;
    }
};

// Rate covers the middle of the screen, with a button of each other kind beside it and one
// that is not lit: random taps and presses land on all of them.
constexpr std::string_view kScene = R"({"objects": [
    {"name": "c", "behaviours": [{"type": "Buttons"}]},
    {"name": "rate", "sprite": {"image": "b", "size": [8, 6]}, "collider": {},
     "button": {"handler": "rateFunction", "target": "c"}},
    {"name": "sound", "position": [-6.5, 3, 0], "sprite": {"image": "b", "size": [3, 3]},
     "collider": {}, "button": {"handler": "soundFunction", "target": "c"}},
    {"name": "a", "position": [6.5, -3, 0], "sprite": {"image": "b", "size": [3, 3]},
     "collider": {}, "button": {"handler": "tapped", "target": "c"}},
    {"name": "off", "position": [-6.5, -3, 0], "sprite": {"image": "b", "size": [3, 3]},
     "collider": {}, "button": {"handler": "tapped", "target": "c", "enabled": false}}]})";

// The monkey alone on kScene for `seconds` of the run's clock, as the runner drives it.
struct MonkeyRun {
    TestWorld tw;
    std::optional<Monkey> monkey;

    MonkeyRun(MonkeySettings settings, double seconds) {
        tw.registry.add<Buttons>();
        tw.scene(0, std::string(kScene));
        World& w = tw.launch(0);
        monkey.emplace(std::move(settings));
        PauseControl pause(w, kPauseAd);
        while (pause.runSeconds() < seconds) {
            monkey->beforeFrame(w, pause, pause.runSeconds() + TestWorld::kDt);
            pause.step(TestWorld::kDt);
        }
    }
    Trace trace() const { return Trace(tw.trace.events); }
};

TEST(Monkey, NeverTouchesASparedButtonButEverythingElse) {
    struct Case {
        std::vector<std::string> spared;
        std::vector<std::string> pressed;  // handlers, each pressed at least once
    } cases[] = {
        {{"rateFunction"}, {"tapped", "soundFunction"}},
        {{"rateFunction", "soundFunction"}, {"tapped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spared.size());
        const MonkeyRun run({.seed = 3, .actionsPerSecond = 20, .spared = c.spared}, 120);
        const std::vector<std::string> pressed = run.trace().ev("press").strings("handler");
        for (const std::string& spared : c.spared)
            EXPECT_EQ(std::count(pressed.begin(), pressed.end(), spared), 0) << spared;
        for (const std::string& handler : c.pressed)
            EXPECT_GT(std::count(pressed.begin(), pressed.end(), handler), 0) << handler;
        EXPECT_GT(run.monkey->spared(), 10u) << "rate is most of the screen";
        // Down on the button that is not lit, too.
        EXPECT_FALSE(run.trace().ev("input").where(test::is("object", "off")).empty());
    }
}

// Its fingers are its own (never 0, the autoplay's and the mouse's), it uses more than one,
// and it does every kind of thing.
TEST(Monkey, UsesFingersOtherThanTheFirstAndEveryKindOfAction) {
    const MonkeyRun run({.seed = 5, .actionsPerSecond = 10}, 300);
    const Trace inputs = run.trace().ev("input");
    ASSERT_GT(inputs.size(), 1000u);
    std::set<int> fingers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(inputs[i].contains("finger")) << inputs[i].dump();
        fingers.insert(inputs[i]["finger"].get<int>());
    }
    EXPECT_EQ(fingers.count(0), 0u);
    EXPECT_GE(fingers.size(), 3u);
    for (std::size_t kind = 0; kind < Monkey::kKinds; ++kind)
        EXPECT_GT(run.monkey->count(static_cast<Monkey::Kind>(kind)), 0u) << kind;
}

// It sends the game away through the run's PauseControl and always brings it back: a pause
// and its resume, cause "monkey", then the game runs on; game time stood still meanwhile.
TEST(Monkey, PausesTheGameAsAnAppAwayAndAlwaysResumesIt) {
    const MonkeyRun run({.seed = 7, .actionsPerSecond = 10, .pauseMaxSeconds = 1}, 120);
    const Trace holds =
        run.trace().where([](const auto& e) { return e["ev"] == "pause" || e["ev"] == "resume"; });
    ASSERT_GE(holds.size(), 10u);
    for (std::size_t i = 0; i < holds.size(); ++i) {
        EXPECT_EQ(holds[i]["ev"], i % 2 == 0 ? "pause" : "resume") << i;
        EXPECT_EQ(holds[i]["cause"], "monkey");
    }
    EXPECT_EQ(holds.size() % 2, 0u) << "the last pause ended within its second";
    EXPECT_GT(run.monkey->pausedSeconds(), 1.0);
    EXPECT_NEAR(run.tw.world->time() + run.monkey->pausedSeconds(), 120, 1.5)
        << "game time stands still while away";
}

// On the shipped title (play spared, so it stays there) it presses rate again and again where
// the grown-ups' gate asks first, and answers wrong or closes every question, at a rate that
// puts its other fingers on the gate's buttons too, the right answer among them, and on play
// in the frame the gate goes: nothing opens, play is never pressed. Without the gate it never
// presses rate at all.
TEST(Monkey, PressesRateOnlyBehindTheGateAndNeverOpensTheStorePage) {
    for (const bool gate : {true, false}) {
        SCOPED_TRACE(gate ? "gate" : "no gate");
        test::GameStage stage({0}, {1});
        stage.tw.parentalGate = gate;
        World& w = stage.make();
        w.launch(0);
        Monkey monkey({.seed = 11,
                       .actionsPerSecond = 20,
                       .spared = {"rateFunction", "playFunction"},
                       .pauseMaxSeconds = 0.5});
        PauseControl pause(w, kPauseAd);
        while (pause.runSeconds() < 300) {
            monkey.beforeFrame(w, pause, pause.runSeconds() + TestWorld::kDt);
            pause.step(TestWorld::kDt);
        }
        const Trace trace(stage.tw.trace.events);
        const std::vector<std::string> pressed = trace.ev("press").strings("name");
        const auto count = [&](const char* name) {
            return std::count(pressed.begin(), pressed.end(), name);
        };
        EXPECT_TRUE(stage.tw.platform.urls.opened().empty());
        EXPECT_TRUE(trace.ev("open_url").empty());
        EXPECT_TRUE(trace.ev("gate").where(test::is("op", "passed")).empty());
        EXPECT_TRUE(stage.tw.errors().empty()) << stage.tw.errors().front();
        EXPECT_EQ(count("playButton"), 0);
        EXPECT_EQ(w.currentSceneIndex(), 0);
        if (!gate) {
            EXPECT_EQ(monkey.ratePresses(), 0u);
            EXPECT_EQ(count("rateButton"), 0);
            continue;
        }
        EXPECT_GE(count("rateButton"), 20);
        EXPECT_GE(monkey.ratePresses(), static_cast<std::size_t>(count("rateButton")));
        const std::size_t shown = trace.ev("gate").where(test::is("op", "shown")).size();
        EXPECT_EQ(shown, static_cast<std::size_t>(count("rateButton")));
        EXPECT_EQ(trace.ev("gate").where(test::is("op", "failed")).size() +
                      trace.ev("gate").where(test::is("op", "closed")).size(),
                  shown)
            << "every question answered wrong or closed";
        EXPECT_GT(count("gateClose"), 0);
        EXPECT_GT(monkey.gateAnswers(), 0u);
        EXPECT_GT(monkey.spared(), 0u) << "touches that would have come down on the right answer";
    }
}

// The game itself, as `--headless --autoplay --monkey --loops 1 --seed S` runs it: the line is
// played to its end (exit 0) with no error line at all (the shipped scenes have every object
// they name, so any is a fault), whatever the monkey did meanwhile, rate pressed among it, and
// nothing leaves the game; one seed twice writes the same trace.
TEST(MonkeySoak, ThreeSeedsPlayTheWholeLineWithNoErrorLine) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() /
        ("al_monkey_soak_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    auto play = [&](const char* seed, const std::string& trace, std::string& out) {
        std::vector<std::string_view> args{"--headless", "--autoplay", "--monkey", "--loops",
                                           "1",          "--seed",     seed};
        if (!trace.empty()) args.insert(args.end(), {"--trace", trace});
        const OptionsResult parsed = parseOptions(args);
        EXPECT_TRUE(parsed.options) << parsed.error;
        std::ostringstream o, err;
        const int code = runGame(*parsed.options, o, err);
        out = o.str();
        EXPECT_EQ(err.str(), "") << "seed " << seed;
        return code;
    };
    std::size_t ratePresses = 0;
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        std::string out;
        ASSERT_EQ(play(seed, "", out), 0) << out;
        EXPECT_NE(out.find("autoplay: played the line"), std::string::npos) << out;
        std::istringstream lines(out);
        int loops = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("autoplay: loop ", 0) == 0) {
                ++loops;
                EXPECT_NE(line.find(" 12 13 14), 0 errors"), std::string::npos) << line;
            }
            if (line.rfind("monkey: ", 0) == 0) {
                EXPECT_EQ(line.find(" 0 pauses)"), std::string::npos) << line;
                const std::size_t on = line.find(" on rate, ");
                ASSERT_NE(on, std::string::npos) << line;
                ratePresses += std::stoul(line.substr(line.rfind(", ", on) + 2));
            }
        }
        EXPECT_GE(loops, 1);
        EXPECT_NE(out.find("\nmonkey: "), std::string::npos);
    }
    EXPECT_GT(ratePresses, 0u) << "the soak presses rate (behind the grown-ups' gate)";
    std::string traces[2], out;
    for (int run = 0; run < 2; ++run) {
        const std::string file = (dir / ("trace" + std::to_string(run) + ".jsonl")).string();
        ASSERT_EQ(play("4", file, out), 0);
        std::ifstream in(file, std::ios::binary);
        traces[run].assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove_all(dir);
    EXPECT_NE(traces[0].find("\"cause\":\"monkey\""), std::string::npos);
    EXPECT_EQ(traces[0].find("\"ev\":\"open_url\""), std::string::npos) << "nothing left the game";
    EXPECT_TRUE(traces[0] == traces[1]) << "the same seed plays the same run";
}

}  // namespace
}  // namespace al
