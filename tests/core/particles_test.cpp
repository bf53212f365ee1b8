// Particles under settings no scene file may hold (code can still set them): the emitters keep
// to their caps, no count is made out of range, and the game goes on.
#include <gtest/gtest.h>

#include <limits>

#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

std::size_t liveOf(World& w, std::string_view name) {
    return w.findObject(name)->particles->live.size();
}

TEST(Particles, HostileSettingsKeepToTheCaps) {
    struct Case {
        const char* what;
        float rate;
        int burst;
        float lifetime;
    } cases[] = {
        {"rate of 1e11", 1e11f, 0, 1},
        {"rate of the largest float", std::numeric_limits<float>::max(), 0, 1},
        {"rate of infinity", std::numeric_limits<float>::infinity(), 0, 1},
        {"rate not a number", std::numeric_limits<float>::quiet_NaN(), 0, 1},
        {"burst of 2^31 - 1", 0, std::numeric_limits<int>::max(), 1},
        {"negative burst", 0, -5, 1},
        {"lifetime of a year", 1000, 0, 3.2e7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        tw.scene(0, R"({"objects": [{"name": "e", "particles": {}}]})");
        World& w = tw.launch(0);
        SceneObject& e = *w.findObject("e");
        e.particles->settings.ratePerSecond = c.rate;
        e.particles->settings.burst = c.burst;
        e.particles->settings.lifetimeSeconds = c.lifetime;
        ObjectRef(w, e).playParticles();
        tw.frames(120);
        EXPECT_LE(liveOf(w, "e"), EmitterLimits::kMaxLive);
        EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
    }
}

// Many emitters at their cap share the world's cap; as particles die, emission resumes.
TEST(Particles, AllEmittersTogetherKeepToTheWorldCap) {
    TestWorld tw;
    std::string list;
    constexpr int kEmitters = 8;  // 8 x kMaxLive is well above kMaxLiveTotal
    const auto emitter = [](int i) { return std::string("e") + std::to_string(i); };
    for (int i = 0; i < kEmitters; ++i)
        list += std::string(i ? ", " : "") + R"({"name": ")" + emitter(i) +
                R"(", "particles": {"rate": 1000, "burst": 1000, "lifetime": 2}})";
    tw.scene(0, R"({"objects": [)" + list + "]}");
    World& w = tw.launch(0);
    for (int i = 0; i < kEmitters; ++i) ObjectRef(w, *w.findObject(emitter(i))).playParticles();
    std::size_t most = 0;
    for (int f = 0; f < 600; ++f) {
        tw.frames(1);
        std::size_t total = 0;
        for (int i = 0; i < kEmitters; ++i) total += liveOf(w, emitter(i));
        most = std::max(most, total);
        ASSERT_LE(total, EmitterLimits::kMaxLiveTotal) << "frame " << f;
    }
    EXPECT_EQ(most, EmitterLimits::kMaxLiveTotal);
    EXPECT_GT(liveOf(w, "e7"), 0u) << "the last emitter gets its turn once others' particles die";
}

}  // namespace
}  // namespace al
