// Live reload: a changed scene file loads the current scene again with its new data, a refused
// one writes its one error line while the old scene plays on, and a changed picture is read
// again by the renderer. A headless world on scene files in a temp folder.
#include "app/live_reload.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/draw.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;

// Writes "started" to the log from its start handler: how often the scene's start ran.
struct Starter : Behaviour {
    static constexpr std::string_view kType = "Starter";
    void start() override { log("started"); }
};

std::string sceneWithPartAt(float x) {
    return R"({"objects": [{"name": "Scene", "behaviours": [{"type": "Starter"}]},
                           {"name": "part", "position": [)" +
           std::to_string(x) + ", 0, 0]}]}";
}
constexpr std::string_view kRefused =
    R"({"objects": [{"name": "Scene", "behaviours": [{"type": "Starter"}]},
                    {"name": "part", "positon": [9, 0, 0]}]})";

class LiveReloadTest : public ::testing::Test {
   protected:
    LiveReloadTest() {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "sprites");
        registry.add<Starter>();
    }
    ~LiveReloadTest() override {
        world.reset();
        fs::remove_all(dir);
    }

    // Each write is stamped a second later than the one before, so that it shows as a change
    // however coarse the file system's clock is.
    void write(const fs::path& relative, std::string_view text) {
        const fs::path p = dir / relative;
        std::ofstream(p, std::ios::binary) << text;
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(++writes_));
    }
    World& launch(int index) {
        world = std::make_unique<World>(platform.platform(), registry, scenes);
        world->setTrace(&trace);
        world->launch(index);
        return *world;
    }
    float partX() { return world->require("part").transform.localPosition.x; }
    int starts() const {
        int n = 0;
        for (const auto& l : platform.log.lines()) n += l.text == "started";
        return n;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& l : platform.log.lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    fs::path dir = fs::temp_directory_path() /
                   ("al_live_reload_" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    BehaviourRegistry registry;
    HeadlessPlatform platform{1};
    SceneLibrary scenes{dir / "scenes", registry};
    test::MemoryTrace trace;
    std::unique_ptr<World> world;

   private:
    int writes_ = 0;
};

// Looked at only every quarter second of real time; the load is the world's own, at the end of
// the next frame, with the scene's start handlers run again on the new data.
TEST_F(LiveReloadTest, AChangedSceneFileLoadsTheCurrentSceneAgain) {
    write("scenes/scene00.json", sceneWithPartAt(1));
    launch(0);
    const auto before = std::chrono::steady_clock::now();
    LiveReload reload(scenes, nullptr, {});
    const auto after = std::chrono::steady_clock::now();
    reload.scan(*world);  // nothing changed since it was made
    EXPECT_TRUE(trace.of("load_request").empty());

    write("scenes/scene00.json", sceneWithPartAt(3));
    reload.poll(*world, before + std::chrono::milliseconds(100));
    EXPECT_TRUE(trace.of("load_request").empty()) << "looked before its period was over";
    reload.poll(*world, after + std::chrono::milliseconds(250));
    ASSERT_EQ(trace.of("load_request").size(), 1u);
    EXPECT_EQ(partX(), 1) << "the load waits for the end of the frame";
    world->frame(1.0 / 60);
    EXPECT_EQ(trace.of("load").size(), 2u);
    EXPECT_EQ(world->currentSceneIndex(), 0);
    EXPECT_EQ(partX(), 3);
    EXPECT_EQ(starts(), 2);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// A refused file changes nothing: one error line, no load, and a later load of the same
// scene still gets the data read before. Mended, it loads.
TEST_F(LiveReloadTest, ARefusedSceneFileWritesOneErrorAndTheOldScenePlaysOn) {
    write("scenes/scene00.json", sceneWithPartAt(1));
    launch(0);
    LiveReload reload(scenes, nullptr, {});

    write("scenes/scene00.json", kRefused);
    for (int i = 0; i < 3; ++i) {
        reload.scan(*world);
        world->frame(1.0 / 60);
    }
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "scene00.json: /objects/1/positon: unknown key \"positon\"; scene 0 "
                            "refused"}));
    EXPECT_EQ(trace.of("error").size(), 1u);
    EXPECT_TRUE(trace.of("load_request").empty());
    EXPECT_EQ(partX(), 1);

    world->loadScene(0);  // as a station's own reload would
    world->frame(1.0 / 60);
    EXPECT_EQ(partX(), 1);
    EXPECT_EQ(starts(), 2);

    write("scenes/scene00.json", sceneWithPartAt(2));
    reload.scan(*world);
    world->frame(1.0 / 60);
    EXPECT_EQ(partX(), 2);
    EXPECT_EQ(starts(), 3);
    EXPECT_EQ(errors().size(), 1u);
}

// Another scene's file is read again for its next load without disturbing the current one; a
// new scene file counts as changed; files the game never reads as scenes are left alone.
TEST_F(LiveReloadTest, OtherFilesDoNotReloadTheCurrentScene) {
    write("scenes/scene00.json", sceneWithPartAt(1));
    write("scenes/scene01.json", sceneWithPartAt(5));
    launch(0);
    std::string error;
    ASSERT_NE(scenes.get(1, error), nullptr) << error;  // cached before the change
    LiveReload reload(scenes, nullptr, {});

    write("scenes/scene01.json", sceneWithPartAt(6));
    write("scenes/scene02.json", sceneWithPartAt(7));
    write("scenes/scene3.json", "not read by the game");
    write("scenes/notes.json", "neither");
    write("scenes/scene00.txt", "neither");
    reload.scan(*world);
    world->frame(1.0 / 60);
    EXPECT_TRUE(trace.of("load_request").empty());
    EXPECT_TRUE(errors().empty()) << errors().front();

    world->loadScene(1);
    world->frame(1.0 / 60);
    EXPECT_EQ(partX(), 6);
    world->loadScene(2);
    world->frame(1.0 / 60);
    EXPECT_EQ(partX(), 7);
}

std::string filledSvg(std::string_view colour) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" )"
           R"(height="20" fill=")" +
           std::string(colour) + R"("/></svg>)";
}

// The renderer keeps a picture's raster until the watcher tells it the file changed; then the
// next frame shows the new file, and a new fault in it is told.
TEST_F(LiveReloadTest, AChangedPictureIsDrawnAnew) {
    write("sprites/box.svg", filledSvg("#ff0000"));
    write("scenes/scene00.json",
          R"({"objects": [{"name": "box", "sprite": {"image": "box", "size": [17.78, 10]}}]})");
    launch(0);
    SdlOffscreen target;
    std::string error;
    ASSERT_TRUE(target.open(160, 90, error)) << error;
    SdlFrameRenderer renderer(target.renderer(), {dir / "sprites", {}}, &platform.log);
    LiveReload reload(scenes, &renderer, {.spritesDir = dir / "sprites"});
    DrawList list;
    auto centre = [&] {
        reload.scan(*world);
        buildDrawList(*world, list);
        renderer.draw(list);
        RgbaImage shot;
        EXPECT_TRUE(renderer.readPixels(shot, error)) << error;
        const std::uint8_t* p = &shot.pixels[(45 * 160 + 80) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    using Rgb = std::array<int, 3>;
    EXPECT_EQ(centre(), (Rgb{255, 0, 0}));

    write("sprites/box.svg", filledSvg("#0000ff"));
    EXPECT_EQ(centre(), (Rgb{0, 0, 255}));

    write("sprites/box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height)");
    const Rgb ground = centre();  // nothing drawn over the design screen's ground colour
    EXPECT_NE(ground, (Rgb{0, 0, 255}));
    EXPECT_EQ(centre(), ground);
    const std::string named = "picture \"box\" (" + (dir / "sprites" / "box.svg").string() + ")";
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            named + " cannot be drawn: the file is cut short (it does not end "
                                    "with </svg>)"}));

    // A picture the rasteriser refuses (a dash too short to move along its path) is told in
    // one line too, and the game goes on.
    write("sprites/box.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><path d="M300 )"
          R"(10H400" stroke="#000" stroke-dasharray="0.00001"/></svg>)");
    EXPECT_EQ(centre(), ground);
    EXPECT_EQ(centre(), ground);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1],
              named + " cannot be drawn: its dash pattern makes more than 10000 dashes");

    write("sprites/box.svg", filledSvg("#00ff00"));
    EXPECT_EQ(centre(), (Rgb{0, 255, 0}));
    EXPECT_TRUE(trace.of("load_request").empty());
}

}  // namespace
}  // namespace al
