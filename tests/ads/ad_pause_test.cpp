// A full-screen ad holds the game still, as an app on a phone is paused under one: while it is
// up the game's clock, tweens, step routines, delayed calls and sounds stand where they are,
// and they go on from there when it closes. The ad's own clock and its close button work
// meanwhile. With `pausesGame` off the game runs on under the ad.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/networks/sim_screen.hpp"
#include "app/pause_causes.hpp"
#include "tests/ads/ad_stage.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::AdStage;

// Busy from its start: a sound, a 4 s move, a routine that logs every half second and a
// delayed call at 3 s; at 1 s it asks the ad controller for the full-screen ad `show` names.
struct Busy : Behaviour {
    static constexpr std::string_view kType = "Busy";
    std::string show;
    void fields(FieldVisitor& v) override { v.field("show", show); }
    void start() override {
        obj("Busy").play();
        obj("Busy").move({.x = 6.0f, .time = 4.0f, .easetype = linear, .oncomplete = "moved"});
        startRoutine<&Busy::ticks>();
        CallLater<&Busy::later>(3.0);
        CallLater<&Busy::showAd>(1.0);
    }
    StepRoutine ticks() {
        for (int i = 0;; ++i) {
            log("tick " + std::to_string(i));
            co_await wait(0.5);
        }
    }
    void later() { log("later"); }
    void moved() { log("moved"); }
    void showAd() {
        AdController& ads = AdController::Instance(world());
        if (const Method* m = findMethod(ads.methods(), show)) m->call(ads);
    }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Busy, ticks), AL_METHOD(Busy, later),
                                       AL_METHOD(Busy, moved), AL_METHOD(Busy, showAd)};
        return table;
    }
};

std::string busyScene(const std::string& show) {
    return R"({"objects": [
        {"name": "AdObject", "behaviours": [{"type": "AdController"}]},
        {"name": "Busy", "position": [-6, 0, 0], "sprite": {"image": "next", "size": [1, 1]},
         "sound": {"clip": "click"},
         "behaviours": [{"type": "Busy", "fields": {"show": ")" +
           show + R"("}}]},
        {"name": "under", "position": [0, 0, 0], "sprite": {"image": "next", "size": [4, 4]},
         "collider": {}, "button": {"handler": "later", "target": "Busy"}}
    ]})";
}

// One run of the busy scene, stepped through a PauseControl as the game's runner does.
struct BusyRun {
    AdStage stage;
    std::optional<PauseControl> pause;
    struct Step {
        bool paused;
        bool adUp;
        double gameSeconds;
        Vec3 busyAt;
    };
    std::vector<Step> steps;

    BusyRun(const std::string& show, bool pausesGame, bool headless = true) {
        stage.tw.registry.add<Busy>();
        stage.settings.primaryNetwork.network.pausesGame = pausesGame;
        stage.settings.secondaryNetwork.network.pausesGame = pausesGame;
        stage.options.headless = headless;
        stage.tw.scene(0, busyScene(show));
        World& w = stage.make();
        pause.emplace(w, kPauseAd);
        stage.launch(0);
    }
    bool adUp() {
        return stage.primary().fullScreenShowing() || stage.secondary().fullScreenShowing();
    }
    // Steps the run's clock until `done` or `maxRunSeconds` on it.
    void stepUntil(const std::function<bool()>& done, double maxRunSeconds = 30) {
        World& w = *stage.tw.world;
        while (!done() && pause->runSeconds() < maxRunSeconds) {
            pause->step(test::TestWorld::kDt);
            steps.push_back(
                {pause->paused(), adUp(), w.time(), w.worldPosition(w.require("Busy"))});
        }
    }
    void stepToGameTime(double seconds) {
        stepUntil([&] { return stage.tw.world->time() + 1e-9 >= seconds; });
    }
    const std::vector<ordered_json>& events() const { return stage.tw.trace.events; }
    // The game's own events: all but the ad controller's, its log lines and the pauses.
    std::vector<ordered_json> gameEvents() const {
        std::vector<ordered_json> out;
        for (const ordered_json& e : events()) {
            const std::string ev = e["ev"];
            if (ev == "ad" || ev == "pause" || ev == "resume") continue;
            if (ev == "log" && e["text"].get<std::string>().rfind("Handle", 0) == 0) continue;
            out.push_back(e);
        }
        return out;
    }
    std::vector<ordered_json> of(const char* ev) const { return stage.tw.trace.of(ev); }
};

struct HoldCase {
    const char* show;  // the ad controller's call
    bool pausesGame;
    bool primarySwitchOff;  // the app's switch of the primary network turned off after start
    bool holds;             // what should happen
};

TEST(AdPause, AFullScreenAdHoldsTheGameStillAndItGoesOnWhereItStopped) {
    const HoldCase cases[] = {
        {"ShowSecondaryInterstitial", true, false, true},
        {"ShowInterstitialAd", true, false, true},
        {"ShowSecondaryInterstitial", false, false, false},
        {"ShowInterstitialAd", false, false, false},
        {"ShowInterstitialAd", true, true, false},  // the app never asked for it
    };
    // The game's timeline in game time, the same under every ad and with none holding it.
    std::optional<std::vector<ordered_json>> timeline;
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(std::string(c.show) + (c.pausesGame ? " pausing" : " not pausing") +
                     (c.primarySwitchOff ? ", switch off" : ""));
        BusyRun run(c.show, c.pausesGame);
        if (c.primarySwitchOff) run.stage.primary().setAppPauseOnFullScreenAds(false);
        run.stepToGameTime(6.0);
        ASSERT_GE(run.stage.tw.world->time(), 6.0 - 1e-9) << "the game never went on";
        EXPECT_TRUE(run.stage.tw.errors().empty()) << run.stage.tw.errors().front();
        EXPECT_FALSE(run.adUp()) << "the ad closed itself after its time";

        const auto pauses = run.of("pause"), resumes = run.of("resume");
        const auto& audio = run.stage.tw.platform.audio.holds();
        std::size_t adSteps = 0;
        for (const BusyRun::Step& s : run.steps) adSteps += s.adUp ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(adSteps) * test::TestWorld::kDt, 2.0, 0.02)
            << "the ad's own clock runs on the same under either";
        if (c.holds) {
            ASSERT_EQ(pauses.size(), 1u);
            ASSERT_EQ(resumes.size(), 1u);
            EXPECT_EQ(pauses[0]["cause"], "ad");
            EXPECT_EQ(resumes[0]["cause"], "ad");
            EXPECT_NEAR(pauses[0]["t"].get<double>(), 1.0, test::TestWorld::kDt + 1e-6);
            // Nothing of the game between the two: they stand next to each other in the trace.
            const auto& all = run.events();
            const auto at = std::find(all.begin(), all.end(), pauses[0]);
            ASSERT_NE(at, all.end());
            ASSERT_NE(at + 1, all.end());
            EXPECT_EQ(*(at + 1), resumes[0]);
            EXPECT_EQ(audio, (std::vector<std::string>{"pause", "resume"})) << "sound held";
            EXPECT_NEAR(run.pause->heldByServiceSeconds(), 2.0, test::TestWorld::kDt + 1e-6);
            // Every step under the ad held the clock and the moving object where they were.
            std::optional<BusyRun::Step> first;
            for (const BusyRun::Step& s : run.steps) {
                if (!s.adUp) continue;
                EXPECT_TRUE(s.paused);
                if (!first) first = s;
                EXPECT_EQ(s.gameSeconds, first->gameSeconds);
                EXPECT_EQ(s.busyAt, first->busyAt);
            }
        } else {
            EXPECT_TRUE(pauses.empty());
            EXPECT_TRUE(audio.empty());
            EXPECT_EQ(run.pause->pausedSeconds(), 0);
            // The game ran on under the ad: its clock and the move went on.
            std::vector<BusyRun::Step> under;
            for (const BusyRun::Step& s : run.steps)
                if (s.adUp) under.push_back(s);
            ASSERT_GE(under.size(), 2u);
            const BusyRun::Step *first = &under.front(), *last = &under.back();
            EXPECT_NEAR(last->gameSeconds - first->gameSeconds, 2.0, 0.02);
            EXPECT_GT(last->busyAt.x, first->busyAt.x);
        }
        // The ticks, the move and its end, the delayed call and the sound: at the same game
        // times, event for event, whether the ad held the game or not.
        const std::vector<ordered_json> game = run.gameEvents();
        EXPECT_EQ(std::count_if(game.begin(), game.end(),
                                [](const ordered_json& e) {
                                    return e["ev"] == "log" &&
                                           (e["text"] == "later" || e["text"] == "moved");
                                }),
                  2);
        if (!timeline) {
            timeline = game;
        } else {
            ASSERT_EQ(game.size(), timeline->size());
            for (std::size_t i = 0; i < game.size(); ++i)
                EXPECT_EQ(game[i], (*timeline)[i]) << "event " << i;
        }
    }
}

// Windowed, the ad waits for its close button: the game stays held however long that takes,
// the touches under the ad reach nothing of the scene, and the button closes it while the
// game is paused.
TEST(AdPause, TheCloseButtonClosesTheAdWhileTheGameIsHeld) {
    BusyRun run("ShowSecondaryInterstitial", true, /*headless=*/false);
    run.stepUntil([&] { return run.adUp(); });
    ASSERT_TRUE(run.adUp());
    run.stepUntil([] { return false; }, run.pause->runSeconds() + 10);
    ASSERT_TRUE(run.adUp()) << "it waits for the player";
    ASSERT_TRUE(run.pause->pausedFor(kPauseAd));
    const double heldAt = run.stage.tw.world->time();
    EXPECT_NEAR(heldAt, 1.0, test::TestWorld::kDt + 1e-6);

    auto presses = [&] { return run.of("press").size(); };
    auto oneStep = [&] { run.stepUntil([] { return false; }, run.pause->runSeconds() + 1e-3); };
    run.stage.tap({0, 0});  // on the ad, over the scene's button
    oneStep();
    EXPECT_EQ(presses(), 0u);
    EXPECT_TRUE(run.adUp());
    ASSERT_EQ(run.of("input").size(), 2u) << "the touches under the ad are taken by it";
    EXPECT_EQ(run.of("input").back()["object"], "full-screen ad");

    run.stage.tap(sim::closeButtonBox().centre);
    oneStep();
    EXPECT_FALSE(run.adUp());
    EXPECT_FALSE(run.pause->paused()) << "the game is its own again";
    EXPECT_EQ(run.stage.tw.world->time(), heldAt) << "not a frame ran under the ad";
    const auto inputs = run.of("input");
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[2]["object"], "ad close button");
    EXPECT_EQ(inputs[3]["object"], "ad close button");
    // Between the pause and the resume: only the touches the ad took.
    const auto& all = run.events();
    auto at = std::find_if(all.begin(), all.end(),
                           [](const ordered_json& e) { return e["ev"] == "pause"; });
    ASSERT_NE(at, all.end());
    for (++at; at != all.end() && (*at)["ev"] != "resume"; ++at)
        EXPECT_EQ((*at)["ev"], "input") << at->dump();
    ASSERT_NE(at, all.end());
    EXPECT_EQ((*at)["cause"], "ad");

    run.stepToGameTime(heldAt + 0.5);
    run.stage.tap({0, 0});
    oneStep();
    EXPECT_EQ(presses(), 1u) << "the scene has its touches back";
}

}  // namespace
}  // namespace al
