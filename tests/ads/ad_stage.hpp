// A headless world with the simulated ad networks joined to it, for the advertising tests:
// scene 0 brings the ad controller; `AdCalls` stands in for a scene controller and makes the
// ad calls its scene makes from its start handler.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ad_controller.hpp"
#include "ads/ad_networks.hpp"
#include "ads/child_directed.hpp"
#include "ads/native_ad_panel.hpp"
#include "core/draw.hpp"
#include "support/test_world.hpp"

namespace al::test {

// Calls AdController methods by name, in order, from its start handler.
struct AdCalls : Behaviour {
    static constexpr std::string_view kType = "AdCalls";
    std::string calls;  // comma-separated method names of the ad controller
    void fields(FieldVisitor& v) override { v.field("calls", calls); }
    void start() override {
        std::stringstream list(calls);
        for (std::string name; std::getline(list, name, ',');) {
            AdController& ads = AdController::Instance(world());
            const Method* m = findMethod(ads.methods(), name);
            if (m == nullptr) throw NullReference("AdController has no method " + name);
            m->call(ads);
        }
    }
};

// A request as the game makes them: with the child-directed flags the networks ask for.
inline AdRequest childRequest() {
    AdRequest r;
    tagForChildren(r);
    return r;
}

struct AdStage {
    AdSettings settings;  // change before make()
    AdNetworkOptions options;
    // Declared before the world, so that the world goes first (either order is safe).
    std::unique_ptr<SimulatedAdNetworks> ads;
    TestWorld tw;

    AdStage() { tw.registry.add<AdController>().add<NativeAdPanel>().add<AdCalls>(); }

    World& make() {
        ads = std::make_unique<SimulatedAdNetworks>(settings, options);
        World& w = tw.make();
        ads->install(w);
        return w;
    }
    World& launch(int index = 0) {
        if (!tw.world) make();
        return tw.launch(index);
    }
    SimulatedPrimaryNetwork& primary() { return ads->primary(); }
    SimulatedSecondaryNetwork& secondary() { return ads->secondary(); }
    AdController& controller() { return AdController::Instance(*tw.world); }

    // The info lines of the platform log, in order.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& l : tw.platform.log.lines())
            if (l.level == LogLevel::Info) out.push_back(l.text);
        return out;
    }
    // The info lines from the `first` on.
    std::vector<std::string> linesFrom(std::size_t first) const {
        const std::vector<std::string> all = lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
    long count(const std::string& line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }
    // The names of the controller's traced calls, in order.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& e : tw.trace.of("ad"))
            if (e.contains("call")) out.push_back(e["call"].get<std::string>());
        return out;
    }
    // A tap at a world point, through the pointer path, delivered in the next frame.
    void tap(Vec2 world) { tw.tapWorld(world); }
};

// Scene text: an object with the ad controller (when `withController`) and one with AdCalls.
inline std::string adScene(const std::string& calls, bool withController) {
    std::string controller =
        withController ? R"({"name": "AdObject", "behaviours": [{"type": "AdController"}]},)" : "";
    return R"({"objects": [)" + controller + R"(
        {"name": "Scene", "behaviours": [{"type": "AdCalls", "fields": {"calls": ")" +
           calls + R"("}}]}
    ]})";
}

}  // namespace al::test
