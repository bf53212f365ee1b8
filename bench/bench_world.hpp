// A headless world for benchmarks: the test fixture's parts without its trace, since a
// trace sink would turn every verb into a JSON event and measure that instead.
#pragma once

#include <memory>

#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "platform/headless/headless.hpp"

namespace al::bench {

inline constexpr double kDt = 1.0 / 60;

struct BenchWorld {
    BehaviourRegistry registry;
    HeadlessPlatform platform{1};
    SceneLibrary scenes{"/nonexistent-scenes", registry};
    std::unique_ptr<World> world;

    World& make() {
        world = std::make_unique<World>(platform.platform(), registry, scenes);
        return *world;
    }
};

}  // namespace al::bench
