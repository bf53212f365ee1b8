// Every control a child presses or drags, in every scene the game ships (whatever scenes
// exist now), gives the finger a hit area of at least 48 dp each way: 144 x 144 pixels of the
// 1920 x 1080 design screen, as its scene data places it. A control is an object with a push
// button or one the drag rules let the child pick up; other colliders (drop zones, contact
// areas of the circuit game) are not touched by the child.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/behaviour_table.hpp"
#include "app/list_controls.hpp"
#include "app/read_file.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"

namespace al {
namespace {

TEST(BigTargets, EveryControlOfEveryShippedSceneIsAtLeast144PixelsEachWay) {
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    std::vector<std::filesystem::path> files;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(AL_ASSETS_DIR) / "scenes"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    int controls = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::string text;
        ASSERT_TRUE(readFile(f, text));
        const SceneResult r = parseScene(text, f.filename().string(), registry);
        ASSERT_TRUE(r.data) << r.error;
        int index = -1;
        std::sscanf(f.filename().string().c_str(), "scene%d.json", &index);
        for (const Control& c : controlsOf(*r.data)) {
            if (!touchedByChild(index, c)) continue;
            ++controls;
            EXPECT_GE(c.widthPixels, kMinTargetPixels - 0.5f) << c.name << " is too narrow";
            EXPECT_GE(c.heightPixels, kMinTargetPixels - 0.5f) << c.name << " is too low";
        }
    }
    EXPECT_GT(controls, 10) << "the scenes' controls were found";
}

}  // namespace
}  // namespace al
