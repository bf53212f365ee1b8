// A headless world for tests: virtual clock, recording platform, in-memory trace, and scene
// text given directly. Register the behaviours a test needs before calling make().
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_time.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/trace_json.hpp"
#include "core/world.hpp"
#include "platform/headless/headless.hpp"

namespace al::test {

class MemoryTrace final : public TraceSink {
   public:
    void write(const nlohmann::ordered_json& e) override { events.push_back(e); }
    // The events of one kind, in order.
    std::vector<nlohmann::ordered_json> of(std::string_view ev) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    std::vector<nlohmann::ordered_json> events;
};

struct TestWorld {
    static constexpr double kDt = 1.0 / 60;

    TestWorld() = default;
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;
    // With AL_TEST_TRACE_DIR set, every test world writes its trace there when it goes, one
    // file per world (Suite.Test.N.jsonl): two runs of the tests can then be compared event
    // for event, which is how a change that must not move the choreography is checked.
    ~TestWorld() { writeTrace(); }
    // The frame step of frames() and runUntil(): kDt unless a test plays at another rate.
    double dtSeconds = kDt;

    BehaviourRegistry registry;
    HeadlessPlatform platform{1};
    SceneLibrary scenes{"/nonexistent-scenes", registry};
    MemoryTrace trace;
    std::unique_ptr<World> world;

    // Scene text for an index; call before make() or before that scene loads.
    void scene(int index, std::string json) { scenes.setText(index, std::move(json)); }

    // The setting of the world make() builds: ways out through the grown-ups' gate.
    bool parentalGate = true;

    World& make(std::string storeUrl = "https://apps.example.com/assemblyline") {
        world = std::make_unique<World>(platform.platform(), registry, scenes,
                                        WorldSettings{storeUrl, parentalGate});
        world->setTrace(&trace);
        return *world;
    }
    World& launch(int index = 0) {
        if (!world) make();
        world->launch(index);
        return *world;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(dtSeconds);
    }
    // Runs frames until game time reaches `seconds` (within kTimeEpsilon).
    void runUntil(double seconds) {
        while (world->time() + kTimeEpsilon < seconds) world->frame(dtSeconds);
    }
    void runFor(double seconds) { runUntil(world->time() + seconds); }

    // A tap through the pointer path at a world point, delivered in the next frame.
    void tapWorld(Vec2 p) {
        const Vec2 s = Camera::worldToScreen(p);
        world->input().push({PointerOp::Down, s});
        world->input().push({PointerOp::Up, s});
    }
    void tap(std::string_view objectName) {
        SceneObject& o = world->require(objectName);
        const World::Bounds b = world->colliderBounds(o);
        tapWorld({(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2});
    }
    void writeTrace() const {
        const char* dir = std::getenv("AL_TEST_TRACE_DIR");
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (dir == nullptr || *dir == 0 || test == nullptr || trace.events.empty()) return;
        static std::map<std::string, int> worldsOfTest;
        const std::string base = std::string(test->test_suite_name()) + "." + test->name();
        const std::string file = base + "." + std::to_string(worldsOfTest[base]++) + ".jsonl";
        std::filesystem::create_directories(dir);
        std::ofstream out(std::filesystem::path(dir) / file);
        for (const auto& e : trace.events) out << e.dump() << "\n";
        if (!out.flush()) ADD_FAILURE() << "could not write the trace to " << dir << "/" << file;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& l : platform.log.lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
};

}  // namespace al::test
