// The circuit printing game played from the shipped scene data through the pointer path and
// read back from the trace: a won game, a lost game and its replay, misses that still win,
// the edges of the press window, the board printed when the detector is slow to count a
// miss, the last life lost in the tenth move, and the miss detector on its own.
#include "scenes/circuit_game.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::hidden;
using test::is;
using test::off;
using test::on;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::TestWorld;
using test::Trace;
using test::tween;

constexpr int kScene = 15;

// The script of a child who presses every board but the `missed` ones `lateSeconds` after it
// has come in, and when the tenth advance starts for it. A press lands at the earliest in the
// frame after the arrival (input is read before the belt's tween arrives), so a child who
// pressed "at once" is one frame late per board; 0.05 s is a whole number of frames.
struct Plan {
    double lastAdvance = 0;  // from the scene start
    std::string script;
};

Plan plan(const std::set<int>& missed, bool pressNext = true, double lateSeconds = 0.05) {
    Plan p;
    test::Script s;
    s.scene(kScene);
    double at = 3.0;
    for (int n = 1; n <= script4_1::kBoards; ++n) {
        if (missed.contains(n)) {
            p.lastAdvance = at + 4.0;
            at += 4.5;
        } else {
            s.press(at + lateSeconds, "onPress");
            p.lastAdvance = at + lateSeconds + 2.4;
            at += lateSeconds + 2.9;
        }
    }
    // The celebration makes "next" pressable 2.0 s after the tenth advance; the child presses
    // it, and again 0.3 s later.
    if (pressNext) s.press(p.lastAdvance + 2.5, "next").press(p.lastAdvance + 2.8, "next");
    p.script = s.text();
    return p;
}

// The run's counters right after each start of scene 15.
struct Counters {
    int lives, leftItems, i;
};

struct Game {
    ScriptedRun run{{0, kScene}, {6}};
    std::vector<Counters> atStart;

    explicit Game(std::string sceneText = {}) {
        if (!sceneText.empty()) run.stage.tw.scene(kScene, std::move(sceneText));
        run.onLoad = [this](int index) {
            if (index != kScene) return;
            const auto& c = runState(run.world()).script4_1;
            atStart.push_back({c.lives, c.leftItems, c.i});
        };
    }
    // Plays until scene 6 has loaded and a second more has passed, or `maxSeconds`.
    void play(const std::string& script, double maxSeconds = 60) {
        run.play(script, kScene, test::untilLoaded(6, 1.0, run), maxSeconds);
    }
    void playFor(const std::string& script, double seconds) {
        run.play(
            script, kScene, [](World&) { return false; }, seconds);
    }
    Trace trace() const { return run.trace(); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const test::TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
    // Names of the boards whose circuit picture was shown, in order.
    std::vector<std::string> printed() const {
        std::vector<std::string> out;
        const Trace t = trace().ev("tint").where(shown);
        for (std::size_t k = 0; k < t.size(); ++k) {
            const std::string name = t[k]["name"];
            if (name.starts_with("board")) out.push_back(name);
        }
        return out;
    }
    std::vector<std::string> texts(const char* label) const {
        return trace().ev("text").name(label).strings("value");
    }
    SceneObject& object(std::string_view name) { return run.world().require(name); }
};

std::vector<std::string> boardNames(const std::set<int>& except = {}) {
    std::vector<std::string> out;
    for (int n = 1; n <= script4_1::kBoards; ++n)
        if (!except.contains(n)) out.push_back("board" + std::to_string(n));
    return out;
}

// A tween with the given delay, on top of `tween(...)`.
test::TracePred delayed(test::TracePred base, double delaySeconds) {
    return [=](const ordered_json& e) {
        return base(e) && std::abs(e.value("delay", 0.0) - delaySeconds) < 1e-5;
    };
}

TEST(CircuitGame, APerfectGamePrintsEveryBoardInOrderAndLeadsOnToBoardPicking) {
    const Plan p = plan({});
    Game g;
    g.play(p.script);
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    EXPECT_EQ(g.run.stage.loads(), (std::vector<int>{kScene, 6}));

    EXPECT_EQ(g.printed(), boardNames());
    EXPECT_TRUE(g.texts("lives").empty());
    EXPECT_EQ(g.texts("leftItems"),
              (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // One arrival per board and one advance per board: the intro's move and ten more.
    EXPECT_EQ(g.times("sound", "ding").size(), 10u);
    EXPECT_EQ(g.times("tween", "bottom2", is("kind", "move")).size(), 11u);
    EXPECT_EQ(g.times("press", "onPress").size(), 10u);

    // Pressed the moment each board came in, "next" would work at 33.5 s; this child is
    // 0.05 s late at each of the ten boards.
    const double start = g.run.stage.loadTimes(kScene).at(0);
    const auto nextOn = g.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_NEAR(nextOn[0] - start, 33.5 + 10 * 0.05, 1e-5);
    // Two presses on "next": scene 6 once, 1.0 s after the first.
    const auto nextPresses = g.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u);
    EXPECT_EQ(g.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(g.run.stage.loadTimes(6).size(), 1u);
    EXPECT_NEAR(g.run.stage.loadTimes(6)[0] - nextPresses[0], 1.0, 1e-5);
}

// Every timed action of a won game against the scene start, the first press, the last press
// and the press on "next".
TEST(CircuitGame, EveryActionOfAWonGameAtItsTime) {
    const Plan p = plan({});
    Game g;
    g.play(p.script);
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    const test::TimelineRow rows[] = {
        // The start handler, then the first board's arrival.
        {"start", 0, "button", "replay", off},
        {"start", 0, "visible", "replay", off},
        {"start", 0, "tint", "board1", hidden},
        {"start", 0, "tint", "board10", hidden},
        {"start", 0, "button", "onPress", off},
        {"start", 0, "tint", "hand", hidden},
        {"start", 0, "sound", "railsSound", plays()},
        {"start", 0, "tween", "bottom2", tween("move", "x", 9.5, 3, "linear", true)},
        {"start", 0, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 3.0, "sound", "railsSound", stops()},
        {"start", 3.0, "sound", "ding", plays()},
        {"start", 3.0, "tint", "hand", shown},
        {"start", 3.0, "button", "onPress", on},
        // The first board printed, and the belt bringing the second.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "tint", "hand", hidden},
        {"press1", 0, "button", "onPress", off},
        {"press1", 0, "tween", "press",
         delayed(tween("move", "y", -1.9, 0.7, "linear", true), 0.4)},
        {"press1", 1.1, "sound", "wheelSound", plays()},
        {"press1", 1.1, "tint", "board1", shown},
        {"press1", 1.1, "collider", "circuit1", off},
        {"press1", 1.1, "tween", "press",
         delayed(tween("move", "y", -0.8, 0.7, "linear", true), 0.4)},
        {"press1", 2.4, "text", "leftItems", is("value", "9")},
        {"press1", 2.4, "sound", "railsSound", plays()},
        {"press1", 2.4, "tween", "bottom2", tween("move", "x", 12.2, 0.5, "linear", true)},
        {"press1", 2.4, "tween", "wheel4", tween("rotate", "z", -500, 0.5, "linear", true)},
        {"press1", 2.9, "sound", "railsSound", stops()},
        {"press1", 2.9, "sound", "ding", plays()},
        {"press1", 2.9, "button", "onPress", on},
        // The tenth board, the last move and the celebration.
        {"press10", 1.1, "tint", "board10", shown},
        {"press10", 2.4, "text", "leftItems", is("value", "0")},
        {"press10", 2.4, "tween", "bottom2", tween("move", "x", 34.8, 0.5, "linear", true)},
        {"press10", 2.4, "log", "", is("text", "3")},
        {"press10", 2.9, "sound", "railsSound", stops()},
        {"press10", 3.4, "sound", "welldone", plays()},
        {"press10", 3.4, "particles", "taskparticles", plays()},
        {"press10", 3.4, "sound", "swish_ding", plays()},
        {"press10", 3.4, "tween", "next", tween("move", "x", 3.95, 1, "easeOutBack", false)},
        {"press10", 3.4, "tween", "next", tween("rotate", "z", -1440, 1, "linear", false)},
        {"press10", 4.4, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"press10", 4.4, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
        {"next", 1.0, "load", "", is("index", 6)},
    };
    test::expectTimeline(g.trace(),
                         {{"start", g.run.stage.loadTimes(kScene).at(0)},
                          {"press1", g.times("press", "onPress").at(0)},
                          {"press10", g.times("press", "onPress").at(9)},
                          {"next", g.times("press", "next").at(0)}},
                         rows);
}

TEST(CircuitGame, NoPressLosesThreeLivesStopsTheBeltAndReplayStartsAfresh) {
    Game g;
    // The child waits; once "replay" shows it presses it, and in the fresh game it waits on.
    const std::string script = test::Script().scene(kScene).press(18.0, "replay").text();
    g.playFor(script, 22);
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    const auto starts = g.run.stage.loadTimes(kScene);
    ASSERT_EQ(starts.size(), 2u);
    const double start = starts[0];

    // Each board waits 4.0 s under the press; the advance that carries it off counts it.
    const auto advances = g.trace().ev("tween").name("bottom2").kind("move").between(1, starts[1]);
    ASSERT_EQ(advances.size(), 3u);
    const std::vector<double> advanceAt{7.0, 11.5, 16.0};
    const auto lives = g.trace().ev("text").name("lives").between(0, starts[1]);
    ASSERT_EQ(lives.size(), 3u);
    const auto contacts = g.trace().ev("trigger").between(0, starts[1]);
    ASSERT_EQ(contacts.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("board " + std::to_string(k + 1));
        EXPECT_NEAR(advances.times()[k] - start, advanceAt[k], 1e-5);
        EXPECT_EQ(lives[k]["value"], std::to_string(2 - k));
        // Counted at the moment the board reaches the detector, while the belt moves it on.
        EXPECT_EQ(contacts[k]["b"], "circuit" + std::to_string(k + 1));
        EXPECT_EQ(contacts.times()[k], lives.times()[k]);
        EXPECT_GT(lives.times()[k] - start, advanceAt[k]);
        EXPECT_LT(lives.times()[k] - start, advanceAt[k] + 0.5);
    }
    // The last life: "replay" shows and works, the belt halts mid-move, the rails go quiet.
    const double lost = lives.times()[2];
    const test::TimelineRow rows[] = {
        // Each row is the first match at or after its base: the window of the first board
        // closes 2.0 s after it came in, the belt moves it on 2.0 s later.
        {"board1", 2.0, "tint", "hand", hidden},
        {"board1", 2.0, "button", "onPress", off},
        {"board1", 4.0, "text", "leftItems", is("value", "9")},
        {"board2", 0, "sound", "ding", plays()},
        {"board2", 0, "button", "onPress", on},
        {"start", 16.0, "text", "leftItems", is("value", "7")},
        {"lost", 0, "button", "replay", on},
        {"lost", 0, "visible", "replay", on},
        {"lost", 0, "tween", "bottom2", is("kind", "stop")},
        {"lost", 0, "sound", "railsSound", stops()},
        {"replay", 0, "load", "", is("index", kScene)},
    };
    test::expectTimeline(g.trace(),
                         {{"start", start},
                          {"board1", start + 3.0},
                          {"board2", start + 7.5},
                          {"lost", lost},
                          {"replay", g.times("press", "replay").at(0)}},
                         rows);
    EXPECT_EQ(g.trace().ev("sound").name("ding").between(0, starts[1]).size(), 3u)
        << "the move the loss halted never arrives";
    EXPECT_TRUE(g.printed().empty());
    EXPECT_TRUE(g.trace().ev("log").where(is("text", "ho gya")).empty());
    EXPECT_TRUE(g.trace().ev("sound").name("welldone").empty());

    // The counters as the loss left them, and as each start set them.
    ASSERT_EQ(g.atStart.size(), 2u);
    for (const Counters& c : g.atStart) {
        EXPECT_EQ(c.lives, 3);
        EXPECT_EQ(c.leftItems, 10);
        EXPECT_EQ(c.i, 0);
    }
    // The fresh game: the belt from where the scene data puts it, blank boards, 3 on the label,
    // the banner asked for again, and the first board arriving 3.0 s after the replay.
    EXPECT_EQ(g.object("lives").label->text, "3");
    EXPECT_EQ(g.object("leftItems").label->text, "10");
    EXPECT_EQ(g.object("board1").sprite->tint.a, 0.0f);
    EXPECT_EQ(
        g.trace().ev("ad").where(is("call", "RequestBannerAd")).between(starts[1], 1e9).size(), 1u);
    const auto dings = g.trace().ev("sound").name("ding").between(starts[1], 1e9).times();
    ASSERT_EQ(dings.size(), 1u);
    EXPECT_NEAR(dings[0] - starts[1], 3.0, 1e-5);
}

// The belt stands still after the loss: halted between the third and fourth stops.
TEST(CircuitGame, TheBeltStaysWhereTheLastLifeStoppedIt) {
    Game g;
    g.playFor(test::Script().scene(kScene).text(), 20);
    const float x = g.object("bottom2").transform.localPosition.x;
    EXPECT_GT(x, script4_1::kBeltStops[2]);
    EXPECT_LT(x, script4_1::kBeltStops[3]);
    EXPECT_FALSE(g.object("railsSound").sound->playing);
    EXPECT_TRUE(g.object("replay").button->enabled);
    EXPECT_TRUE(g.object("replay").renderer->visible);
    EXPECT_FALSE(g.object("onPress").button->enabled);
}

TEST(CircuitGame, MissesThatLeaveALifeStillWinAndTheNextPressPrintsTheNextBoard) {
    struct Case {
        const char* what;
        std::set<int> missed;
        std::vector<std::string> livesShown;
    } cases[] = {
        {"one miss", {4}, {"2"}},
        {"the first and the last", {1, 10}, {"2", "1"}},
        {"two in a row", {5, 6}, {"2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plan p = plan(c.missed);
        Game g;
        g.play(p.script);
        ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
        EXPECT_EQ(g.printed(), boardNames(c.missed));
        EXPECT_EQ(g.texts("lives"), c.livesShown);
        EXPECT_EQ(runState(g.run.world()).script4_1.i, 10);
        EXPECT_EQ(g.texts("leftItems").back(), "0");
        const auto nextOn = g.times("button", "next", on);
        ASSERT_EQ(nextOn.size(), 1u);
        EXPECT_NEAR(nextOn[0] - g.run.stage.loadTimes(kScene).at(0), p.lastAdvance + 2.0, 1e-5);
        EXPECT_TRUE(g.times("button", "replay", on).empty());
        EXPECT_EQ(g.run.stage.loadTimes(6).size(), 1u);
    }
}

// The tenth board let go with the last life reaches the detector during the tenth move, after
// the win check: the game is lost, and it does not also celebrate.
TEST(CircuitGame, TheLastLifeLostInTheTenthMoveOffersReplayOnly) {
    const Plan p = plan({1, 2, 10}, false);
    Game g;
    g.playFor(p.script, p.lastAdvance + 5);
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    EXPECT_EQ(g.texts("lives"), (std::vector<std::string>{"2", "1", "0"}));
    const double start = g.run.stage.loadTimes(kScene).at(0);
    // The win check at the start of the tenth move still saw a life.
    const auto logs = g.trace().ev("log").inScene(kScene).where(is("text", "1")).times();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NEAR(logs[0] - start, p.lastAdvance, 1e-5);
    const auto replayOn = g.times("button", "replay", on);
    ASSERT_EQ(replayOn.size(), 1u);
    EXPECT_LT(replayOn[0] - start, p.lastAdvance + 0.5);
    EXPECT_TRUE(g.trace().ev("sound").name("welldone").empty());
    EXPECT_TRUE(g.trace().ev("particles").name("taskparticles").empty());
    EXPECT_TRUE(g.times("tween", "next").empty());
    EXPECT_TRUE(g.times("button", "next", on).empty());
    EXPECT_EQ(g.trace().ev("log").where(is("text", "ho gya")).size(), 1u);
    EXPECT_FALSE(g.object("railsSound").sound->playing);
}

// The looping belt sound stops when the tenth move is over, as after every other move.
TEST(CircuitGame, TheBeltSoundStopsAfterTheLastMove) {
    const Plan p = plan({});
    Game g;
    g.playFor(p.script, p.lastAdvance + 2.2);
    EXPECT_EQ(g.times("sound", "railsSound", plays()).size(), 11u);
    EXPECT_EQ(g.times("sound", "railsSound", stops()).size(), 11u);
    EXPECT_FALSE(g.object("railsSound").sound->playing);
    // The end of the tenth move opens no press window: no arrival, no further advance.
    EXPECT_EQ(g.times("sound", "ding").size(), 10u);
    EXPECT_EQ(g.times("button", "onPress", on).size(), 10u);
}

// A press counts in the last frame of the window (input comes before the window closes in
// that frame) and is ignored in the first frame after it; either way one board, one advance.
TEST(CircuitGame, APressInTheLastFrameOfTheWindowCountsOneFrameLaterItDoesNot) {
    struct Case {
        const char* what;
        double pressAt;  // from the scene start; the first board is there from 3.0 s
        bool printed;
        double advanceAt;
    } cases[] = {
        {"last frame of the window", 5.0, true, 5.0 + 2.4},
        {"first frame after it", 5.0166, false, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.playFor(test::Script().scene(kScene).press(c.pressAt, "onPress").text(), 9.5);
        ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
        const double start = g.run.stage.loadTimes(kScene).at(0);
        EXPECT_EQ(g.times("press", "onPress").size(), c.printed ? 1u : 0u);
        EXPECT_EQ(g.times("sound", "btnPressSound").size(), c.printed ? 1u : 0u);
        EXPECT_EQ(g.printed(), c.printed ? boardNames({2, 3, 4, 5, 6, 7, 8, 9, 10})
                                         : std::vector<std::string>{});
        const auto advances = g.times("tween", "bottom2", is("kind", "move"));
        ASSERT_EQ(advances.size(), 2u) << "the intro's move and exactly one advance";
        EXPECT_NEAR(advances[1] - start, c.advanceAt, 1e-5);
        EXPECT_EQ(g.texts("leftItems"), (std::vector<std::string>{"9"}));
        EXPECT_EQ(g.texts("lives"),
                  c.printed ? std::vector<std::string>{} : std::vector<std::string>{"2"});
    }
}

// With the detector so far down the line that a board let go is counted only after the next
// one has been printed, the picture still goes on the board under the press.
TEST(CircuitGame, ASlowDetectorDoesNotMovePicturesOntoTheWrongBoard) {
    auto scene = ordered_json::parse(test::shippedScene(kScene));
    for (auto& o : scene["objects"])
        if (o["name"] == "circuitDetector") o["position"][0] = o["position"][0].get<double>() + 2.5;
    Game g(scene.dump());
    const std::string script = test::Script().scene(kScene).press(7.55, "onPress").text();
    g.playFor(script, 11.5);  // board 1 let go, board 2 pressed and carried off
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    EXPECT_EQ(g.printed(), (std::vector<std::string>{"board2"}));
    EXPECT_EQ(g.times("collider", "circuit2", off).size(), 1u);
    EXPECT_EQ(g.times("collider", "circuit1", off).size(), 1u) << "counted by the detector";
    const auto lives = g.times("text", "lives");
    ASSERT_EQ(lives.size(), 1u);
    EXPECT_GT(lives[0], g.times("tint", "board2", shown).at(0)) << "counted after the print";
    EXPECT_EQ(g.texts("lives"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(runState(g.run.world()).script4_1.i, 2);
}

// ---- The careful child of the autoplay ----------------------------------------------------

struct AutoplayGame {
    ScriptedRun run{{0, kScene}, {6}};
    std::ostringstream log;

    void play(AutoplaySettings settings, const std::function<bool(World&)>& done, double seconds) {
        Autoplay child(settings, &log);
        child.addFinder(makeButtonFinder());
        run.stage.ads =
            std::make_unique<SimulatedAdNetworks>(run.stage.adSettings, AdNetworkOptions{});
        World& w = run.stage.tw.make();
        run.stage.ads->install(w);
        w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
        w.launch(kScene);
        while (w.time() < seconds && !done(w)) {
            child.beforeFrame(w, w.time() + TestWorld::kDt);
            w.frame(TestWorld::kDt);
        }
        w.onSceneLoaded = nullptr;
    }
};

TEST(CircuitGame, TheCarefulChildPressesEveryLitButtonInTimeAndWins) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        AutoplayGame a;
        a.play({.seed = seed}, test::untilLoaded(6, 0.1, a.run), 90);
        ASSERT_TRUE(a.run.stage.tw.errors().empty()) << a.run.stage.tw.errors().front();
        const Trace t = a.run.trace();
        EXPECT_EQ(t.ev("press").name("onPress").size(), 10u) << a.log.str();
        EXPECT_TRUE(t.ev("text").name("lives").empty());
        EXPECT_EQ(a.run.stage.loads(), (std::vector<int>{kScene, 6}));
    }
}

TEST(CircuitGame, AChildThatAlwaysLooksAwayLosesAndTakesTheReplay) {
    AutoplayGame a;
    a.play(
        {.seed = 5, .missRate = 1}, [&](World&) { return a.run.stage.loads().size() >= 2; }, 40);
    ASSERT_TRUE(a.run.stage.tw.errors().empty()) << a.run.stage.tw.errors().front();
    const Trace t = a.run.trace();
    EXPECT_TRUE(t.ev("press").name("onPress").empty());
    EXPECT_EQ(t.ev("text").name("lives").strings("value"),
              (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(t.ev("press").name("replay").size(), 1u);
    EXPECT_EQ(a.run.stage.loads(), (std::vector<int>{kScene, kScene}));
    EXPECT_NE(a.log.str().find("looks away from onPress"), std::string::npos);
}

// ---- The miss detector on its own ---------------------------------------------------------

// Stands for the game the detector reports to: it counts the reports and answers with the
// lives a game of three would have left.
struct GameStub : Behaviour, MissedBoards {
    static constexpr std::string_view kType = "GameStub";
    int reports = 0;
    int boardMissed() override { return 3 - ++reports; }
    void reload() {}
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(GameStub, reload)};
        return table;
    }
};

// One detector; contact areas that start far off and are moved through it between frames.
constexpr const char* kDetectorStage = R"({"objects": [
    {"name": "detector", "position": [0, 0, 0],
     "collider": {"size": [0.4, 1], "trigger": true}, "behaviours": [{"type": "circuitCollision"}]},
    {"name": "lives", "text": {"value": "3"}},
    {"name": "replay", "sprite": {"image": "b", "visible": false}, "collider": {},
     "position": [0, 4, 0], "button": {"handler": "reload", "enabled": false},
     "behaviours": [{"type": "GameStub"}]},
    {"name": "bottom2", "position": [0, -3, 0]},
    {"name": "railsSound", "sound": {"clip": "railsSound", "loop": true}},
    {"name": "circuit1", "tag": "circuit", "position": [-5, 0, 0], "collider": {}},
    {"name": "circuit2", "tag": "circuit", "position": [-5, 0, 0], "collider": {}},
    {"name": "circuit3", "tag": "circuit", "position": [-5, 0, 0], "collider": {}},
    {"name": "circuit4", "tag": "circuit", "position": [-5, 0, 0], "collider": {}},
    {"name": "pressHead", "position": [-5, 0, 0], "collider": {}},
    {"name": "decoy", "tag": "Circuit", "position": [-5, 0, 0], "collider": {}}
]})";

TEST(CircuitCollision, OneLifePerBoardLetGoNoneForAPrintedOneOrAnotherTag) {
    TestWorld tw;
    addGameBehaviours(tw.registry);
    tw.registry.add<GameStub>();
    tw.scene(0, kDetectorStage);
    World& w = tw.launch(0);
    auto& game = dynamic_cast<GameStub&>(*w.require("replay").behaviours.at(0));
    ObjectRef(w, w.require("bottom2")).tween(TweenKind::Move, {.x = 10, .time = 10});
    ObjectRef(w, w.require("railsSound")).play();
    auto through = [&](const char* name, double staySeconds) {
        SceneObject& o = w.require(name);
        o.transform.localPosition.x = 0;
        tw.runFor(staySeconds);
        o.transform.localPosition.x = 5;
        tw.frames(2);
        o.transform.localPosition.x = 0;  // and back in once more
        tw.frames(2);
        o.transform.localPosition.x = 5;
        tw.frames(2);
    };
    struct Step {
        const char* what;
        const char* passes;
        bool printed;  // its contact area was switched off before
        int reports;   // to the game, so far
    } steps[] = {
        {"another tag", "pressHead", false, 0},
        {"a tag that differs in case", "decoy", false, 0},
        {"a board let go, staying inside a while", "circuit1", false, 1},
        {"a printed board", "circuit2", true, 1},
        {"another board let go", "circuit3", false, 2},
        {"the last life", "circuit4", false, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.printed) ObjectRef(w, w.require(s.passes)).collider(false);
        const bool lastLife = s.reports == 3;
        through(s.passes, 1.0);
        ASSERT_TRUE(tw.errors().empty()) << tw.errors().front();
        EXPECT_EQ(game.reports, s.reports);
        EXPECT_EQ(w.require("lives").label->text, std::to_string(3 - s.reports));
        // A board is off after its first contact; anything else keeps its collider.
        EXPECT_EQ(w.require(s.passes).collider->enabled,
                  !std::string_view(s.passes).starts_with("circuit"));
        EXPECT_EQ(w.require("replay").button->enabled, lastLife);
        EXPECT_EQ(w.require("replay").renderer->visible, lastLife);
        EXPECT_EQ(w.require("railsSound").sound->playing, !lastLife);
        EXPECT_EQ(w.tweens().size() > 0, !lastLife) << "the belt's tween stops with the last life";
    }
}

}  // namespace
}  // namespace al
