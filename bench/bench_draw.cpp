// Drawing 1,000 textured, tinted, rotated sprites a frame, the way the game draws: the
// model's draw list, then the SDL renderer in a real window (run it under Xvfb when there is
// no screen). Every sprite turns and changes tint each frame, so nothing can be skipped.
//   Submit            build the draw list and issue every sprite to SDL (batched: nothing is
//                     rasterised yet). This is the frame's CPU cost on a phone, where the GPU
//                     does the rest. Target: under 2 ms of CPU.
//   SubmitAndPresent  the same plus presenting the frame. Under Xvfb the GL driver rasterises
//                     on the CPU, so this figure says more about the driver; no target.
// Without a display both run on the offscreen software renderer and say so in their label.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/alloc_count.hpp"
#include "bench/bench_world.hpp"
#include "core/draw.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace al::bench {
namespace {

constexpr int kSprites = 1000;

struct Stage {
    BenchWorld bw;
    std::optional<SdlWindow> window;
    std::optional<SdlOffscreen> offscreen;
    std::optional<SdlFrameRenderer> renderer;
    DrawList list;
    std::string where;
    int frame = 0;

    bool open(std::string& error) {
        window.emplace();
        struct SDL_Renderer* target = nullptr;
        if (window->open({.width = 1280, .height = 720}, error)) {
            target = window->renderer();
            where = "window, " + window->rendererName();
        } else {
            window.reset();
            offscreen.emplace();
            if (!offscreen->open(1280, 720, error)) return false;
            target = offscreen->renderer();
            where = "offscreen software renderer (no display)";
        }
        renderer.emplace(target, SdlRendererSettings{AL_BENCH_SPRITES_DIR, {}}, &bw.platform.log);
        World& world = bw.make();
        for (int i = 0; i < kSprites; ++i) {
            std::string name = "s";
            name += std::to_string(i);
            SceneObject& o = world.createObject(name);
            o.transform.localPosition = {static_cast<float>(i % 40) * 0.42f - 8.2f,
                                         static_cast<float>(i / 40) * 0.38f - 4.6f, 0};
            o.sprite = Sprite{.image = "chip"};
            o.renderer = Renderer{.sortingOrder = i % 3, .size = {0.5f, 0.5f}};
        }
        return true;
    }

    // Turns and tints every sprite a little, as tweens would between frames.
    void animate() {
        ++frame;
        int i = 0;
        for (const auto& o : bw.world->objects()) {
            o->transform.localEuler.z = static_cast<float>((frame * 3 + i * 7) % 360);
            const float shade = static_cast<float>((frame + i) % 100) / 100.0f;
            o->sprite->tint = Color{1, shade, 1 - shade, 0.5f + shade / 2};
            ++i;
        }
    }

    void submit() {
        buildDrawList(*bw.world, list);
        renderer->draw(list);
    }
    void present() {
        if (window)
            window->present();
        else
            offscreen->flush();
    }
};

void run(benchmark::State& state, bool withPresent) {
    Stage stage;
    std::string error;
    if (!stage.open(error)) {
        state.SkipWithError(("cannot draw: " + error).c_str());
        return;
    }
    for (int f = 0; f < 10; ++f) {  // warm-up: every texture rasterised once
        stage.animate();
        stage.submit();
        stage.present();
    }
    const std::uint64_t allocsBefore = allocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        stage.animate();
        state.ResumeTiming();
        stage.submit();
        if (withPresent) stage.present();
        state.PauseTiming();
        if (!withPresent) stage.present();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocationCount() - allocsBefore) /
                                         static_cast<double>(state.iterations());
    state.counters["sprites"] = static_cast<double>(stage.list.items.size());
    state.SetLabel(stage.where + (withPresent ? ", no target" : ", target < 2 ms CPU"));
}

void Submit(benchmark::State& state) {
    run(state, false);
}
void SubmitAndPresent(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(Submit)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(SubmitAndPresent)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace al::bench

BENCHMARK_MAIN();
