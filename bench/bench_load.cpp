// Loading a scene of N objects from its text, as the game loads a station: parse and check
// the scene data, then make its objects, parents, components and behaviours and run their
// awake and start handlers. Rows of 25 objects (a parent and its 24 children), each with a
// sprite; every 5th with a collider; every 50th a button whose handler the scene's one
// controller has. The scene text is made once per case, outside the timed loop.
//   Load/N  parse + instantiate of N objects; the figure is the time of one load.
// Target: linear in N, 50,000 objects in at most 100 ms. Printed in the label.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/bench_world.hpp"
#include "core/draw.hpp"

namespace al::bench {
namespace {

constexpr int kColumns = 25;

class Controller final : public Behaviour {
   public:
    static constexpr std::string_view kType = "Controller";
    int presses = 0;
    void onPress() { ++presses; }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Controller, onPress)};
        return table;
    }
};

std::string nameOf(int i) {
    std::string s = "obj";
    s += std::to_string(i);
    return s;
}

std::string sceneText(int objects) {
    using nlohmann::json;
    json list = json::array();
    for (int i = 0; i < objects; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        json o{{"name", nameOf(i)}, {"sprite", {{"image", "box"}, {"size", {0.4, 0.4}}}}};
        if (column == 0) {
            o["position"] = {-8.4, row * 0.01, 0};
        } else {
            o["parent"] = nameOf(row * kColumns);
            o["position"] = {column * 0.7, 0, 0};
        }
        if (i % 5 == 2) o["collider"] = {{"size", {0.4, 0.4}}};
        if (i % 50 == 7) o["button"] = {{"handler", "onPress"}};
        if (i == 0) o["behaviours"] = json::array({{{"type", "Controller"}}});
        list.push_back(o);
    }
    return json{{"name", "bench"}, {"objects", list}}.dump();
}

void Load(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const std::string text = sceneText(objects);
    std::unique_ptr<BenchWorld> bw;
    for (auto _ : state) {
        state.PauseTiming();  // making the empty world and freeing the last one are not the load
        bw.reset();
        bw = std::make_unique<BenchWorld>();
        bw->registry.add<Controller>();
        bw->scenes.setText(0, text);
        World& world = bw->make();
        state.ResumeTiming();
        world.launch(0);
        if (world.objects().size() != static_cast<std::size_t>(objects)) {
            state.SkipWithError("the scene did not load whole");
            return;
        }
    }
    state.counters["objects"] = objects;
    state.SetLabel(objects == 50'000 ? "target <= 100 ms" : "linear in the objects");
}

BENCHMARK(Load)->Arg(500)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// One parent chain N deep: each object the parent of the next, each with a sprite. Loaded,
// one frame drawn, then unloaded for an empty scene.
//   LoadChain/N  the figure is the time of the three.
// Target: linear in N, as Load: 100,000 deep in at most 300 ms.
std::string chainText(int objects) {
    using nlohmann::json;
    json list = json::array();
    for (int i = 0; i < objects; ++i) {
        json o{{"name", nameOf(i)}, {"sprite", {{"image", "box"}, {"size", {0.4, 0.4}}}}};
        if (i > 0) o["parent"] = nameOf(i - 1);
        list.push_back(o);
    }
    return json{{"name", "chain"}, {"objects", list}}.dump();
}

void LoadChain(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const std::string text = chainText(objects);
    std::optional<BenchWorld> bw;
    DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        bw.reset();
        bw.emplace();
        bw->scenes.setText(0, text);
        bw->scenes.setText(1, R"({"objects": []})");
        World& world = bw->make();
        state.ResumeTiming();
        world.launch(0);
        world.frame(1.0 / 60);
        buildDrawList(world, list);
        world.loadScene(1);
        world.frame(1.0 / 60);
        if (list.items.size() != static_cast<std::size_t>(objects) || !world.objects().empty()) {
            state.SkipWithError("the chain did not load, draw and go whole");
            return;
        }
    }
    state.counters["objects"] = objects;
    state.SetLabel(objects == 100'000 ? "target <= 300 ms" : "linear in the depth");
}

BENCHMARK(LoadChain)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace al::bench

BENCHMARK_MAIN();
