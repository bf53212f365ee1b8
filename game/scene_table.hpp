// The line of scenes: build index, controller class, what the scene is, and the scene that
// `nextAction` loads after a press on "next". This one table is what the stations' shared
// `nextAction` reads, what the scene checker holds each scene file's controller against, and
// what the tests read; no station controller writes the index of the scene it leads to.
// The title, the interlude, the finish and the circuit game's replay choose by other means
// (a button, a counter, a loss) and load their scenes themselves.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace al {

struct SceneData;

struct SceneEntry {
    int index;
    std::string_view controller;  // behaviour type of the scene's controller
    std::string_view title;
    std::optional<int> next;  // loaded by `nextAction`; none where the controller chooses
};

inline constexpr int kSceneCount = 16;

// In the order a run plays them; scene 15 (the circuit game) lies between 5 and 6.
inline constexpr std::array<SceneEntry, kSceneCount> kSceneLine{{
    {0, "script0", "title", std::nullopt},                 // 1 (loadPlay)
    {1, "script1", "sheet cutting, three passes", 2},      // 1 by itself on passes 1 and 2
    {2, "script1_1", "conveyor interlude", std::nullopt},  // 3 or 12 by adCount
    {3, "script2", "lever press", 4},
    {4, "script3", "body picking", 5},
    {5, "script4", "wheel station", 15},
    {15, "script4_1", "circuit printing game", 6},  // 15 again (reload) after a lost game
    {6, "script5", "board picking", 7},
    {7, "script6", "parts assembly", 8},
    {8, "script7", "cabling, cover and drilling", 9},
    {9, "script8", "laser cutting", 10},
    {10, "script9", "circuit press", 11},
    {11, "script10", "screen press", 2},
    {12, "script11", "processor and screen fitting", 13},
    {13, "script12", "packaging", 14},
    {14, "script13", "finish", std::nullopt},  // 0 (loadHome) or 1 (loadReplay)
}};

constexpr const SceneEntry* sceneEntry(int index) {
    for (const SceneEntry& e : kSceneLine)
        if (e.index == index) return &e;
    return nullptr;
}

// The scene `nextAction` loads from scene `index`, or nothing for the scenes whose
// controllers choose by other means.
constexpr std::optional<int> nextSceneAfter(int index) {
    const SceneEntry* e = sceneEntry(index);
    return e != nullptr ? e->next : std::nullopt;
}

// What adCount of GameManager holds when a run through the line arrives at scene `index`: 0
// before the first interlude has finished, 1 in the first half, 2 in the second. A launch
// straight into a scene (--scene N) starts from there, so the interlude after the first
// half sends the run on to the second.
constexpr int adCountOnArrival(int index) {
    if (index >= 12 && index <= 14) return 2;
    if ((index >= 3 && index <= 11) || index == 15) return 1;
    return 0;
}

// The scene line's rule for the shipped scenes (a SceneRule, core/scene_data.hpp): scene `index`
// holds exactly one object carrying the line's controller for that index. Returns the fault, or
// an empty text; an index the line does not know passes.
std::string sceneLineFault(const SceneData& scene, int index);

}  // namespace al
