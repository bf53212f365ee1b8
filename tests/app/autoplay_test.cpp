// The autoplay: what a careful child presses (and what it never does), when, and that it plays
// the shipped line as far as the line exists with no error on the way.
#include "app/autoplay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/scene_table.hpp"
#include "support/game_stage.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::TestWorld;
using test::Trace;

struct Tapper : Behaviour {
    static constexpr std::string_view kType = "Tapper";
    void tapped() { log("tapped"); }
    void rateFunction() { log("rate"); }
    void homeFunction() { log("home"); }
    void replayFunction() { log("replay"); }
    MethodTable methods() const override {
        static const Method table[] = {
            AL_METHOD(Tapper, tapped), AL_METHOD(Tapper, rateFunction),
            AL_METHOD(Tapper, homeFunction), AL_METHOD(Tapper, replayFunction)};
        return table;
    }
};

std::string button(const char* name, const char* handler, const char* extra) {
    return std::string(R"({"name": ")") + name + R"(", "sprite": {"image": "b"}, "collider": {},
        "button": {"handler": ")" + handler + "\"}" + extra + "}";
}

// Plays a one-scene world with `buttons` for `seconds` and returns what was pressed. With
// `earlierFinishes`, the scene stands in for the finish that many loops on.
std::vector<std::string> pressed(const std::string& buttons, int earlierFinishes = -1,
                                 double seconds = 3) {
    TestWorld tw;
    tw.registry.add<Tapper>();
    const int index = earlierFinishes < 0 ? 0 : kFinishScene;
    tw.scene(0, R"({"objects": []})");
    tw.scene(index, R"({"objects": [{"name": "c", "behaviours": [{"type": "Tapper"}]},)" +
                        buttons + "]}");
    std::ostringstream log;
    Autoplay child({.seed = 4}, &log);
    child.addFinder(makeButtonFinder());
    World& w = tw.make();
    for (int i = 0; i < earlierFinishes; ++i) child.sceneLoaded(kFinishScene, 0);
    w.onSceneLoaded = [&](int loaded) { child.sceneLoaded(loaded, w.time()); };
    tw.launch(index);
    while (w.time() < seconds) {
        child.beforeFrame(w, w.time() + TestWorld::kDt);
        w.frame(TestWorld::kDt);
    }
    return Trace(tw.trace.events).ev("press").strings("handler");
}

TEST(Autoplay, PressesWhatAChildCanSeeAndPressOnlyAndNeverRate) {
    struct Case {
        const char* what;
        std::string buttons;
        std::vector<std::string> expected;
    } cases[] = {
        {"an enabled button, once", button("a", "tapped", ""), {"tapped"}},
        {"a disabled button", button("a", "tapped", R"(, "position": [-3, 0, 0])") + "," +
                                  R"({"name": "d", "position": [3, 0, 0], "sprite": {"image": "b"},
                                      "collider": {}, "button": {"handler": "tapped",
                                      "enabled": false}})",
         {"tapped"}},
        {"hidden by tint",
         R"({"name": "h", "sprite": {"image": "b", "tint": [0, 0, 0, 0]}, "collider": {},
             "button": {"handler": "tapped"}})",
         {}},
        {"off the screen", button("a", "tapped", R"(, "position": [0, 7, 0])"), {}},
        {"shrunk to nothing", button("a", "tapped", R"(, "scale": [0, 0, 0])"), {}},
        {"never the store", button("r", "rateFunction", ""), {}},
        {"the store beside a button", button("r", "rateFunction", "") + "," + button("a", "tapped", ""),
         {"tapped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pressed(c.buttons), c.expected);
    }
}

TEST(Autoplay, OnTheFinishReplayAfterOddLoopsAndHomeAfterEvenOnes) {
    const std::string both = button("h", "homeFunction", R"(, "position": [-3, 0, 0])") + "," +
                             button("p", "replayFunction", R"(, "position": [3, 0, 0])");
    EXPECT_EQ(pressed(both, 0, 1.5), (std::vector<std::string>{"replayFunction"}));
    EXPECT_EQ(pressed(both, 1, 1.5), (std::vector<std::string>{"homeFunction"}));
}

TEST(Autoplay, WaitsAHumanMomentBeforeEachPress) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        TestWorld tw;
        tw.registry.add<Tapper>();
        tw.scene(0, R"({"objects": [{"name": "c", "behaviours": [{"type": "Tapper"}]},)" +
                        button("a", "tapped", "") + "]}");
        Autoplay child({.seed = seed}, nullptr);
        child.addFinder(makeButtonFinder());
        World& w = tw.launch(0);
        while (Trace(tw.trace.events).ev("press").empty() && w.time() < 2) {
            child.beforeFrame(w, w.time() + TestWorld::kDt);
            w.frame(TestWorld::kDt);
        }
        const double at = Trace(tw.trace.events).ev("press").first();
        EXPECT_GE(at, 0.2 - 1e-9);
        EXPECT_LE(at, 0.8 + 2 * TestWorld::kDt);
    }
}

// The order in which a run passes the scenes, title to finish.
std::vector<int> lineOrder() {
    std::vector<int> order{0, 1, 1, 1};
    for (int at = 1; (order.size() < 30);) {
        const auto n = nextSceneAfter(at);
        if (!n) break;
        order.push_back(*n);
        at = *n;
        if (at == 2) {
            const bool firstVisit = std::count(order.begin(), order.end(), 2) == 1;
            order.push_back(firstVisit ? 3 : 12);
            at = order.back();
        }
    }
    return order;
}

TEST(Autoplay, PlaysTheShippedLineAsFarAsItExistsWithNoError) {
    std::vector<int> shipped;
    for (const SceneEntry& e : kSceneLine)
        if (std::filesystem::exists(std::filesystem::path(AL_ASSETS_DIR) / "scenes" /
                                    SceneLibrary::fileName(e.index)))
            shipped.push_back(e.index);
    test::GameStage stage(shipped, {});
    std::ostringstream log;
    Autoplay child({.seed = 7, .loops = 1}, &log);
    child.addFinder(makeButtonFinder());
    World& w = stage.make();
    w.onSceneLoaded = [&](int index) { child.sceneLoaded(index, w.time()); };
    w.onLoadRefused = [&](int index, const std::string& e) { child.loadRefused(index, e); };
    w.launch(0);
    while (!child.done() && w.time() < 900) {
        child.beforeFrame(w, w.time() + TestWorld::kDt);
        w.frame(TestWorld::kDt);
    }
    ASSERT_TRUE(child.done()) << log.str();
    const std::vector<int> loads = stage.loads();
    const std::vector<int> order = lineOrder();
    ASSERT_LE(loads.size(), order.size());
    EXPECT_TRUE(std::equal(loads.begin(), loads.end(), order.begin())) << log.str();
    EXPECT_GE(loads.size(), 5u) << "title, three passes and the interlude ship";
    const auto errors = stage.tw.errors();
    if (child.exitCode() == 0) {
        EXPECT_EQ(loads.back(), kFinishScene);
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        // Stopped where the line leads on to a scene that does not ship yet, and said which.
        const int missing = order.at(loads.size());
        EXPECT_EQ(std::count(shipped.begin(), shipped.end(), missing), 0);
        EXPECT_NE(child.outcome().find("scene " + std::to_string(missing)), std::string::npos)
            << child.outcome();
        ASSERT_EQ(errors.size(), 1u) << errors.front();
        EXPECT_NE(errors[0].find("scene " + std::to_string(missing) + " has no scene data"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace al
