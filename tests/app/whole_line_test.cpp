// The whole line, played by the autoplay through the pointer path from the title to the finish
// and round again: every scene in the line's order on every loop, the run's counters and the
// objects kept across loads right on each loop, no error, and the same run twice from one seed.
//
// A station whose scene data does not ship in this tree yet is played by a stand-in (a "next"
// button that leads on along the line), so the rest of the line is held to all of this now;
// once every scene ships, the stand-ins are gone and the game's own run must hold too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay.hpp"
#include "app/options.hpp"
#include "app/pause_causes.hpp"
#include "app/runner.hpp"
#include "game/run_state.hpp"
#include "game/scene_table.hpp"
#include "support/game_stage.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;
using test::Trace;

struct StandIn : Behaviour {
    static constexpr std::string_view kType = "StandIn";
    void nextFunction() { loadScene(*nextSceneAfter(currentSceneIndex())); }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(StandIn, nextFunction)};
        return table;
    }
};

constexpr std::string_view kStandIn = R"({"objects": [
    {"name": "c", "behaviours": [{"type": "StandIn"}]},
    {"name": "next", "sprite": {"image": "next", "size": [1.6, 1.6]}, "collider": {},
     "button": {"handler": "nextFunction"}}]})";

bool ships(int index) {
    return fs::exists(fs::path(AL_ASSETS_DIR) / "scenes" / SceneLibrary::fileName(index));
}

std::vector<int> missingScenes() {
    std::vector<int> out;
    for (const SceneEntry& e : kSceneLine)
        if (!ships(e.index)) out.push_back(e.index);
    return out;
}

// One run through the line as the scene table gives it: the sheet cutting station's three
// passes, the interlude to the first half, back to the interlude, the second half, the finish.
std::vector<int> lineFrom(int first) {
    std::vector<int> order{first};
    if (first == 0) order.push_back(1);
    order.insert(order.end(), {1, 1});
    int interludes = 0;
    for (int at = 1; at != kFinishScene;) {
        if (at == 2) {
            at = ++interludes == 1 ? 3 : 12;
        } else if (const std::optional<int> next = nextSceneAfter(at)) {
            at = *next;
        } else {
            ADD_FAILURE() << "the line breaks off at scene " << at;
            break;
        }
        order.push_back(at);
    }
    return order;
}

// What the run held when a scene had loaded and its start handlers had run.
struct Arrival {
    int scene;
    std::size_t loop;  // 1, 2, ...
    int adCount;
    int sceneCount;
    int adControllers, musicKeepers;  // live objects carrying one
};

int carrying(const World& w, std::string_view type) {
    int n = 0;
    for (const auto& o : w.objects())
        if (!o->gone && !o->destroyPending)
            for (const auto& b : o->behaviours)
                if (b->typeName() == type) ++n;
    return n;
}

// The autoplay through the shipped line (stand-ins where it does not ship), `loops` times.
struct LineRun {
    test::GameStage stage{{}, {}};
    std::ostringstream log;
    std::optional<Autoplay> child;
    std::vector<Arrival> arrivals;
    double heldByAds = 0;  // seconds of the run's clock the game stood under an ad

    LineRun(int loops, std::uint64_t seed) {
        stage.tw.registry.add<StandIn>();
        for (const SceneEntry& e : kSceneLine)
            stage.tw.scene(e.index,
                           ships(e.index) ? test::shippedScene(e.index) : std::string(kStandIn));
        child.emplace(AutoplaySettings{.seed = seed, .loops = loops}, &log);
        child->addFinder(makeButtonFinder());
        child->addFinder(makeDragFinder(seed));
        World& w = stage.make();
        w.onSceneLoaded = [&](int index) {
            child->sceneLoaded(w, index);
            arrivals.push_back({index, child->loops().size() + 1, runState(w).gameManager.adCount,
                                runState(w).script1.sceneCount, carrying(w, "AdController"),
                                carrying(w, "BgSoundController")});
        };
        w.onLoadRefused = [&](int index, const std::string& e) { child->loadRefused(w, index, e); };
        w.launch(0);
        // Stepped as the game's runner steps it: the full-screen ads hold the game meanwhile.
        PauseControl pause(w, kPauseAd);
        while (!child->done() && w.time() < 4000) {
            if (!pause.paused()) child->beforeFrame(w, w.time() + test::TestWorld::kDt);
            pause.step(test::TestWorld::kDt);
        }
        heldByAds = pause.heldByServiceSeconds();
        w.onSceneLoaded = nullptr;
        w.onLoadRefused = nullptr;
    }
    Trace trace() const { return Trace(stage.tw.trace.events); }
    // The events of loop `n` (1-based), from its first load to the child leaving the finish.
    Trace inLoop(std::size_t n) const {
        const Autoplay::Loop& l = child->loops().at(n - 1);
        return trace().between(l.startSeconds, l.endSeconds);
    }
};

// Three loops: home after the first (the second starts at the title again), replay after the
// second (the third starts at the first station).
TEST(WholeLine, EveryLoopPlaysEverySceneInTheLinesOrderWithTheRunsCountersRight) {
    LineRun r(3, 7);
    ASSERT_TRUE(r.child->done());
    ASSERT_EQ(r.child->exitCode(), 0) << r.child->outcome() << "\n" << r.log.str();
    const auto errors = r.stage.tw.errors();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(r.trace().ev("error").empty());

    // One summary line per loop, as the loop ends.
    std::vector<std::string> summaries;
    std::istringstream lines(r.log.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("autoplay: loop ", 0) == 0) summaries.push_back(line);
    ASSERT_EQ(summaries.size(), 3u) << r.log.str();
    EXPECT_EQ(summaries[2].rfind("autoplay: loop 3: ", 0), 0u) << summaries[2];
    EXPECT_NE(summaries[2].find(" s of game time, 18 scenes visited (1 1 1 2 3 "),
              std::string::npos)
        << summaries[2];
    EXPECT_NE(summaries[2].find(" 12 13 14), 0 errors"), std::string::npos) << summaries[2];

    const std::vector<std::vector<int>> expected{lineFrom(0), lineFrom(0), lineFrom(1)};
    ASSERT_EQ(r.child->loops().size(), 3u);
    for (std::size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE("loop " + std::to_string(n));
        const Autoplay::Loop& loop = r.child->loops()[n - 1];
        EXPECT_EQ(loop.scenes, expected[n - 1]) << r.log.str();
        EXPECT_TRUE(loop.finished);
        EXPECT_EQ(loop.errors, 0u);
        std::vector<int> distinct = loop.scenes;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), n == 3 ? 15u : 16u) << "every scene (the title not on a replay)";

        // Each loop shows the primary interstitial in both interludes and the secondary one in
        // the parts assembly, the screen press and the finish.
        const Trace ads = r.inLoop(n).ev("ad");
        EXPECT_EQ(ads.where(test::is("call", "ShowInterstitialAd")).size(), 2u);
        EXPECT_EQ(ads.where(test::is("call", "ShowSecondaryInterstitial")).size(), 3u);
    }
    // Every full-screen ad shown held the game for its 2 s: the interstitial of the first
    // interlude, the three secondary placements of each loop.
    const std::size_t held = r.trace().ev("pause").where(test::is("cause", "ad")).size();
    EXPECT_EQ(held, 12u);
    EXPECT_NEAR(r.heldByAds, 2.0 * static_cast<double>(held), 0.02 * static_cast<double>(held));

    // On arrival at every scene: adCount as far as this loop has come (0 up to the first
    // interlude's end, 1 in the first half, 2 in the second), the sheet cutting station's pass
    // counter 0, 1, 2 over its three passes and 0 again after them, and one ad controller and
    // one music keeper kept across every load.
    std::map<std::size_t, int> interludes, passes;
    for (const Arrival& a : r.arrivals) {
        SCOPED_TRACE("scene " + std::to_string(a.scene) + " in loop " + std::to_string(a.loop));
        EXPECT_EQ(a.adCount, interludes[a.loop]);
        if (a.scene == 2) ++interludes[a.loop];
        EXPECT_EQ(a.sceneCount, a.scene == 1 ? passes[a.loop]++ : 0);
        EXPECT_EQ(a.adControllers, 1);
        EXPECT_EQ(a.musicKeepers, 1);
    }

    // One music track for the whole run: started once at launch, never stopped or restarted.
    const Trace music = r.trace().ev("sound").name("BgSound");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]["op"], "play");

    // The stations start afresh on every loop: the same parts fitted in the same order, and
    // each station ends with its "next" live, in the same scenes on every loop.
    auto fits = [&](std::size_t n) {
        return r.inLoop(n).ev("remove").where(test::is("behaviour", "Drag")).strings("name");
    };
    auto nextLive = [&](std::size_t n) {
        return r.inLoop(n).ev("button").name("next").where(test::on).ints("scene");
    };
    EXPECT_FALSE(fits(1).empty());
    for (std::size_t n = 2; n <= 3; ++n) {
        EXPECT_EQ(fits(n), fits(1)) << "loop " << n;
        EXPECT_EQ(nextLive(n), nextLive(1)) << "loop " << n;
    }
}

// Two runs from one seed write the same trace, event for event and byte for byte; another
// seed plays the line another way.
TEST(WholeLine, TheSameSeedPlaysTheSameRun) {
    auto text = [](const LineRun& r) {
        std::string out;
        for (const auto& e : r.stage.tw.trace.events) out += e.dump() + "\n";
        return out;
    };
    const LineRun first(2, 11), second(2, 11), other(2, 12);
    ASSERT_EQ(first.child->exitCode(), 0) << first.child->outcome();
    const std::string a = text(first), b = text(second);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the runs part at byte "
                        << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    EXPECT_NE(text(other), a);
}

// The game itself, as its command line runs it, headless with the autoplay for `loops` loops.
struct GameRunResult {
    int exitCode = -1;
    std::vector<std::string> summaries;  // the autoplay's loop lines
    std::string trace;                   // the trace file, as written
    std::string err;
};

GameRunResult playTheGame(int loops, int fps, std::uint64_t seed) {
    const fs::path dir =
        fs::temp_directory_path() /
        ("al_whole_line_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const std::string file = (dir / "trace.jsonl").string();
    const std::string loopsText = std::to_string(loops), fpsText = std::to_string(fps),
                      seedText = std::to_string(seed);
    const std::vector<std::string_view> args{"--headless", "--autoplay", "--loops", loopsText,
                                             "--fps",      fpsText,      "--seed",  seedText,
                                             "--trace",    file};
    const OptionsResult parsed = parseOptions(args);
    GameRunResult r;
    if (!parsed.options) {
        ADD_FAILURE() << parsed.error;
        return r;
    }
    std::ostringstream out, err;
    r.exitCode = runGame(*parsed.options, out, err);
    r.err = err.str();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("autoplay: loop ", 0) == 0) r.summaries.push_back(line);
    {
        std::ifstream in(file, std::ios::binary);
        r.trace.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove_all(dir);
    return r;
}

// What happened on each visit to a scene, in order: the scene, and how many times each event
// happened there, leaving out when (the time and frame), where a finger or a moving object was
// at a moment (positions), and the finger's moves, of which there is one every frame.
using Visit = std::pair<int, std::map<std::string, int>>;
std::vector<Visit> visits(const std::string& trace) {
    std::vector<Visit> out;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::ordered_json e = nlohmann::ordered_json::parse(line);
        if (e["ev"] == "load") {
            out.push_back({e["index"].get<int>(), {}});
            continue;
        }
        if (e["ev"] == "input" && e.value("op", "") == "move") continue;
        for (const char* key : {"t", "f", "x", "y", "position"}) e.erase(key);
        if (out.empty()) {
            ADD_FAILURE() << "an event before the first load: " << line;
            continue;
        }
        ++out.back().second[e.dump()];
    }
    return out;
}

// `--autoplay --loops 3` exits 0 with one summary line per loop, and a second run with the same
// seed writes the same trace file, byte for byte. Needs every scene of the line to ship.
TEST(WholeLine, TheGameAutoplaysThreeLoopsAndWritesTheSameTraceTwice) {
    if (const std::vector<int> missing = missingScenes(); !missing.empty()) {
        std::string list;
        for (int i : missing) list.append(" ").append(std::to_string(i));
        GTEST_SKIP() << "scenes that do not ship yet:" << list;
    }
    const GameRunResult runs[2] = {playTheGame(3, 60, 5), playTheGame(3, 60, 5)};
    for (const GameRunResult& r : runs) {
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.summaries.size(), 3u);
        for (std::size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(r.summaries[n]);
            EXPECT_EQ(r.summaries[n].rfind("autoplay: loop " + std::to_string(n + 1) + ": ", 0),
                      0u);
            // Home after the first loop, replay after the second: the third starts on the first
            // station.
            EXPECT_NE(r.summaries[n].find(n < 2 ? "19 scenes visited (0 1 1 1 2 3 4 5 15 6 7 8 9 "
                                                  "10 11 2 12 13 14), 0 errors"
                                                : "18 scenes visited (1 1 1 2 3 4 5 15 6 7 8 9 10 "
                                                  "11 2 12 13 14), 0 errors"),
                      std::string::npos);
        }
        EXPECT_EQ(r.trace.find("\"ev\":\"error\""), std::string::npos);
    }
    EXPECT_FALSE(runs[0].trace.empty());
    EXPECT_TRUE(runs[0].trace == runs[1].trace)
        << "the two traces part at byte "
        << std::mismatch(runs[0].trace.begin(), runs[0].trace.end(), runs[1].trace.begin(),
                         runs[1].trace.end())
                   .first -
               runs[0].trace.begin();
}

// The frame rate changes when things happen by at most a frame, never what happens: at 30 and
// 144 frames a second the same three loops visit the same scenes in the same order, with the
// same events on every visit as at 60.
TEST(WholeLine, AtThirtySixtyAndAHundredFortyFourFramesASecondTheLinePlaysTheSameEvents) {
    if (!missingScenes().empty()) GTEST_SKIP() << "not every scene ships yet";
    const std::vector<Visit> at60 = visits(playTheGame(3, 60, 3).trace);
    ASSERT_EQ(at60.size(), 56u) << "19 + 19 + 18 scene loads";
    for (const int fps : {30, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const GameRunResult r = playTheGame(3, fps, 3);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<Visit> got = visits(r.trace);
        ASSERT_EQ(got.size(), at60.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].first, at60[i].first) << "visit " << i;
            if (got[i].second == at60[i].second) continue;
            std::string diff;
            for (const auto& [event, n] : at60[i].second)
                if (const auto it = got[i].second.find(event);
                    it == got[i].second.end() || it->second != n)
                    diff += "\n  60 fps " + std::to_string(n) + "x, here " +
                            std::to_string(it == got[i].second.end() ? 0 : it->second) +
                            "x: " + event;
            for (const auto& [event, n] : got[i].second)
                if (!at60[i].second.contains(event))
                    diff += "\n  only here, " + std::to_string(n) + "x: " + event;
            ADD_FAILURE() << "visit " << i << " (scene " << got[i].first << ")" << diff;
        }
    }
}

}  // namespace
}  // namespace al
