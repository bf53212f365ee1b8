// One whole World::frame of a busy scene, as the game runs it: 500 objects with a sprite
// each (20 rows of 25, each row a parent and its 24 children), colliders on 100 of them,
// 200 looping tweens (move world and local, scale, rotate) and 5 step routines that tint an
// object every 0.05 s. The scene comes from scene text.
//   WholeFrame/five_triggers  5 of the colliders are triggers (none touching): the game's case
//   WholeFrame/no_triggers    the same scene without triggers, so the trigger stage is skipped
//   TriggerStage              the trigger stage alone, on the five-trigger scene
//   StationPass               the wheel station as shipped (assets/scenes/scene05.json, the
//                             busier of the two machine stations: eleven animated bulbs
//                             besides the belt, rollers, wheel and head), every frame of a
//                             pass after the turn of the wheel
// Target: a frame under 20 us, no heap allocation per frame once running. The target is
// printed in the label; nothing here fails on a miss.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ads/scene_ads.hpp"
#include "app/behaviour_table.hpp"
#include "bench/alloc_count.hpp"
#include "bench/bench_world.hpp"
#include "core/input.hpp"

namespace al::bench {
namespace {

constexpr int kRows = 20, kColumns = 25;
constexpr int kObjects = kRows * kColumns;
constexpr int kTweens = 200;
constexpr int kBlinkers = 5;
constexpr float kSpacingX = 0.7f, kSpacingY = 0.8f, kColliderSize = 0.4f;
constexpr int kWarmupFrames = 30;

std::string nameOf(int i) {
    return "obj" + std::to_string(i);
}
bool isRowRoot(int i) {
    return i % kColumns == 0;
}
bool hasCollider(int i) {
    return i % 5 == 2;
}
bool isTrigger(int i, int triggers) {
    return i % 100 == 2 && i / 100 < triggers;
}

// Tints its target every 0.05 s, for ever.
class Blinker final : public Behaviour {
   public:
    static constexpr std::string_view kType = "Blinker";
    std::string target;

    void fields(FieldVisitor& v) override { v.field("target", target); }
    void start() override { startRoutine(blink(), "blink"); }

   private:
    StepRoutine blink() {
        for (;;) {
            obj(target).tint(Color{1, 0.6f, 0.6f, 1});
            co_await wait(0.05);
            obj(target).tint(kShown);
            co_await wait(0.05);
        }
    }
};

// Starts the scene's looping tweens on the first kTweens objects that are not row roots.
class Choreographer final : public Behaviour {
   public:
    static constexpr std::string_view kType = "Choreographer";

    void start() override {
        int started = 0;
        for (int i = 0; i < kObjects && started < kTweens; ++i) {
            if (isRowRoot(i)) continue;
            const std::string name = nameOf(i);
            const float time = 1.0f + 0.25f * static_cast<float>(started % 4);
            switch (started % 4) {
                case 0: {  // world space, under the row's parent
                    const Vec3 p = world().worldPosition(find(name));
                    obj(name).move({.position = p + Vec3{0.08f, 0.05f, 0},
                                    .time = time,
                                    .easetype = easeOutExpo,
                                    .looptype = pingPong});
                    break;
                }
                case 1:
                    obj(name).move({.y = find(name).transform.localPosition.y + 0.05f,
                                    .islocal = true,
                                    .time = time,
                                    .easetype = linear,
                                    .looptype = loop});
                    break;
                case 2:
                    obj(name).scale({.scale = Vec3{1.1f, 1.1f, 1},
                                     .time = time,
                                     .easetype = easeOutSine,
                                     .looptype = pingPong});
                    break;
                case 3:
                    obj(name).rotate({.z = 90,
                                      .islocal = true,
                                      .time = time,
                                      .easetype = linear,
                                      .looptype = loop});
                    break;
            }
            ++started;
        }
    }
};

std::string sceneText(int triggers) {
    using nlohmann::json;
    json objects = json::array();
    for (int i = 0; i < kObjects; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        json o{{"name", nameOf(i)},
               {"sprite", {{"image", "box"}, {"size", {kColliderSize, kColliderSize}}}}};
        if (isRowRoot(i)) {
            o["position"] = {-8.4f, static_cast<float>(row) * kSpacingY - 7.6f, 0};
        } else {
            o["parent"] = nameOf(row * kColumns);
            o["position"] = {static_cast<float>(column) * kSpacingX, 0, 0};
        }
        if (hasCollider(i)) {
            o["collider"] = {{"size", {kColliderSize, kColliderSize}}};
            if (isTrigger(i, triggers)) o["collider"]["trigger"] = true;
        }
        json behaviours = json::array();
        if (i == 1) behaviours.push_back({{"type", "Choreographer"}});
        if (i >= 2 && i < 2 + kBlinkers)
            behaviours.push_back(
                {{"type", "Blinker"}, {"fields", {{"target", nameOf(100 * (i - 2) + 7)}}}});
        if (!behaviours.empty()) o["behaviours"] = behaviours;
        objects.push_back(o);
    }
    return json{{"name", "bench"}, {"objects", objects}}.dump();
}

// Runs `body` in the timed loop on the scene after warm-up frames; counts allocations.
template <class Body>
void onScene(benchmark::State& state, int triggers, Body body) {
    BenchWorld bw;
    bw.registry.add<Blinker>().add<Choreographer>();
    bw.scenes.setText(0, sceneText(triggers));
    World& world = bw.make();
    world.launch(0);
    for (int f = 0; f < kWarmupFrames; ++f) world.frame(kDt);
    auto broken = [&] {
        return world.objects().size() != kObjects || world.tweens().size() != kTweens ||
               world.scheduler().routineCount() != kBlinkers || bw.platform.log.errorCount() != 0;
    };
    if (broken()) {
        state.SkipWithError("the scene did not come up as built");
        return;
    }

    const std::uint64_t allocsBefore = allocationCount();
    for (auto _ : state) body(world);
    const std::uint64_t allocs = allocationCount() - allocsBefore;

    if (broken()) {
        state.SkipWithError("the scene changed while running");
        return;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void WholeFrame(benchmark::State& state, int triggers) {
    onScene(state, triggers, [](World& world) { world.frame(kDt); });
    state.SetLabel("target < 20 us, 0 allocs");
}

void TriggerStage(benchmark::State& state) {
    onScene(state, 5, [](World& world) { world.input().checkTriggers(); });
    state.SetLabel("one stage of the frame, no target");
}

// ---- A shipped station ---------------------------------------------------------------

// The scene's ad calls, answered by nothing.
struct NoAds final : SceneAds {
    void RequestBannerAd() override {}
    void DestroyBannerAd() override {}
    void ShowInterstitialAd() override {}
    void ShowSecondaryInterstitial() override {}
};

std::string shippedScene(int index) {
    std::ifstream in(std::filesystem::path(AL_ASSETS_DIR) / "scenes" /
                     SceneLibrary::fileName(index));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr int kWheelScene = 5;
constexpr double kWheelWorks = 3.8;   // seconds after the load: the intro is over
constexpr double kPassSeconds = 8.1;  // from the turn to the belt's stop

// Loads the wheel station afresh and turns the wheel through the pointer path, outside the
// timed part: returns the game time of the turn.
double startPass(World& world) {
    world.loadScene(kWheelScene);
    world.frame(kDt);  // the load takes effect at the end of a frame
    const double loaded = world.time();
    while (world.time() < loaded + kWheelWorks) world.frame(kDt);
    const World::Bounds b = world.colliderBounds(world.require("onWheel"));
    const Vec2 screen = Camera::worldToScreen({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
    world.input().push({PointerOp::Down, screen});
    world.input().push({PointerOp::Up, screen});
    world.frame(kDt);
    return world.time();
}

void StationPass(benchmark::State& state) {
    BenchWorld bw;
    addGameBehaviours(bw.registry);
    bw.scenes.setText(0, R"({"objects": []})");
    bw.scenes.setText(kWheelScene, shippedScene(kWheelScene));
    NoAds ads;
    World& world = bw.make();
    world.provide<SceneAds>(&ads);
    world.launch(0);
    // A pass played as shipped: no error, the first board printed, the belt one slot on.
    auto played = [&] {
        return bw.platform.log.errorCount() == 0 && world.currentSceneIndex() == kWheelScene &&
               world.require("circuits").sprite->tint.a == 1 &&
               world.require("bottom2").transform.localPosition.x == 19.2f;
    };
    // One pass to warm the stores up.
    const double warmup = startPass(world);
    while (world.time() < warmup + kPassSeconds) world.frame(kDt);
    if (!played()) {
        state.SkipWithError("the station did not play as shipped");
        return;
    }
    bw.platform.audio.clear();  // the recording platform's memory, not the game's

    double turned = startPass(world);
    std::uint64_t allocs = 0, frames = 0, passes = 0;
    bool broken = false;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        world.frame(kDt);
        allocs += allocationCount() - before;
        ++frames;
        if (world.time() >= turned + kPassSeconds) {
            state.PauseTiming();
            ++passes;
            broken = broken || !played();
            bw.platform.audio.clear();  // the recording platform's memory, not the game's
            turned = startPass(world);
            state.ResumeTiming();
        }
    }
    if (broken) {
        state.SkipWithError("the station did not play as shipped");
        return;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["passes"] = static_cast<double>(passes);
    state.SetLabel("target < 20 us, 0 allocs");
}

BENCHMARK(StationPass)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WholeFrame, five_triggers, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WholeFrame, no_triggers, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK(TriggerStage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace al::bench

BENCHMARK_MAIN();
