// The circuit printing game played from the shipped scene data, by children whose scripts act
// when a control is live, read back from the trace: a won game, games with misses that still
// win, a lost game and its replay, the edges of the press window, the board printed when the
// detector is slow to count a miss, the last life lost in the tenth move, and the miss detector
// on its own. What the game promises is stated here; its timeline is held by its recordings
// (tests/fixtures/traces/circuit_game.jsonl, a won game; circuit_game_lost.jsonl, a lost one).
#include "scenes/circuit_game.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::is;
using test::LiveScript;
using test::off;
using test::on;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::TestWorld;
using test::Trace;

constexpr int kScene = 15;

// A child's game, a letter a board: 'p' presses the board a moment after "onPress" lights and
// taps the press again half a second later, while it is dark; 'x' lets the board go, watching
// "onPress" light and tapping it the first frame after it has gone dark.
LiveScript boards(std::string_view plan) {
    LiveScript s;
    s.tapWhileDark("onPress");  // before the first board is there
    for (char board : plan)
        if (board == 'p')
            s.press("onPress").tapWhileDark("onPress", 0.5);
        else
            s.waitUntilLive("onPress").tapWhileDark("onPress");
    return s;
}
// The boards of `plan` marked `mark` ('p' pressed, 'x' let go), as names "board" + n.
std::vector<std::string> boardsMarked(std::string_view plan, char mark,
                                      std::string_view stem = "board") {
    std::vector<std::string> out;
    for (std::size_t n = 0; n < plan.size(); ++n)
        if (plan[n] == mark) out.push_back(std::string(stem) + std::to_string(n + 1));
    return out;
}

constexpr std::string_view kPerfect = "pppppppppp";
// Presses boards 1 and 3 and lets 2, 4 and 5 go: the fifth takes the last life.
constexpr std::string_view kLosing = "pxpxx";

// The run's counters right after each start of scene 15.
struct Counters {
    int lives, leftItems, i;
};
// The scene as the child presses "replay".
struct Halted {
    float beltX;
    bool railsPlaying, replayWorks, replayShown, pressWorks;
};

// A game played until `done`, with the counters at each start and the scene's state read as
// it changes.
struct Game : test::StationVisit {
    std::vector<Counters> atStart;
    std::optional<double> replayLit;     // when "replay" first worked
    std::optional<bool> railsAsNextLit;  // whether the belt sounded as "next" lit
    std::optional<Halted> asReplayPressed;

    using Done = std::function<bool(Game&, World&)>;
    Game(const LiveScript& script, const Done& done, std::string sceneText = {})
        : StationVisit(kScene, {0, kScene}, {6}) {
        if (!sceneText.empty()) run.stage.tw.scene(kScene, std::move(sceneText));
        run.onLoad = [this](int index) {
            if (index != kScene) return;
            const auto& c = runState(run.world()).script4_1;
            atStart.push_back({c.lives, c.leftItems, c.i});
        };
        run.play(
            script, kScene,
            [this, done](World& w) {
                sample(w);
                return done(*this, w);
            },
            90);
    }
    void sample(World& w) {
        if (w.currentSceneIndex() != kScene) return;
        if (!railsAsNextLit && w.require("next").button->enabled)
            railsAsNextLit = w.require("railsSound").sound->playing;
        SceneObject& replay = w.require("replay");
        if (!replay.button->enabled || run.stage.loads().size() > 1) return;
        if (!replayLit) replayLit = w.time();
        // Kept every frame while "replay" works: the last is the scene as it is pressed.
        asReplayPressed = Halted{w.require("bottom2").transform.localPosition.x,
                                 w.require("railsSound").sound->playing, replay.button->enabled,
                                 replay.renderer->visible, w.require("onPress").button->enabled};
    }
    bool scriptDone() const { return run.live && run.live->finished(); }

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
    // The belt's moves: the intro's and one advance a board.
    Trace beltMoves() const { return trace().ev("tween").name("bottom2").kind("move"); }
    SceneObject& object(std::string_view name) { return run.world().require(name); }
};

// A child who plays `plan` and then presses "next" when it works and again 0.3 s later, until
// the board picking has loaded and a second more has passed.
Game wonGame(std::string_view plan) {
    return Game(boards(plan).press("next").press("next", 1, 0.3),
                [](Game& g, World& w) { return test::untilLoaded(6, 1.0, g.run)(w); });
}
// A child who loses with kLosing, presses "replay" a second after it shows and waits for the
// fresh game's first board.
Game lostGame() {
    return Game(boards(kLosing).press("replay", 1, 1.0).waitUntilLive("onPress"),
                [](Game& g, World&) { return g.scriptDone(); });
}

TEST(CircuitGame, APerfectGamePrintsEveryBoardOnceUnderThePressAndLeadsOnToBoardPicking) {
    Game g = wonGame(kPerfect);
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    EXPECT_EQ(g.run.stage.loads(), (std::vector<int>{kScene, 6}));

    // Ten boards: each arrival lights the press, and each press in its window prints the board
    // under it, once, before the next board arrives; no tap while it was dark counts.
    const std::vector<double> presses = g.times("press", "onPress");
    const std::vector<double> lit = g.times("button", "onPress", on);
    ASSERT_EQ(presses.size(), 10u);
    ASSERT_EQ(lit.size(), 10u);
    EXPECT_EQ(g.tapsOn("onPress"), 21u) << "every tap landed on the press, dark or lit";
    EXPECT_EQ(g.times("sound", "ding").size(), 10u);
    EXPECT_EQ(g.times("sound", "btnPressSound").size(), 10u);
    EXPECT_EQ(g.printed(), boardsMarked(kPerfect, 'p'));
    for (int n = 1; n <= script4_1::kBoards; ++n) {
        SCOPED_TRACE("board " + std::to_string(n));
        const std::size_t k = static_cast<std::size_t>(n - 1);
        EXPECT_GT(presses[k], lit[k]);
        EXPECT_LT(presses[k], lit[k] + script4_1::kPressWindowSeconds);
        const auto print = g.times("tint", "board" + std::to_string(n), shown);
        ASSERT_EQ(print.size(), 1u);
        EXPECT_GT(print[0], presses[k]);
        if (k + 1 < lit.size()) {
            EXPECT_LT(print[0], lit[k + 1]);
        }
        EXPECT_EQ(g.times("collider", "circuit" + std::to_string(n), off), print);
    }
    // No life lost; the label of boards left counts down once a board.
    EXPECT_TRUE(g.texts("lives").empty());
    EXPECT_TRUE(g.times("button", "replay", on).empty());
    EXPECT_EQ(g.texts("leftItems"),
              (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // The intro's move and ten advances, each with the belt sound on and then off again: it
    // is quiet by the time "next" lights.
    EXPECT_EQ(g.beltMoves().size(), 11u);
    EXPECT_EQ(g.times("sound", "railsSound", plays()).size(), 11u);
    EXPECT_EQ(g.times("sound", "railsSound", stops()).size(), 11u);
    ASSERT_TRUE(g.railsAsNextLit.has_value());
    EXPECT_FALSE(*g.railsAsNextLit);

    // "next": lit once, after the tenth advance; two presses play the sound twice and load
    // scene 6 once, a second after the first.
    const auto nextOn = g.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], g.beltMoves().times().back());
    const auto nextPresses = g.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u);
    EXPECT_NEAR(nextPresses[1] - nextPresses[0], 0.3, 1e-9);
    EXPECT_EQ(g.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(g.run.stage.loadTimes(6).size(), 1u);
    EXPECT_NEAR(g.run.stage.loadTimes(6)[0] - nextPresses[0], 1.0, 1e-5);
}

// A board let go costs a life and shows it; the game goes on with the next board, and while a
// life is left the tenth advance leads to the same celebration, however the tenth board went.
TEST(CircuitGame, MissesThatLeaveALifeStillWinAndTheNextPressPrintsTheNextBoard) {
    struct Case {
        const char* what;
        std::string_view plan;
        std::vector<std::string> livesShown;
    } cases[] = {
        {"no miss", kPerfect, {}},
        {"one miss", "pppxpppppp", {"2"}},
        {"the first and the last", "xppppppppx", {"2", "1"}},
        {"two in a row", "ppppxxpppp", {"2", "1"}},
    };
    std::optional<double> celebrationAfterLastMove;  // of the first case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g = wonGame(c.plan);
        ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
        EXPECT_EQ(g.printed(), boardsMarked(c.plan, 'p'));
        EXPECT_EQ(g.texts("lives"), c.livesShown);
        EXPECT_EQ(runState(g.run.world()).script4_1.i, 10);
        EXPECT_EQ(g.texts("leftItems").back(), "0");
        EXPECT_EQ(g.beltMoves().size(), 11u);
        const auto nextOn = g.times("button", "next", on);
        ASSERT_EQ(nextOn.size(), 1u);
        const double afterLastMove = nextOn[0] - g.beltMoves().times().back();
        if (!celebrationAfterLastMove) celebrationAfterLastMove = afterLastMove;
        EXPECT_NEAR(afterLastMove, *celebrationAfterLastMove, 1e-5);
        EXPECT_TRUE(g.times("button", "replay", on).empty());
        EXPECT_EQ(g.run.stage.loadTimes(6).size(), 1u);
    }
}

TEST(CircuitGame, ThreeMissesStopTheBeltAndShowReplayWhichStartsAfresh) {
    Game g = lostGame();
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    const auto starts = g.run.stage.loadTimes(kScene);
    ASSERT_EQ(starts.size(), 2u);
    const Trace first = g.trace().between(0, starts[1]);

    // Each board let go: its window closes, the advance after it carries it off, and it is
    // counted when it reaches the detector, while the belt moves it on: one life, on the label.
    const Trace advances = first.ev("tween").name("bottom2").kind("move");
    const Trace lives = first.ev("text").name("lives");
    const Trace contacts = first.ev("trigger");
    const std::vector<std::string> letGo = boardsMarked(kLosing, 'x', "circuit");
    ASSERT_EQ(advances.size(), kLosing.size() + 1) << "the intro's move and one a board";
    ASSERT_EQ(lives.size(), 3u);
    ASSERT_EQ(contacts.size(), 3u);
    std::size_t k = 0;
    for (std::size_t n = 0; n < kLosing.size(); ++n) {
        if (kLosing[n] != 'x') continue;
        SCOPED_TRACE("board " + std::to_string(n + 1));
        const double advance = advances.times()[n + 1];
        const double moveEnd = advance + advances[n + 1]["time"].get<double>();
        EXPECT_EQ(lives[k]["value"], std::to_string(2 - k));
        EXPECT_EQ(contacts[k]["b"], letGo[k]);
        EXPECT_EQ(contacts.times()[k], lives.times()[k]);
        EXPECT_GT(lives.times()[k], advance);
        EXPECT_LT(lives.times()[k], moveEnd);
        ++k;
    }
    EXPECT_EQ(g.printed().size(), 2u);
    EXPECT_EQ(first.ev("press").name("onPress").size(), 2u);
    EXPECT_EQ(g.tapsOn("onPress"), 8u) << "one before the first board, two a press, one a miss";

    // The last life: "replay" shows and works, the belt halts mid-move and the rails go quiet,
    // all in that frame; the move it halted never brings another board.
    const double lost = lives.times()[2];
    EXPECT_EQ(first.ev("button").name("replay").where(on).times(), std::vector<double>{lost});
    EXPECT_EQ(first.ev("visible").name("replay").where(on).times(), std::vector<double>{lost});
    EXPECT_EQ(first.ev("tween").name("bottom2").kind("stop").times(), std::vector<double>{lost});
    EXPECT_EQ(first.ev("sound").name("railsSound").where(stops()).times().back(), lost);
    EXPECT_EQ(first.ev("sound").name("ding").size(), kLosing.size());
    EXPECT_TRUE(first.ev("log").where(is("text", "ho gya")).empty());
    EXPECT_TRUE(first.ev("sound").name("welldone").empty());
    EXPECT_TRUE(first.ev("button").name("next").where(on).empty());
    // And it stays so until the child presses "replay" a second later: the belt between the
    // stops of the fifth advance, silent; "replay" works and shows, the press does not.
    ASSERT_TRUE(g.asReplayPressed.has_value());
    EXPECT_GT(g.asReplayPressed->beltX, script4_1::kBeltStops[kLosing.size() - 1]);
    EXPECT_LT(g.asReplayPressed->beltX, script4_1::kBeltStops[kLosing.size()]);
    EXPECT_FALSE(g.asReplayPressed->railsPlaying);
    EXPECT_TRUE(g.asReplayPressed->replayWorks);
    EXPECT_TRUE(g.asReplayPressed->replayShown);
    EXPECT_FALSE(g.asReplayPressed->pressWorks);

    // "replay" loads the scene again, once, in the frame it is pressed.
    EXPECT_EQ(g.run.stage.loads(), (std::vector<int>{kScene, kScene}));
    EXPECT_EQ(g.times("press", "replay"), std::vector<double>{starts[1]});

    // Each start sets the counters afresh, the second whatever the loss left.
    ASSERT_EQ(g.atStart.size(), 2u);
    for (const Counters& c : g.atStart) {
        EXPECT_EQ(c.lives, 3);
        EXPECT_EQ(c.leftItems, 10);
        EXPECT_EQ(c.i, 0);
    }
    // The fresh game: 3 and 10 on the labels, the board printed before blank again, the banner
    // asked for again, and the first board brought in to light the press.
    EXPECT_EQ(g.object("lives").label->text, "3");
    EXPECT_EQ(g.object("leftItems").label->text, "10");
    EXPECT_EQ(g.object("board1").sprite->tint.a, 0.0f);
    const Trace fresh = g.trace().between(starts[1], 1e9);
    EXPECT_EQ(fresh.ev("ad").where(is("call", "RequestBannerAd")).size(), 1u);
    EXPECT_EQ(fresh.ev("sound").name("ding").size(), 1u);
    EXPECT_EQ(fresh.ev("button").name("onPress").where(on).size(), 1u);
    EXPECT_TRUE(g.object("onPress").button->enabled);
}

// The tenth board let go with the last life reaches the detector during the tenth move, after
// the win check: the game is lost, and it does not also celebrate.
TEST(CircuitGame, TheLastLifeLostInTheTenthMoveOffersReplayOnly) {
    // Played until "replay" has worked for 2.5 s: longer than the celebration would take to
    // light "next" after the win check.
    Game g(boards("xxpppppppx"), [](Game& game, World& w) {
        return game.replayLit && w.time() >= *game.replayLit + 2.5;
    });
    ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
    EXPECT_EQ(g.texts("lives"), (std::vector<std::string>{"2", "1", "0"}));
    // The win check at the start of the tenth move still saw a life.
    const double lastMove = g.beltMoves().times().back();
    EXPECT_EQ(g.beltMoves().size(), 11u);
    EXPECT_EQ(g.trace().ev("log").where(is("text", "1")).times(), std::vector<double>{lastMove});
    const auto replayOn = g.times("button", "replay", on);
    ASSERT_EQ(replayOn.size(), 1u);
    EXPECT_GT(replayOn[0], lastMove);
    EXPECT_LT(replayOn[0], lastMove + g.beltMoves()[10]["time"].get<double>());
    EXPECT_TRUE(g.trace().ev("sound").name("welldone").empty());
    EXPECT_TRUE(g.trace().ev("particles").name("taskparticles").empty());
    EXPECT_TRUE(g.times("tween", "next").empty());
    EXPECT_TRUE(g.times("button", "next", on).empty());
    EXPECT_EQ(g.trace().ev("log").where(is("text", "ho gya")).size(), 1u);
    EXPECT_FALSE(g.object("railsSound").sound->playing);
}

// A press counts in the last frame of the window (input comes before the window closes in
// that frame) and a tap in the first frame after it does nothing; either way one board, one
// advance.
TEST(CircuitGame, APressInTheLastFrameOfTheWindowCountsOneFrameLaterItDoesNot) {
    struct Case {
        const char* what;
        LiveScript script;
        bool printed;
        double tapAfterWindow;  // from the end of the window to the tap
    } cases[] = {
        {"last frame of the window",
         LiveScript().press("onPress", 1, script4_1::kPressWindowSeconds), true, 0},
        {"first frame after it", LiveScript().waitUntilLive("onPress").tapWhileDark("onPress"),
         false, TestWorld::kDt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Played until the second board lights the press.
        Game g(c.script, [](Game& game, World& w) {
            return game.scriptDone() && w.require("onPress").button->enabled;
        });
        ASSERT_TRUE(g.run.stage.tw.errors().empty()) << g.run.stage.tw.errors().front();
        const double lit = g.times("button", "onPress", on).at(0);
        const Trace taps = g.trace().ev("input").where(is("op", "up"));
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_NEAR(taps.times()[0] - (lit + script4_1::kPressWindowSeconds), c.tapAfterWindow,
                    1e-6);
        EXPECT_EQ(g.times("press", "onPress").size(), c.printed ? 1u : 0u);
        EXPECT_EQ(g.times("sound", "btnPressSound").size(), c.printed ? 1u : 0u);
        EXPECT_EQ(g.printed(),
                  c.printed ? std::vector<std::string>{"board1"} : std::vector<std::string>{});
        EXPECT_EQ(g.beltMoves().size(), 2u) << "the intro's move and exactly one advance";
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
    // Board 1 let go, board 2 pressed; played until board 1 is counted.
    Game g(
        boards("xp"),
        [](Game& game, World& w) { return game.scriptDone() && runState(w).script4_1.lives < 3; },
        scene.dump());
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

// The won game's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/circuit_game.jsonl).
TEST(CircuitGame, PlaysItsRecordedTimeline) {
    wonGame(kPerfect).run.expectRecorded("circuit_game");
}

// The lost game's, up to the replay's first board, against circuit_game_lost.jsonl.
TEST(CircuitGameLost, PlaysItsRecordedTimeline) {
    lostGame().run.expectRecorded("circuit_game_lost");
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
