// A visit of one of the twin presses (scenes 10 and 11) played from the shipped scene data by
// a scripted child through the pointer path, read back from the trace, with the live scene
// read at chosen moments.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al::test {

// Reads the live world once, in the first frame that starts at or after `at` (game time).
struct Probe {
    double at;
    std::function<void(World&)> read;
};

struct PressVisit {
    int scene;
    ScriptedRun run;

    PressVisit(int index, const std::vector<int>& shipped, const std::vector<int>& standIns)
        : scene(index), run(shipped, standIns) {}

    // Plays `script` from the launch of the scene until scene `endScene` has loaded and
    // `afterSeconds` more have passed.
    void play(const std::string& script, int endScene, double afterSeconds,
              const std::vector<Probe>& probes) {
        const auto done = untilLoaded(endScene, afterSeconds, run);
        run.play(script, scene, [&](World& w) {
            for (const Probe& p : probes)
                if (w.time() >= p.at - 1e-9 && w.time() < p.at + TestWorld::kDt - 1e-9) p.read(w);
            return done(w);
        });
    }

    Trace trace() const { return run.trace().inScene(scene); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
    // "name alpha" of every tint the controller set, in order.
    std::vector<std::string> tints() const {
        std::vector<std::string> out;
        const Trace t = trace().ev("tint").withoutGlows();
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t[i]["name"].get<std::string>() + " " +
                          std::to_string(t[i]["rgba"][3].get<int>()));
        return out;
    }
    // The on/off switches of a button, in order.
    std::vector<bool> switches(std::string_view name) const {
        std::vector<bool> out;
        const Trace t = trace().ev("button").name(name);
        for (std::size_t i = 0; i < t.size(); ++i) out.push_back(t[i]["on"].get<bool>());
        return out;
    }
    // "name op" of the sound and light events from `from` to `to`, in trace order.
    std::vector<std::string> soundsAndLights(double from, double to) const {
        std::vector<std::string> out;
        const Trace t = trace().between(from, to).where(
            [](const ordered_json& e) { return e["ev"] == "sound" || e["ev"] == "animate"; });
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t[i]["name"].get<std::string>() + " " + t[i]["op"].get<std::string>());
        return out;
    }
};

// The six lights of a pass: lit 0.5 s after the press and then one every 0.1 s, in order, and
// all stopped together `offSeconds` after it.
inline void expectLightsOfPass(const PressVisit& v, double press, double offSeconds) {
    const Trace animate = v.trace().ev("animate").between(press, press + offSeconds + 0.05);
    ASSERT_EQ(animate.size(), 12u);
    for (int k = 0; k < 6; ++k) {
        const std::string light = "light" + std::to_string(k + 1);
        SCOPED_TRACE(light);
        EXPECT_EQ(animate[k]["name"], light);
        EXPECT_EQ(animate[k]["op"], "play");
        EXPECT_NEAR(animate[k]["t"].get<double>() - press, 0.5 + 0.1 * k, 1e-5);
        EXPECT_EQ(animate[6 + k]["name"], light);
        EXPECT_EQ(animate[6 + k]["op"], "stop");
        EXPECT_NEAR(animate[6 + k]["t"].get<double>() - press, offSeconds, 1e-5);
    }
}

// The engine's view of an angle: 0 to 360.
inline float degrees360(float a) {
    const float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

}  // namespace al::test
