// A visit of one of the twin presses (scenes 10 and 11) played from the shipped scene data by
// a child who presses the button when it lights and taps it while it is dark, read back from
// the trace, with the live scene read as the head and the controls change.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al::test {

// Taps the button before the intro has ended, presses it each time it lights and taps it
// again 2.2 s into each pass; taps "next" as it comes in, then presses it when it works and
// again 0.3 s later.
inline const LiveScript kPressVisit = LiveScript()
                                          .tapWhileDark("onPress")
                                          .press("onPress")
                                          .tapWhileDark("onPress", 2.2)
                                          .press("onPress")
                                          .tapWhileDark("onPress", 2.2)
                                          .tapWhileDark("next", 0.3)
                                          .press("next")
                                          .press("next", 1, 0.3);
inline constexpr std::size_t kPressSteps[] = {1, 3};
inline constexpr std::size_t kNextSteps[] = {6, 7};

struct PressVisit : StationVisit {
    std::vector<float> pressDown;    // local y of "press" as each board is swapped
    std::vector<float> pressUp;      // ... and as the machine stops
    std::vector<float> beltWhenLit;  // local x of "bottom2" as the button or "next" lights
    Vec3 nextAtStart;                // local scale of "next" in the first frame
    // "next" as it has come in and its effect is attached (world place and angles)
    Vec3 nextScale, nextPlace, nextAngles;

    using StationVisit::StationVisit;

    // Plays the visit from the launch of the scene until scene `endScene` has loaded and
    // `afterSeconds` more have passed.
    void play(int endScene, double afterSeconds) {
        const auto done = untilLoaded(endScene, afterSeconds, run);
        run.play(kPressVisit, scene, [&](World& w) {
            if (w.currentSceneIndex() == scene) sample(w);
            return done(w);
        });
    }
    std::vector<double> presses() const { return {acted(kPressSteps[0]), acted(kPressSteps[1])}; }
    // "name op" of the sound and light events from `from` to `to`, in trace order.
    std::vector<std::string> soundsAndLights(double from, double to) const {
        std::vector<std::string> out;
        const Trace t = trace().between(from, to).where(
            [](const ordered_json& e) { return e["ev"] == "sound" || e["ev"] == "animate"; });
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t[i]["name"].get<std::string>() + " " + t[i]["op"].get<std::string>());
        return out;
    }

   private:
    // Reads the live scene in the frame in which something it waits for came.
    void sample(World& w) {
        const Trace t = trace();
        const auto came = [](std::size_t& seen, std::size_t now) {
            const bool more = now > seen;
            seen = now;
            return more;
        };
        if (frames_++ == 0) nextAtStart = w.require("next").transform.localScale;
        const float head = w.require("press").transform.localPosition.y;
        if (came(swaps_, t.ev("tint")
                             .where(hidden)
                             .where([](const ordered_json& e) {
                                 return e["name"].get<std::string>().starts_with("boards");
                             })
                             .size()))
            pressDown.push_back(head);
        if (came(stops_, t.ev("sound").name("machineSound").where(is("op", "stop")).size()))
            pressUp.push_back(head);
        if (aControlLit()) beltWhenLit.push_back(w.require("bottom2").transform.localPosition.x);
        if (came(nextEffects_, t.ev("attach").name("next").size())) {
            const SceneObject& next = w.require("next");
            nextScale = next.transform.localScale;
            nextPlace = w.worldPosition(next);
            nextAngles = w.worldEuler(next);
        }
    }
    std::size_t frames_ = 0, swaps_ = 0, stops_ = 0, nextEffects_ = 0;
};

// The six lights of a pass: lit one every 0.1 s, in order, and all stopped together with the
// machine as the head is back up. Returns when they stopped.
inline double expectLightsOfPass(const PressVisit& v, double press, double nextPress) {
    const Trace thisPass = v.trace().between(press, nextPress);
    const Trace animate = thisPass.ev("animate");
    const std::optional<double> machineOff =
        thisPass.ev("sound").name("machineSound").where(is("op", "stop")).firstFrom(press);
    EXPECT_TRUE(machineOff.has_value());
    EXPECT_EQ(animate.size(), 12u);
    if (animate.size() != 12u || !machineOff) return -1;
    for (std::size_t k = 0; k < 6; ++k) {
        const std::string light = "light" + std::to_string(k + 1);
        SCOPED_TRACE(light);
        EXPECT_EQ(animate[k]["name"], light);
        EXPECT_EQ(animate[k]["op"], "play");
        if (k > 0) {
            EXPECT_NEAR(animate[k]["t"].get<double>() - animate[k - 1]["t"].get<double>(), 0.1,
                        1e-5);
        }
        EXPECT_EQ(animate[6 + k]["name"], light);
        EXPECT_EQ(animate[6 + k]["op"], "stop");
        EXPECT_NEAR(animate[6 + k]["t"].get<double>(), *machineOff, 1e-6);
    }
    return *machineOff;
}

// The engine's view of an angle: 0 to 360.
inline float degrees360(float a) {
    const float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

}  // namespace al::test
