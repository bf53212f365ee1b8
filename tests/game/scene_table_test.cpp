// The scene line: one table that the stations' nextAction, the scene checker and the tests
// read. The table itself is consistent, the shipped scenes hold to it, and a scene file with
// the wrong controller is refused with its file and place.
#include "game/scene_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/behaviour_table.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"

namespace al {
namespace {

TEST(SceneLine, EveryIndexOnceAndTheStationsChainFromEachHalfToWhereTheLineGoesOn) {
    std::set<int> indices;
    std::set<std::string_view> controllers;
    for (const SceneEntry& e : kSceneLine) {
        indices.insert(e.index);
        controllers.insert(e.controller);
        if (e.next) {
            EXPECT_NE(sceneEntry(*e.next), nullptr) << e.controller;
        }
    }
    EXPECT_EQ(indices.size(), 16u);
    EXPECT_EQ(*indices.begin(), 0);
    EXPECT_EQ(*indices.rbegin(), 15);
    EXPECT_EQ(controllers.size(), 16u);

    // Following "next" from the first station of each half reaches the scene that chooses.
    const auto follow = [](int from) {
        std::vector<int> path{from};
        while (auto n = nextSceneAfter(path.back())) path.push_back(*n);
        return path;
    };
    EXPECT_EQ(follow(1), (std::vector<int>{1, 2}));
    EXPECT_EQ(follow(3), (std::vector<int>{3, 4, 5, 15, 6, 7, 8, 9, 10, 11, 2}));
    EXPECT_EQ(follow(12), (std::vector<int>{12, 13, 14}));
}

// Playing the line from the title, adCount rises by one at the end of each interlude; a
// launch into any scene starts it where such a run would have it.
TEST(SceneLine, AdCountOnArrivalIsWhatARunFromTheTitleLeaves) {
    int adCount = 0;
    std::vector<std::pair<int, int>> arrivals{{0, 0}, {1, 0}, {2, 0}};
    for (int at = 2;;) {
        if (at == 2) {
            adCount = adCount + 1;
            at = adCount == 1 ? 3 : 12;
        } else {
            const auto n = nextSceneAfter(at);
            if (!n) break;
            at = *n;
        }
        arrivals.emplace_back(at, adCount);
        if (at == 14) break;
    }
    EXPECT_EQ(arrivals.size(), 17u);  // 0 1 2, ten scenes, 2 again, 12 13 14
    for (const auto& [index, expected] : arrivals) {
        SCOPED_TRACE(index);
        if (index == 2) continue;  // the interlude itself is arrived at with 0 and with 1
        EXPECT_EQ(adCountOnArrival(index), expected);
    }
}

TEST(SceneLine, TheLoaderRefusesASceneWithoutItsControllerOrWithTwo) {
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    struct Case {
        const char* what;
        int index;
        const char* objects;
        const char* error;  // empty: accepted
    } cases[] = {
        {"the line's controller", 1, R"({"name": "c", "behaviours": [{"type": "script1"}]})", ""},
        {"no controller", 1, R"({"name": "c"})",
         "scene01.json: /objects: no object carries script1, the controller of scene 1; scene 1 "
         "refused"},
        {"another scene's controller", 2, R"({"name": "c", "behaviours": [{"type": "script1"}]})",
         "scene02.json: /objects: no object carries script1_1, the controller of scene 2; scene 2 "
         "refused"},
        {"two controllers", 0,
         R"({"name": "a", "behaviours": [{"type": "script0"}]},
            {"name": "b", "behaviours": [{"type": "script0"}]})",
         "scene00.json: /objects/1: a second script0 (the first is on /objects/0); scene 0 "
         "refused"},
        {"an index the line does not know", 40, R"({"name": "c"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneLibrary scenes("/nonexistent-scenes", registry);
        scenes.holdTo(&sceneLineFault);
        scenes.setText(c.index, std::string(R"({"objects": [)") + c.objects + "]}");
        std::string error;
        const SceneData* data = scenes.get(c.index, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(data != nullptr, std::string(c.error).empty());
    }
}

TEST(SceneLine, TheShippedScenesHoldToTheLine) {
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    SceneLibrary scenes(std::string(AL_ASSETS_DIR) + "/scenes", registry);
    scenes.holdTo(&sceneLineFault);
    int found = 0;
    for (const SceneEntry& e : kSceneLine) {
        std::string error;
        if (scenes.get(e.index, error) != nullptr) {
            ++found;
        } else if (error.find("not found") == std::string::npos) {
            ADD_FAILURE() << error;
        }
    }
    EXPECT_GE(found, 4) << "title, first station, interlude and finish ship";
}

}  // namespace
}  // namespace al
