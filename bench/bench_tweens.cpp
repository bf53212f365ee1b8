// 64,000 move tweens running at once, one per object. Two figures per case:
//   TweenStage  one TweenSystem::update of a 1/60 s frame: the figure the targets are about;
//   Frame       one whole World::frame, for comparison (the other stages have nothing to do).
// TweenStage/linear_world_4k runs 4,000 tweens, few enough that their objects stay in cache:
// set against linear_world it shows how much of the time is memory traffic.
// Targets on one core: linear >= 100 M tween updates/s (64k tweens in under 0.64 ms a frame),
// easeOutExpo >= 50 M/s, and no heap allocation per tween update once running. They are
// printed in each case's label; nothing here fails on a miss.
// The anchors run the same 64k looping moves, built here with the same flags:
//   Anchor/plain_*   the least a loop can do: a std::vector of structs holding start, end,
//                    time, a std::function curve and the position it writes;
//   Anchor/tweeny_*  one three-float tween of the tweeny library each (when it is installed),
//                    stepped and sent back to its start at the end of each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#if AL_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

#include "bench/alloc_count.hpp"
#include "bench/bench_world.hpp"

namespace al::bench {
namespace {

constexpr int kTweens = 64'000;
constexpr int kParents = 64;  // WorldParented: 1,000 children under each
constexpr int kWarmupFrames = 3;

// Appends rather than `"t" + std::to_string(i)`, which trips a false -Wrestrict in GCC 12.
std::string numbered(std::string_view prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

enum class Space {
    World,          // world-space move of unparented objects
    Local,          // islocal move
    WorldParented,  // world-space move of objects under a turned, scaled parent
};

const char* targetOf(Ease ease, Space space) {
    if (space == Space::WorldParented) return "no target (parent chain)";
    return ease == linear ? "target >=100M/s, 0 allocs" : "target >=50M/s, 0 allocs";
}

// Objects on a grid, each with a looping move that never ends, started by warm-up frames.
void fill(World& world, Ease ease, Space space, int count) {
    std::vector<SceneObject*> parents;
    if (space == Space::WorldParented)
        for (int p = 0; p < kParents; ++p) {
            SceneObject& o = world.createObject(numbered("parent", p));
            o.transform.localPosition = {static_cast<float>(p % 8) - 4,
                                         static_cast<float>(p / 8) - 4, 0};
            o.transform.localEuler = {0, 0, 15.0f * static_cast<float>(p % 5)};
            o.transform.localScale = {1.5f, 0.75f, 1};
            parents.push_back(&o);
        }
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.createObject(numbered("t", i));
        const Vec3 start{static_cast<float>(i % 256) * 0.05f - 6.4f,
                         static_cast<float>(i / 256) * 0.04f - 5.0f, 0};
        o.transform.localPosition = start;
        if (space == Space::WorldParented)
            ObjectRef(world, o).parent(ObjectRef(world, *parents[i % kParents]));
        ObjectRef(world, o).tween(TweenKind::Move, {.position = start + Vec3{1.0f, 0.5f, 0},
                                                    .islocal = space == Space::Local,
                                                    .time = 2.0f + 0.1f * static_cast<float>(i % 7),
                                                    .easetype = ease,
                                                    .looptype = loop});
    }
    for (int f = 0; f < kWarmupFrames; ++f) world.frame(kDt);
}

template <bool kWholeFrame>
void run(benchmark::State& state, Ease ease, Space space, int count) {
    BenchWorld bw;
    World& world = bw.make();
    fill(world, ease, space, count);
    if (world.tweens().size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("tweens did not all start");
        return;
    }
    const SceneObject& probe = *world.objects().back();
    const Vec3 before = probe.transform.localPosition;

    const std::uint64_t allocsBefore = allocationCount();
    for (auto _ : state) {
        if constexpr (kWholeFrame)
            world.frame(kDt);
        else
            world.tweens().update(kDt);
    }
    const std::uint64_t allocs = allocationCount() - allocsBefore;

    if (world.tweens().size() != static_cast<std::size_t>(count) ||
        probe.transform.localPosition == before) {
        state.SkipWithError("tweens stopped or did not move their objects");
        return;
    }
    const double updates = static_cast<double>(state.iterations()) * count;
    state.SetItemsProcessed(static_cast<std::int64_t>(updates));
    // Seconds per tween update (an inverted rate): shown as e.g. "6.2ns", kept in seconds in
    // the JSON output.
    state.counters["per_tween"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tween"] = static_cast<double>(allocs) / updates;
    state.SetLabel(count == kTweens ? targetOf(ease, space) : "cache-resident, no target");
}

void TweenStage(benchmark::State& state, Ease ease, Space space, int count = kTweens) {
    run<false>(state, ease, space, count);
}
void Frame(benchmark::State& state, Ease ease, Space space) {
    run<true>(state, ease, space, kTweens);
}

// The per-tween counters every case reports, from `count` updates a frame.
void report(benchmark::State& state, int count, std::uint64_t allocs) {
    const double updates = static_cast<double>(state.iterations()) * count;
    state.SetItemsProcessed(static_cast<std::int64_t>(updates));
    state.counters["per_tween"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tween"] = static_cast<double>(allocs) / updates;
}

Vec3 startOf(int i) {
    return {static_cast<float>(i % 256) * 0.05f - 6.4f, static_cast<float>(i / 256) * 0.04f - 5.0f,
            0};
}
float secondsOf(int i) {
    return 2.0f + 0.1f * static_cast<float>(i % 7);
}

struct PlainTween {
    Vec3 from, to;
    float elapsed = 0, duration = 1;
    std::function<float(float)> curve;
    Vec3 position;
};

void PlainLoop(benchmark::State& state, Ease ease) {
    const std::function<float(float)> curve =
        ease == linear ? std::function<float(float)>([](float t) { return t; })
                       : std::function<float(float)>(
                             [](float t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); });
    std::vector<PlainTween> tweens;
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back(
            {startOf(i), startOf(i) + Vec3{1.0f, 0.5f, 0}, 0, secondsOf(i), curve, startOf(i)});
    const auto dt = static_cast<float>(kDt);
    const std::uint64_t allocsBefore = allocationCount();
    for (auto _ : state) {
        for (PlainTween& t : tweens) {
            t.elapsed += dt;
            if (t.elapsed >= t.duration) t.elapsed -= t.duration;
            t.position = lerp(t.from, t.to, t.curve(t.elapsed / t.duration));
        }
        benchmark::DoNotOptimize(tweens.data());
        benchmark::ClobberMemory();
    }
    report(state, kTweens, allocationCount() - allocsBefore);
    state.SetLabel("anchor");
}

#if AL_HAVE_TWEENY
template <class Easing>
void Tweeny(benchmark::State& state, Easing easing) {
    using Tween = tweeny::tween<float, float, float>;
    std::vector<Tween> tweens;
    for (int i = 0; i < kTweens; ++i) {
        const Vec3 a = startOf(i), b = a + Vec3{1.0f, 0.5f, 0};
        tweens.push_back(tweeny::from(a.x, a.y, a.z)
                             .to(b.x, b.y, b.z)
                             .during(static_cast<int>(secondsOf(i) * 1000))
                             .via(easing, easing, easing));
    }
    constexpr int kStepMs = 16;  // the library counts whole milliseconds
    const std::uint64_t allocsBefore = allocationCount();
    for (auto _ : state) {
        for (Tween& t : tweens) {
            t.step(kStepMs);
            if (t.progress() >= 1.0f) t.seek(0);
        }
        benchmark::DoNotOptimize(tweens.data());
        benchmark::ClobberMemory();
    }
    report(state, kTweens, allocationCount() - allocsBefore);
    state.SetLabel("anchor");
}
#endif

constexpr auto kUnit = benchmark::kMicrosecond;

BENCHMARK_CAPTURE(TweenStage, linear_world, linear, Space::World)->Unit(kUnit);
BENCHMARK_CAPTURE(TweenStage, easeOutExpo_world, easeOutExpo, Space::World)->Unit(kUnit);
BENCHMARK_CAPTURE(TweenStage, linear_islocal, linear, Space::Local)->Unit(kUnit);
BENCHMARK_CAPTURE(TweenStage, easeOutExpo_islocal, easeOutExpo, Space::Local)->Unit(kUnit);
BENCHMARK_CAPTURE(TweenStage, linear_world_parented, linear, Space::WorldParented)->Unit(kUnit);
BENCHMARK_CAPTURE(TweenStage, linear_world_4k, linear, Space::World, 4'000)->Unit(kUnit);
BENCHMARK_CAPTURE(Frame, linear_world, linear, Space::World)->Unit(kUnit);
BENCHMARK_CAPTURE(Frame, easeOutExpo_world, easeOutExpo, Space::World)->Unit(kUnit);
BENCHMARK_CAPTURE(PlainLoop, plain_linear, linear)->Name("Anchor/plain_linear")->Unit(kUnit);
BENCHMARK_CAPTURE(PlainLoop, plain_easeOutExpo, easeOutExpo)
    ->Name("Anchor/plain_easeOutExpo")
    ->Unit(kUnit);
#if AL_HAVE_TWEENY
BENCHMARK_CAPTURE(Tweeny, tweeny_linear, tweeny::easing::linear)
    ->Name("Anchor/tweeny_linear")
    ->Unit(kUnit);
BENCHMARK_CAPTURE(Tweeny, tweeny_easeOutExpo, tweeny::easing::exponentialOut)
    ->Name("Anchor/tweeny_easeOutExpo")
    ->Unit(kUnit);
#endif

}  // namespace
}  // namespace al::bench

BENCHMARK_MAIN();
