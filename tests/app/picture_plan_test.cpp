// Which scene's pictures are made ahead and which are let go, as a run goes along the line.
#include "app/picture_plan.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/scene_table.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

// Checks which scene is expected to follow another, then how that forecast drives the pictures
// held in memory. The first test asks the forecast directly, by scene index and ad count. The
// second plays scenes 0, 1 and 2 through a plan and an offscreen renderer that share one texture
// cache, so each step's counts build on the steps before it.
TEST(PicturePlan, KnowsTheNextSceneOnArrival) {
    struct Case {
        int scene, adCount;
        std::optional<int> next;
    };
    // The ad count can change the answer: scene 2 leads to 3 with a count of 0, but to 12 with a
    // count of 1.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 2}, Case{2, 0, 3}, Case{2, 1, 12},
                         Case{5, 1, 15}, Case{15, 1, 6}, Case{11, 1, 2}, Case{14, 2, 1}})
        EXPECT_EQ(likelyNextScene(c.scene, c.adCount), c.next) << "scene " << c.scene;
    // Every scene of the line leads somewhere a run can go.
    for (const SceneEntry& e : kSceneLine)
        for (const int adCount : {0, 1}) {
            const std::optional<int> next = likelyNextScene(e.index, adCount);
            // Stops the test here on an empty result, since the next line dereferences it.
            ASSERT_TRUE(next.has_value()) << "scene " << e.index;
            EXPECT_NE(sceneEntry(*next), nullptr) << "scene " << e.index;
        }
}

// Scenes 0, 1, 2 and 3 each with a picture of their own: what is made and kept as a run goes
// from the title through scene 1 to the interlude.
TEST(PicturePlan, MakesTheNextSceneAheadAndLetsGoOfTheLastOne) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        std::string("al_plan_svg_").append(std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"p0", "p1", "p2", "p3"})
        std::ofstream(dir / (std::string(name) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
               R"(<rect width="8" height="8" fill="#808080"/></svg>)";
    test::TestWorld tw;
    // Scene i names only picture p<i>, so a texture count can be read as a count of scenes.
    for (int i = 0; i < 4; ++i)
        tw.scene(i, std::string(R"({"objects": [{"name": "a", "sprite": {"image": "p)")
                        .append(std::to_string(i))
                        .append(R"(", "size": [2, 2]}}]})"));
    SdlOffscreen target;
    std::string error;
    ASSERT_TRUE(target.open(320, 180, error)) << error;
    SdlFrameRenderer renderer(target.renderer(), {dir, {}}, &tw.platform.log);
    renderer.useWorker(std::make_unique<PictureWorker>(dir, PictureWorker::Mode::Inline));
    PicturePlan plan(tw.scenes, renderer);
    // Tells by the change in texturesMade whether a picture was cached. A miss makes the picture,
    // which alters the cache, so use it only after the counts have been checked.
    auto has = [&](const char* image) {
        DrawList probe;  // drawing it makes nothing new when it is there
        probe.items = {{.image = image, .a = 2, .d = 2}};
        const std::uint64_t before = renderer.stats().texturesMade;
        renderer.draw(probe);
        renderer.finishPictures();
        return renderer.stats().texturesMade == before;
    };
    // Goes through one scene in the order the plan needs: load, finish pending pictures, then
    // three frames with afterFrame() after each.
    auto play = [&](int scene, int adCount) {
        plan.sceneLoaded(scene, adCount);
        renderer.finishPictures();
        DrawList shown;
        const std::string image = std::string("p").append(std::to_string(scene));
        shown.items = {{.image = image, .a = 2, .d = 2}};
        for (int frame = 0; frame < 3; ++frame) {
            renderer.drawIfChanged(shown);
            plan.afterFrame();
        }
        renderer.finishPictures();
    };
    play(0, 0);
    EXPECT_EQ(renderer.cachedTextures(), 2u) << "the title's and scene 1's";
    play(1, 0);
    EXPECT_EQ(renderer.cachedTextures(), 3u) << "the title kept, scene 1 shown, 2 next";
    EXPECT_EQ(renderer.stats().texturesReleased, 0u);
    // Four pictures have been made by now and one released, which leaves p0, p2 and p3.
    play(2, 0);
    EXPECT_EQ(renderer.stats().texturesReleased, 1u) << "scene 1's";
    EXPECT_EQ(renderer.stats().mainThreadRasters, 0u);
    EXPECT_TRUE(has("p3")) << "made ahead";
    EXPECT_FALSE(has("p1")) << "let go";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace al
