// The line of scenes: build index, controller class, what the scene is and where it leads.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace al {

struct SceneEntry {
    int index;
    std::string_view controller;
    std::string_view title;
    std::string_view leadsTo;  // the scene(s) it loads next, as the line plays
};

inline constexpr int kSceneCount = 16;

inline constexpr std::array<SceneEntry, kSceneCount> kScenes{{
    {0, "script0", "title", "1 (loadPlay, 0.5 s after play)"},
    {1, "script1", "sheet cutting, three passes", "1 (passes 1 and 2); 2 (nextAction, pass 3)"},
    {2, "script1_1", "conveyor interlude", "3 when adCount becomes 1; 12 when it becomes 2"},
    {3, "script2", "lever press", "4"},
    {4, "script3", "body picking", "5"},
    {5, "script4", "wheel station", "15"},
    {6, "script5", "board picking", "7"},
    {7, "script6", "parts assembly", "8"},
    {8, "script7", "cabling, cover and drilling", "9"},
    {9, "script8", "laser cutting", "10"},
    {10, "script9", "circuit press", "11"},
    {11, "script10", "screen press", "2"},
    {12, "script11", "processor and screen fitting", "13"},
    {13, "script12", "packaging", "14"},
    {14, "script13", "finish", "0 (loadHome); 1 (loadReplay)"},
    {15, "script4_1", "circuit printing game", "6 (nextAction); 15 (reload after a lost game)"},
}};

// The scene that `nextAction` loads after a press on "next", or nothing for the scenes
// whose controllers choose by other means (the title, the interlude and the finish).
constexpr std::optional<int> nextSceneAfter(int index) {
    switch (index) {
        case 3: return 4;
        case 4: return 5;
        case 5: return 15;
        case 15: return 6;
        case 6: return 7;
        case 7: return 8;
        case 8: return 9;
        case 9: return 10;
        case 10: return 11;
        case 11: return 2;
        case 12: return 13;
        case 13: return 14;
        case 1: return 2;
        default: return std::nullopt;
    }
}

}  // namespace al
