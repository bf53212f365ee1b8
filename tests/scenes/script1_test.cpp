// The sheet cutting station played from the shipped scene data: a whole three-pass cycle
// driven by scripted input through the pointer path, read back from the trace.
#include "scenes/script1.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "core/game_manager.hpp"
#include "scenes/game_stage.hpp"  // tests/scenes

namespace al {
namespace {

using nlohmann::ordered_json;
using test::GameStage;
using test::TestWorld;

// The child's taps, times counted from each load of scene 1. Each pass tries the button just
// before it works (3.7 s) and once more after the press; the third pass tries "next" while it
// slides in, then presses it twice 0.3 s apart.
constexpr std::string_view kCycle = R"(scene 1
3.65 press buttonOn
3.75 press buttonOn
5.0 press buttonOn
scene 1
3.75 press buttonOn
6.0 press buttonOn
scene 1
3.75 press buttonOn
15.5 press next
16.3 press next
16.6 press next
)";

struct Cycle {
    GameStage stage{{0, 1}, {2}};
    std::optional<InputPlayer> player;
    std::vector<int> adCountAtStart;  // adCount right after each start of scene 1
    std::vector<int> sceneCountAtStart;

    // Plays the script until scene 2 has loaded and one more second has passed. Before each
    // load, adCount is set to a value the start handler must clear.
    void play(std::string_view script = kCycle) {
        script1::sceneCount = 0;  // class-wide: start the run as the launch does
        GameManager::Instance().adCount = 7;
        const ScriptResult parsed = parseInputScript(script, "cycle.txt");
        ASSERT_EQ(parsed.error, "");
        player.emplace(parsed.actions);
        stage.ads = std::make_unique<SimulatedAdNetworks>(stage.adSettings, AdNetworkOptions{});
        World& w = stage.tw.make();
        stage.ads->install(w);
        w.onSceneLoaded = [this](int index) {
            player->sceneLoaded(index, stage.tw.world->time());
            if (index != 1) return;
            adCountAtStart.push_back(GameManager::Instance().adCount);
            sceneCountAtStart.push_back(script1::sceneCount);
            GameManager::Instance().adCount = 5;
        };
        w.launch(1);
        while (w.time() < 80 &&
               (w.currentSceneIndex() != 2 || w.time() < stage.loadTimes(2)[0] + 1)) {
            player->beforeFrame(w, w.time() + TestWorld::kDt);
            w.frame(TestWorld::kDt);
        }
    }
    const std::vector<ordered_json>& events() const { return stage.tw.trace.events; }
    // Times of the events of kind `ev` on `name` that `pred` accepts.
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const std::function<bool(const ordered_json&)>& pred = {}) const {
        std::vector<double> out;
        for (const auto& e : events())
            if (e["ev"] == ev && e.value("name", "") == name && (!pred || pred(e)))
                out.push_back(e["t"].get<double>());
        return out;
    }
};

bool on(const ordered_json& e) {
    return e["on"] == true;
}

// The lines scene 1 logs that are plain numbers: the pass counter of each start.
std::vector<std::string> passLogs(const Cycle& c) {
    std::vector<std::string> out;
    for (const auto& e : c.stage.tw.trace.of("log")) {
        const std::string text = e["text"];
        if (e["scene"] == 1 && !text.empty() &&
            text.find_first_not_of("0123456789") == std::string::npos)
            out.push_back(text);
    }
    return out;
}
bool shown(const ordered_json& e) {
    return e["rgba"][3] == 1.0;
}

TEST(SheetCuttingStation, ThreePassesByReloadingThenNextLeadsToTheInterlude) {
    Cycle c;
    c.play();
    ASSERT_TRUE(c.stage.tw.errors().empty()) << c.stage.tw.errors().front();
    EXPECT_EQ(c.stage.loads(), (std::vector<int>{1, 1, 1, 2}));

    // The start handler logs the pass counter: 0, 1, 2.
    EXPECT_EQ(passLogs(c), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(c.sceneCountAtStart, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c.adCountAtStart, (std::vector<int>{0, 0, 0}));

    // "metal_sheet_2" is hidden on the first pass only.
    std::vector<double> sheet2;
    for (const auto& e : c.stage.tw.trace.of("tint"))
        if (e["name"] == "metal_sheet_2") sheet2.push_back(e["rgba"][3].get<double>());
    EXPECT_EQ(sheet2, (std::vector<double>{0, 1, 1}));

    // One press per pass, none before 3.7 s; each of passes 1 and 2 reloads 11.4 s later.
    const auto starts = c.stage.loadTimes(1);
    const auto presses = c.times("press", "buttonOn");
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(c.times("sound", "btnPressSound").size(), 3u);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        EXPECT_NEAR(presses[pass] - starts[pass], 3.75, TestWorld::kDt);
        EXPECT_NEAR(c.times("button", "buttonOn", on)[pass] - starts[pass], 3.7, 1e-5);
        if (pass < 2) {
            EXPECT_NEAR(starts[pass + 1] - presses[pass], 11.4, 1e-5);
        }
    }

    // "next" moves and works only after the third pass: it slides in at 11.4 s after the
    // press, works from 12.2 s, and the first press that counts loads scene 2 once, 1.0 s on.
    const auto slides = c.times("tween", "next", [](const auto& e) { return e["kind"] == "move"; });
    ASSERT_GE(slides.size(), 1u);
    EXPECT_NEAR(slides[0] - presses[2], 11.4, 1e-5);
    EXPECT_EQ(c.times("tween", "next").front(), slides[0]) << "\"next\" moved before pass 3";
    const auto nextOn = c.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_NEAR(nextOn[0] - presses[2], 12.2, 1e-5);
    EXPECT_EQ(c.times("attach", "next").size(), 1u);
    const auto nextPresses = c.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" slid in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(c.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(c.stage.loadTimes(2).size(), 1u);
    EXPECT_NEAR(c.stage.loadTimes(2)[0] - nextPresses[0], 1.0, 1e-5);

    // The cycle is over: a replay (the finish loads scene 1) starts again at pass 1.
    EXPECT_EQ(script1::sceneCount, 0);
    c.stage.world().loadScene(1);
    c.stage.tw.frames(1);
    EXPECT_EQ(passLogs(c), (std::vector<std::string>{"0", "1", "2", "0"}));
    std::vector<double> replaySheet2;
    for (const auto& e : c.stage.tw.trace.of("tint"))
        if (e["name"] == "metal_sheet_2") replaySheet2.push_back(e["rgba"][3].get<double>());
    EXPECT_EQ(replaySheet2.back(), 0.0);
    ASSERT_EQ(c.adCountAtStart.size(), 4u);
    EXPECT_EQ(c.adCountAtStart.back(), 0);
    EXPECT_EQ(c.sceneCountAtStart.back(), 0);
}

// Every timed action of a pass, against its offset from the scene start, the press on
// "buttonOn" or the press on "next". Each row is the first matching event at or after its
// base; every wait is a whole number of frames, so the times are exact.
TEST(SheetCuttingStation, EveryActionOfAPassAtItsTime) {
    Cycle c;
    c.play();
    ASSERT_TRUE(c.stage.tw.errors().empty()) << c.stage.tw.errors().front();
    const auto starts = c.stage.loadTimes(1);
    const auto presses = c.times("press", "buttonOn");
    const auto nextPresses = c.times("press", "next");
    ASSERT_EQ(presses.size(), 3u);
    ASSERT_FALSE(nextPresses.empty());

    using Pred = std::function<bool(const ordered_json&)>;
    const auto is = [](const char* key, ordered_json value) -> Pred {
        return [=](const ordered_json& e) { return e.contains(key) && e[key] == value; };
    };
    const auto scaleY = [](double y) -> Pred {
        return
            [=](const ordered_json& e) { return e["what"] == "localScale" && e["value"][1] == y; };
    };
    const auto hidden = [](const ordered_json& e) { return e["rgba"][3] == 0.0; };
    const auto tween = [](const char* kind, const char* axis, double value, double time,
                          const char* ease, bool local) -> Pred {
        return [=](const ordered_json& e) {
            return e["kind"] == kind && e.contains(axis) &&
                   std::abs(e[axis].get<double>() - value) < 1e-5 &&
                   std::abs(e["time"].get<double>() - time) < 1e-5 && e["easetype"] == ease &&
                   e.value("islocal", false) == local;
        };
    };
    enum Base { start1, press1, press3, next };
    struct Row {
        Base base;
        double offset;
        const char* ev;
        const char* name;
        Pred pred;
    } rows[] = {
        // The feed, from the start of pass 1.
        {start1, 1.0, "sound", "machineSound", is("op", "play")},
        {start1, 1.0, "tween", "metal_sheet", tween("move", "y", 1, 3, "linear", true)},
        {start1, 1.0, "set", "roller", scaleY(-1)},
        {start1, 1.05, "set", "roller", scaleY(1)},
        {start1, 3.4, "sound", "machineSound", is("op", "stop")},
        {start1, 3.4, "tint", "hand", shown},
        {start1, 3.7, "button", "buttonOn", on},
        // The cut, from the press.
        {press1, 0, "sound", "btnPressSound", is("op", "play")},
        {press1, 0, "button", "buttonOn", is("on", false)},
        {press1, 0, "destroy", "hand", {}},
        {press1, 0.3, "tween", "cutter", tween("move", "x", -2.5, 1.5, "linear", true)},
        {press1, 0.3, "tween", "cutter", tween("move", "y", -0.06, 1.5, "linear", true)},
        {press1, 1.8, "sound", "cuttingSound", is("op", "play")},
        {press1, 1.8, "particles", "welding_particles1", is("op", "play")},
        {press1, 1.8, "tween", "blade", tween("rotate", "z", -15000, 4, "linear", true)},
        {press1, 1.8, "tween", "cutter", tween("move", "x", 3, 4, "linear", true)},
        {press1, 5.8, "particles", "welding_particles1", is("op", "stop")},
        {press1, 5.8, "sound", "cuttingSound", is("op", "stop")},
        {press1, 5.8, "tween", "blade", is("kind", "stop")},
        {press1, 5.8, "tint", "metal_sheet_1", hidden},
        {press1, 5.9, "sound", "swish", is("op", "play")},
        {press1, 5.9, "tint", "cutout", shown},
        {press1, 5.9, "tween", "cutter", tween("move", "x", -7, 2, "easeInOutElastic", true)},
        {press1, 7.9, "sound", "railsSound", is("op", "play")},
        {press1, 7.9, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {press1, 7.9, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {press1, 10.9, "sound", "railsSound", is("op", "stop")},
        // The celebration after the third pass.
        {press3, 11.4, "sound", "welldone", is("op", "play")},
        {press3, 11.4, "particles", "taskparticles", is("op", "play")},
        {press3, 11.4, "sound", "swish_ding", is("op", "play")},
        {press3, 11.4, "tween", "next", tween("move", "x", 3.95, 0.8, "easeOutBack", false)},
        {press3, 12.2, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {press3, 12.2, "button", "next", on},
        {next, 0, "sound", "onButton", is("op", "play")},
    };
    for (const Row& r : rows) {
        const double base = r.base == start1   ? starts[0]
                            : r.base == press1 ? presses[0]
                            : r.base == press3 ? presses[2]
                                               : nextPresses[0];
        SCOPED_TRACE(std::string(r.ev) + " " + r.name + " at +" + std::to_string(r.offset));
        std::optional<double> t;
        for (double x : c.times(r.ev, r.name, r.pred))
            if (x >= base - 1e-9) {
                t = x;
                break;
            }
        ASSERT_TRUE(t.has_value());
        EXPECT_NEAR(*t - base, r.offset, 1e-5);
    }

    // 24 flips of the roller, one each 0.1 s, and the sheet still on its way in when the
    // button starts to work.
    const auto flips = c.times("set", "roller", scaleY(-1));
    ASSERT_GE(flips.size(), 24u);
    for (int k = 0; k < 24; ++k) EXPECT_NEAR(flips[k], 1.0 + 0.1 * k, 1e-5) << "flip " << k;
    EXPECT_EQ(c.times("set", "roller", {}).size(), 3 * 48u);
}

}  // namespace
}  // namespace al
