// A headless world that plays the shipped scene data with every game behaviour and the
// simulated ad networks, driven through the pointer path; scenes a test does not need may be
// replaced by an empty stand-in.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ad_networks.hpp"
#include "app/behaviour_table.hpp"
#include "core/sound_switch.hpp"
#include "support/test_world.hpp"

namespace al::test {

inline std::string shippedScene(int index) {
    std::ifstream in(std::filesystem::path(AL_ASSETS_DIR) / "scenes" /
                     SceneLibrary::fileName(index));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GameStage {
    AdSettings adSettings;
    std::unique_ptr<SimulatedAdNetworks> ads;
    TestWorld tw;
    bool startMuted = false;             // the sound setting the run starts with
    std::unique_ptr<SoundSwitch> sound;  // made with the world, as the game's runner does

    // `shipped`: the scenes played from assets/scenes; `standIns`: empty scenes to arrive in.
    GameStage(const std::vector<int>& shipped, const std::vector<int>& standIns) {
        addGameBehaviours(tw.registry);
        for (int i : shipped) tw.scene(i, shippedScene(i));
        for (int i : standIns) tw.scene(i, R"({"objects": []})");
    }
    // `beforeLaunch` sees the new world before its first scene loads (to set the run's state
    // as an earlier part of the run would have left it).
    World& launch(int index, const std::function<void(World&)>& beforeLaunch = {}) {
        World& w = make();
        if (beforeLaunch) beforeLaunch(w);
        w.launch(index);
        return w;
    }
    // A fresh world with what the game's runner gives it: the ad networks and the sound switch.
    World& make() {
        sound.reset();
        ads = std::make_unique<SimulatedAdNetworks>(adSettings, AdNetworkOptions{});
        World& w = tw.make();
        ads->install(w);
        sound = std::make_unique<SoundSwitch>(w, startMuted);
        w.provide<SoundSwitch>(sound.get());
        return w;
    }
    World& world() { return *tw.world; }

    // Loads of each index in order, from the trace.
    std::vector<int> loads() const {
        std::vector<int> out;
        for (const auto& e : tw.trace.of("load")) out.push_back(e["index"].get<int>());
        return out;
    }
    // Times of the `load` events of `index`.
    std::vector<double> loadTimes(int index) const {
        std::vector<double> out;
        for (const auto& e : tw.trace.of("load"))
            if (e["index"] == index) out.push_back(e["t"].get<double>());
        return out;
    }
    // How many live objects carry a behaviour of this type.
    int carrying(std::string_view type) const {
        int n = 0;
        for (const auto& o : tw.world->objects())
            if (!o->gone)
                for (const auto& b : o->behaviours)
                    if (b->typeName() == type) ++n;
        return n;
    }
};

}  // namespace al::test
