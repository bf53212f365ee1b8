// The timelines of the shipped scenes hold at any frame rate: each timed action comes in the
// first frame at or past its time, however many waits lie before it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/game_stage.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::GameStage;

// Time of the first trace event that `pred` accepts, running frames until it shows up (or
// `limitSeconds` of game time have passed).
std::optional<double> runToEvent(GameStage& s, double limitSeconds,
                                 const std::function<bool(const ordered_json&)>& pred) {
    std::size_t seen = 0;
    for (;;) {
        const auto& events = s.tw.trace.events;
        for (; seen < events.size(); ++seen)
            if (pred(events[seen])) return events[seen]["t"].get<double>();
        if (s.world().time() > limitSeconds) return std::nullopt;
        s.tw.frames(1);
    }
}

bool buttonOn(const ordered_json& e, const char* name) {
    return e["ev"] == "button" && e["name"] == name && e["on"] == true;
}
bool loadOf(const ordered_json& e, int index) {
    return e["ev"] == "load" && e["index"] == index;
}

// From scene 1's load to the moment its button works: 1.0 s, 48 flip waits of 0.05 s, 0.3 s.
std::optional<double> buttonOnAfterLoad(double dt) {
    GameStage s({0, 1}, {2});
    s.tw.dtSeconds = dt;
    s.launch(1);
    const auto on =
        runToEvent(s, 10, [](const ordered_json& e) { return buttonOn(e, "buttonOn"); });
    if (!on) return std::nullopt;
    return *on - s.loadTimes(1).at(0);
}

// From the press of "buttonOn" to the reload of scene 1: seven waits that add up to 11.4 s.
std::optional<double> reloadAfterPress(double dt) {
    GameStage s({0, 1}, {2});
    s.tw.dtSeconds = dt;
    s.launch(1);
    if (!runToEvent(s, 10, [](const ordered_json& e) { return buttonOn(e, "buttonOn"); }))
        return {};
    s.tw.tap("buttonOn");
    const auto press = runToEvent(s, 20, [](const ordered_json& e) { return e["ev"] == "press"; });
    if (!press) return std::nullopt;
    const auto reload = runToEvent(s, 30, [&](const ordered_json& e) {
        return loadOf(e, 1) && e["t"].get<double>() > *press;
    });
    if (!reload) return std::nullopt;
    return *reload - *press;
}

// From the interlude's load to the load of the scene after it: 0.3 s and nine waits of 0.5 s.
std::optional<double> handOverAfterLoad(double dt) {
    GameStage s({0, 2}, {3});
    s.tw.dtSeconds = dt;
    s.launch(2);
    const auto next = runToEvent(s, 10, [](const ordered_json& e) { return loadOf(e, 3); });
    if (!next) return std::nullopt;
    return *next - s.loadTimes(2).at(0);
}

TEST(FrameRate, TimelinesComeInTheFirstFrameAtOrPastTheirTime) {
    struct Timeline {
        const char* what;
        double seconds;
        std::optional<double> (*measure)(double dt);
    };
    const Timeline timelines[] = {
        {"scene 1: \"buttonOn\" works, from the load", 3.7, buttonOnAfterLoad},
        {"scene 1: reload, from the press of \"buttonOn\"", 11.4, reloadAfterPress},
        {"scene 2: next scene loads, from the load", 4.8, handOverAfterLoad},
    };
    for (const int fps : {24, 30, 60, 63, 90, 120, 144}) {
        const double dt = 1.0 / fps;
        for (const Timeline& t : timelines) {
            SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(fps) + " fps");
            const std::optional<double> got = t.measure(dt);
            ASSERT_TRUE(got.has_value()) << "never happened";
            // Never early, and late by less than one frame (a frame exactly at the time counts).
            EXPECT_GE(*got, t.seconds - 1e-6);
            EXPECT_LT(*got, t.seconds + dt - 1e-6);
        }
    }
}

}  // namespace
}  // namespace al
