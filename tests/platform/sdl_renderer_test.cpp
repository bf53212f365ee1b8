// Drawing: a small fixture scene rendered offscreen with the same code as the window and
// compared with a checked-in picture, pixel by pixel within a tolerance. On a mismatch the
// actual and expected pictures are written next to the test binary for a look.
#include "platform/sdl/sdl_renderer.hpp"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/draw.hpp"
#include "platform/file_limits.hpp"
#include "platform/sdl/gpu_offscreen.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

const std::filesystem::path kGolden = std::filesystem::path(AL_FIXTURES_DIR) / "golden";

RgbaImage renderFixture(int width, int height) {
    test::TestWorld tw;
    std::ifstream in(kGolden / "scene00.json");
    std::stringstream text;
    text << in.rdbuf();
    tw.scene(0, text.str());
    tw.launch(0);
    EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
    SdlOffscreen target;
    std::string error;
    EXPECT_TRUE(target.open(width, height, error)) << error;
    SdlFrameRenderer renderer(
        target.renderer(),
        {kGolden / "sprites", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        &tw.platform.log);
    DrawList list;
    buildDrawList(*tw.world, list);
    renderer.draw(list);
    RgbaImage shot;
    EXPECT_TRUE(renderer.readPixels(shot, error)) << error;
    EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
    return shot;
}

TEST(SdlFrameRenderer, FixtureSceneMatchesTheGoldenImage) {
    const RgbaImage actual = renderFixture(480, 270);
    const std::string expectedPath = (kGolden / "fixture.png").string();
    std::string error;
    if (std::getenv("AL_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(writePng(expectedPath, actual, error)) << error;
    }
    RgbaImage expected;
    ASSERT_TRUE(readPng(expectedPath, expected, error))
        << error << " (run the test with AL_UPDATE_GOLDEN=1 to make it, then look at it)";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // Per channel up to 24 of 255 (rasteriser and blending rounding); at most 0.5% of the
    // pixels may differ more (edge pixels).
    std::size_t bad = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(actual.pixels[i + c] - expected.pixels[i + c]) > 24) {
                ++bad;
                break;
            }
    const std::size_t limit = actual.pixels.size() / 4 / 200;
    if (bad > limit) {
        writePng("golden_actual.png", actual, error);
        writePng("golden_expected.png", expected, error);
    }
    EXPECT_LE(bad, limit) << "see golden_actual.png and golden_expected.png in "
                          << std::filesystem::current_path();
}

TEST(SdlFrameRenderer, LetterboxBarsStayBlackAndTheSceneFillsTheBox) {
    const RgbaImage tall = renderFixture(270, 480);  // a phone held upright
    auto at = [&](int x, int y) {
        return &tall.pixels[(static_cast<std::size_t>(y) * 270 + x) * 4];
    };
    EXPECT_EQ(at(135, 10)[0] + at(135, 10)[1] + at(135, 10)[2], 0) << "bar above";
    EXPECT_EQ(at(135, 470)[0] + at(135, 470)[1] + at(135, 470)[2], 0) << "bar below";
    EXPECT_GT(at(135, 240)[0] + at(135, 240)[1] + at(135, 240)[2], 0) << "the picture";
}

TEST(SdlFrameRenderer, SizeStepsShareTexturesForNearbySizes) {
    EXPECT_EQ(SdlFrameRenderer::sizeStep(3), 16);
    EXPECT_EQ(SdlFrameRenderer::sizeStep(100), SdlFrameRenderer::sizeStep(105));
    EXPECT_GE(SdlFrameRenderer::sizeStep(100), 100);
    EXPECT_LT(SdlFrameRenderer::sizeStep(100), 120);
    EXPECT_EQ(SdlFrameRenderer::sizeStep(10000), 4096);
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// The pictures rasterised ahead of the first frame are the ones it draws, at its sizes, so
// drawing it rasterises nothing more; and the prefetched frame looks like the plain one.
TEST(PictureWorker, TheFirstFrameFindsEveryPictureReady) {
    std::ifstream in(kGolden / "scene00.json");
    std::stringstream text;
    text << in.rdbuf();
    test::TestWorld tw;
    tw.scene(0, text.str());
    std::string error;
    const SceneData* data = tw.scenes.get(0, error);
    ASSERT_NE(data, nullptr) << error;
    auto worker = std::make_unique<PictureWorker>(kGolden / "sprites", PictureWorker::Mode::Thread);
    worker->addAll(scenePictures(*data), fitDesignScreen(480, 270));
    tw.launch(0);

    SdlOffscreen target;
    ASSERT_TRUE(target.open(480, 270, error)) << error;
    SdlFrameRenderer renderer(target.renderer(), {kGolden / "sprites", {}}, &tw.platform.log);
    renderer.useWorker(std::move(worker));
    renderer.finishPictures();
    const std::size_t ready = renderer.cachedTextures();
    EXPECT_EQ(ready, 5u);  // panel, arrow, and the dot at 2.5, 2 and 0.8 units
    DrawList list;
    buildDrawList(*tw.world, list);
    renderer.draw(list);
    EXPECT_EQ(renderer.cachedTextures(), ready);
    EXPECT_EQ(renderer.stats().mainThreadRasters, 0u);
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// A label whose picture would be too large is measured first and not drawn, and one error line
// says so (drawn, it would cost its whole picture and then fail to become a texture).
TEST(SdlFrameRenderer, ALabelTooLargeToDrawWritesOneErrorLine) {
    const std::string text(kMaxSceneTextBytes, 'M');
    test::TestWorld tw;
    tw.scene(0, R"({"objects": [{"name": "a", "text": {"value": ")" + text + R"(", "size": 8}},
                                {"name": "b", "text": {"value": "ok", "size": 1}}]})");
    tw.launch(0);
    SdlOffscreen target;
    std::string error;
    ASSERT_TRUE(target.open(640, 360, error)) << error;
    SdlFrameRenderer renderer(target.renderer(),
                              {{}, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
                              &tw.platform.log);
    DrawList list;
    for (int frame = 0; frame < 3; ++frame) {
        buildDrawList(*tw.world, list);
        renderer.draw(list);
    }
    const std::vector<std::string> errors = tw.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("label \"" + text.substr(0, 40) + "...\" cannot be drawn: ", 0), 0u)
        << errors[0];
    EXPECT_TRUE(errors[0].ends_with(" px at this size, more than 4194304 px")) << errors[0];
}

// A picture cut short, or one the rasteriser refuses, is not drawn and says so once, with its
// file and the reason, however often it is asked for. Where it is a control's picture, the
// child still sees something to press: a plain stand-in shape at the picture's size; a picture
// nobody presses stays blank.
TEST(SdlFrameRenderer, APictureThatCannotBeDrawnIsToldOnceAndAControlShowsAStandIn) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("al_bad_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "cut.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" h)";
    std::filesystem::copy_file(
        std::filesystem::path(AL_FIXTURES_DIR) / "pictures" / "tiny_dash.svg", dir / "dashed.svg",
        std::filesystem::copy_options::overwrite_existing);
    test::TestWorld tw;
    tw.scene(0, R"({"objects": [
        {"name": "a", "sprite": {"image": "cut", "size": [2, 2]}},
        {"name": "press", "position": [-4, 0, 0], "sprite": {"image": "dashed", "size": [3, 3]},
         "collider": {}},
        {"name": "look", "position": [4, 0, 0], "sprite": {"image": "dashed", "size": [3, 3]}}
    ]})");
    tw.launch(0);
    SdlOffscreen target;
    std::string error;
    ASSERT_TRUE(target.open(320, 180, error)) << error;
    SdlFrameRenderer renderer(target.renderer(), {dir, {}}, &tw.platform.log);
    DrawList list;
    for (int frame = 0; frame < 3; ++frame) {
        buildDrawList(*tw.world, list);
        renderer.draw(list);
    }
    EXPECT_EQ(tw.errors(),
              (std::vector<std::string>{
                  "picture \"cut\" (" + (dir / "cut.svg").string() +
                      ") cannot be drawn: the file is cut short (it does not end with </svg>)",
                  "picture \"dashed\" (" + (dir / "dashed.svg").string() +
                      ") cannot be drawn: its dash pattern makes more than 10000 dashes"}));
    RgbaImage shot;
    ASSERT_TRUE(renderer.readPixels(shot, error)) << error;
    auto at = [&](float wx, float wy) {
        const WindowPoint p = worldToWindow(renderer.letterbox(), wx, wy);
        const std::uint8_t* px =
            &shot.pixels[(static_cast<std::size_t>(p.y) * 320 + static_cast<std::size_t>(p.x)) * 4];
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    using Rgb = std::array<int, 3>;
    const Rgb ground = at(0, 4);
    EXPECT_EQ(at(-4, 0), (Rgb{0xC5, 0xCE, 0xD8})) << "the control's stand-in";
    EXPECT_EQ(at(4, 0), ground) << "nothing where a picture nobody presses was refused";
    EXPECT_EQ(at(0, 0), ground) << "nothing where the cut picture would be";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// Pictures written for one test, in a scratch folder: an opaque square, a see-through dot.
class Sprites {
   public:
    Sprites()
        : dir_(std::filesystem::temp_directory_path() /
               ("al_frame_svg_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "wall.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                            R"(width="16" height="9" viewBox="0 0 16 9">)"
                                            R"(<rect width="16" height="9" fill="#2040c0"/></svg>)";
        std::ofstream(dir_ / "dot.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                           R"(width="10" height="10" viewBox="0 0 10 10">)"
                                           R"(<circle cx="5" cy="5" r="4" fill="#e02020"/></svg>)";
    }
    ~Sprites() { std::filesystem::remove_all(dir_); }
    const std::filesystem::path& dir() const { return dir_; }

   private:
    std::filesystem::path dir_;
};

DrawItem sprite(std::string_view image, float w, float h, float x = 0, float y = 0) {
    return {.kind = DrawItem::Kind::Sprite, .image = image, .a = w, .d = h, .tx = x, .ty = y};
}

// The whole design screen, in world units.
constexpr float kScreenW = kDesignW / kPixelsPerUnit, kScreenH = kDesignH / kPixelsPerUnit;

struct Offscreen {
    SdlOffscreen target;
    test::TestWorld tw;  // its log collects the renderer's errors
    std::optional<SdlFrameRenderer> renderer;
    Offscreen(const std::filesystem::path& sprites, int w = 320, int h = 180) {
        std::string error;
        EXPECT_TRUE(target.open(w, h, error)) << error;
        renderer.emplace(target.renderer(), SdlRendererSettings{sprites, {}}, &tw.platform.log);
    }
    const std::uint8_t* pixel(int x, int y) {
        std::string error;
        EXPECT_TRUE(renderer->readPixels(shot, error)) << error;
        return &shot.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                             static_cast<std::size_t>(x)) *
                            4];
    }
    RgbaImage shot;
};

// The rasteriser draws over the pixels it is handed without clearing them first: what a
// picture leaves transparent (the dot's corners) shows what is under it, even when the memory
// its surface takes held other pixels just before.
TEST(SdlFrameRenderer, WhatAPictureLeavesTransparentShowsWhatIsUnderIt) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    {
        // Blocks about the size of the dot's surface, filled and let go: the heap hands them
        // out again.
        std::vector<std::vector<std::uint8_t>> used;
        for (std::size_t bytes = 4096; bytes < 8192; bytes += 64)
            used.emplace_back(bytes, std::uint8_t{0xA5});
        ASSERT_EQ(used.back().back(), 0xA5);
    }
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 2, 2)};
    ASSERT_TRUE(o.renderer->drawIfChanged(list));
    // The dot spans 36 px about the centre (160, 90); its circle leaves the corners empty.
    for (const auto& [x, y] : {std::pair{144, 74}, {175, 74}, {144, 105}, {175, 105}}) {
        const std::uint8_t* p = o.pixel(x, y);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{0x20, 0x40, 0xc0}))
            << "the wall at " << x << "," << y;
    }
    EXPECT_GT(o.pixel(160, 90)[0], 180) << "the dot";
}

// A frame is drawn (and so presented) only when something in it differs from the frame on
// screen, or the screen lost it.
TEST(SdlFrameRenderer, DrawsAFrameOnlyWhenItDiffersFromTheOneOnScreen) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    const std::string dotName = "dot", dotCopy = "dot";  // the same name, another text
    DrawList shown;
    shown.items = {sprite("wall", kScreenW, kScreenH), sprite(dotName, 2, 2, 1, 1)};
    ASSERT_TRUE(o.renderer->drawIfChanged(shown));
    DrawList same;
    same.items = {sprite("wall", kScreenW, kScreenH), sprite(dotCopy, 2, 2, 1, 1)};
    EXPECT_FALSE(o.renderer->drawIfChanged(same)) << "the same frame";
    EXPECT_FALSE(o.renderer->drawIfChanged(same)) << "and again";
    EXPECT_EQ(o.renderer->stats().drawn, 1u);
    EXPECT_EQ(o.renderer->stats().unchanged, 2u);

    o.renderer->invalidate();  // the window was uncovered
    EXPECT_TRUE(o.renderer->drawIfChanged(same)) << "an uncovered window is drawn once";
    EXPECT_FALSE(o.renderer->drawIfChanged(same)) << "and once only";
    o.renderer->forgetPicture("dot");  // its file changed (a live reload)
    EXPECT_TRUE(o.renderer->drawIfChanged(same)) << "a picture read anew is shown";
    EXPECT_FALSE(o.renderer->drawIfChanged(same));

    struct Case {
        const char* what;
        void (*change)(DrawItem&);
    };
    const Case cases[] = {
        {"moved", [](DrawItem& i) { i.tx += 0.01f; }},
        {"scaled (the glow's pulse)", [](DrawItem& i) { i.a *= 1.001f; }},
        {"turned", [](DrawItem& i) { i.b = 0.1f; }},
        {"tinted", [](DrawItem& i) { i.g = 0.5f; }},
        {"faded", [](DrawItem& i) { i.alpha = 0.99f; }},
        {"another picture", [](DrawItem& i) { i.image = "wall"; }},
        {"a label instead", [](DrawItem& i) { i.kind = DrawItem::Kind::Text; }},
    };
    for (const Case& c : cases) {
        DrawList changed = same;
        c.change(changed.items[1]);
        EXPECT_TRUE(o.renderer->drawIfChanged(changed)) << c.what;
        EXPECT_TRUE(o.renderer->drawIfChanged(same)) << c.what << ", and back";
    }
    DrawList more = same;
    more.items.push_back(sprite("dot", 1, 1));  // an overlay over the same frame
    EXPECT_TRUE(o.renderer->drawIfChanged(more)) << "an item more";
    EXPECT_TRUE(o.renderer->drawIfChanged(same)) << "an item less";
    EXPECT_FALSE(o.renderer->drawIfChanged(same));
}

// Under an opaque picture over the whole design screen nothing is filled: neither the ground
// colour nor the pictures it hides; what lies over it is drawn as before.
TEST(SdlFrameRenderer, FillsNothingUnderAnOpaqueFullScreenPicture) {
    Sprites sprites;
    Offscreen o(sprites.dir(), 320, 180);
    const std::uint64_t screen = 320 * 180;
    DrawList list;
    list.items = {sprite("dot", 4, 4, -3, 0), sprite("wall", kScreenW, kScreenH),
                  sprite("dot", 2, 2, 3, 0)};
    o.renderer->draw(list);
    const std::uint64_t dotPixels =
        static_cast<std::uint64_t>(std::pow(2 * kPixelsPerUnit * 320 / kDesignW, 2));
    EXPECT_NEAR(static_cast<double>(o.renderer->stats().pixelsFilled),
                static_cast<double>(screen + dotPixels), 0.02 * static_cast<double>(screen));
    const std::uint8_t* wall = o.pixel(160 - 60, 90);  // where the hidden dot lies
    EXPECT_LT(wall[0], 60);
    EXPECT_GT(wall[2], 160);
    const std::uint8_t* dot = o.pixel(160 + 60, 90);
    EXPECT_GT(dot[0], 180);
    EXPECT_LT(dot[2], 80);

    // A see-through picture (or a faded wall) hides nothing: the ground and the dot under it
    // are filled.
    for (const float alpha : {1.0f, 0.5f}) {
        DrawList seeThrough = list;
        seeThrough.items[1] = sprite(alpha == 1.0f ? "dot" : "wall", kScreenW, kScreenH);
        seeThrough.items[1].alpha = alpha;
        o.renderer->draw(seeThrough);
        EXPECT_GT(o.renderer->stats().pixelsFilled, 2 * screen) << "alpha " << alpha;
    }
}

// Letterboxed, only the bars are filled black around the design screen; the screen's own
// pixels are the opaque picture's.
TEST(SdlFrameRenderer, FillsOnlyTheBarsAroundAnOpaqueScreen) {
    Sprites sprites;
    Offscreen o(sprites.dir(), 200, 180);  // the design screen is 200 x 112.5 of it
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH)};
    o.renderer->draw(list);
    EXPECT_NEAR(static_cast<double>(o.renderer->stats().pixelsFilled), 200.0 * 180.0, 400.0);
    EXPECT_EQ(o.pixel(100, 5)[0] + o.pixel(100, 5)[1] + o.pixel(100, 5)[2], 0) << "bar above";
    EXPECT_EQ(o.pixel(100, 175)[2], 0) << "bar below";
    EXPECT_GT(o.pixel(100, 90)[2], 160) << "the wall";
}

// A scene made ahead on the worker is drawn without rasterising anything in the frame; a
// picture not made yet is left out until it comes, and the frame is drawn again then.
TEST(PictureWorker, APreparedSceneRasterisesNothingInItsFrame) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    o.renderer->useWorker(
        std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Thread));
    o.renderer->prepare({{"wall", kScreenW, kScreenH}, {"dot", 2, 2}});
    o.renderer->finishPictures();
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 2, 2)};
    EXPECT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 0u);
    EXPECT_EQ(o.renderer->cachedTextures(), 2u);
    EXPECT_FALSE(o.renderer->drawIfChanged(list)) << "nothing was missing";

    // Not asked for ahead (a jump into a scene): the frame does not wait for it.
    list.items.push_back(sprite("dot", 5, 5, 3, 0));
    EXPECT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 0u);
    o.renderer->finishPictures();
    EXPECT_EQ(o.renderer->cachedTextures(), 3u);
    EXPECT_TRUE(o.renderer->drawIfChanged(list)) << "drawn again when its picture came";
    EXPECT_FALSE(o.renderer->drawIfChanged(list));
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 0u);
}

// Pictures run between frames on the caller's thread where there are no threads (the page).
TEST(PictureWorker, InlineWorkerRasterisesBetweenFrames) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    o.renderer->useWorker(
        std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Inline));
    o.renderer->prepare({{"wall", kScreenW, kScreenH}, {"dot", 2, 2}});
    EXPECT_EQ(o.renderer->cachedTextures(), 0u);
    o.renderer->rasteriseFor(0);  // at least one picture a call
    o.renderer->rasteriseFor(0);
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 2, 2)};
    EXPECT_TRUE(o.renderer->drawIfChanged(list));
    // Textures are made within a time budget a frame, so a slow machine may take two frames.
    for (int frame = 0; frame < 100 && o.renderer->cachedTextures() < 2; ++frame)
        o.renderer->drawIfChanged(list);
    EXPECT_EQ(o.renderer->cachedTextures(), 2u);
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 0u);
}

// A page's first frame waits for its ground alone: the background is made in the frame (and
// not again on the worker), at the size it is shown rather than the size step above, and the
// picture over it comes between the frames after, not before the browser has shown the first
// one.
TEST(PictureWorker, TheGroundFirstFrameWaitsForItsBackgroundAlone) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    o.renderer->useWorker(
        std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Inline));
    o.renderer->prepare({{"wall", kScreenW, kScreenH}, {"dot", 4, 4}});
    o.renderer->groundFirst();
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 4, 4)};
    ASSERT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 1u);
    EXPECT_EQ(o.renderer->stats().pixelsRasterised, 320u * 180u) << "the wall as shown";
    EXPECT_GT(o.pixel(160, 90)[2], 160) << "the wall, without the dot yet";
    EXPECT_LT(o.pixel(160, 90)[0], 100);

    o.renderer->rasteriseFor(0);  // right after the first frame: nothing
    o.renderer->drawIfChanged(list);
    EXPECT_EQ(o.renderer->cachedTextures(), 1u) << "nothing made before the first frame shows";
    o.renderer->rasteriseFor(0);  // one picture: the dot, the wall's job was taken back
    EXPECT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_GT(o.pixel(160, 90)[0], 180) << "the dot came";
    o.renderer->finishPictures();
    EXPECT_EQ(o.renderer->stats().texturesMade, 2u) << "the wall was made once";
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 1u) << "only the first frame waits";
}

// The desktop's first frame: the launch's pictures were made on the worker while the window
// opened; the first frame takes its ground alone, the next the rest, and nothing is asked of
// the worker twice nor made on the main thread.
TEST(PictureWorker, TheLaunchsFirstFrameTakesItsGroundAndTheNextTheRest) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    auto worker = std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Inline);
    PictureWorker* peek = worker.get();
    const Letterbox box = fitDesignScreen(320, 180);  // the offscreen target's
    const int wallW = SdlFrameRenderer::rasterSize(kScreenW, box);
    const int wallH = SdlFrameRenderer::rasterSize(kScreenH, box);
    const int dot = SdlFrameRenderer::rasterSize(4, box);
    worker->add("wall", wallW, wallH);
    worker->add("dot", dot, dot);
    worker->runFor(1e9);  // the launch, meanwhile
    o.renderer->useWorker(std::move(worker));
    o.renderer->prepare({{"wall", kScreenW, kScreenH}, {"dot", 4, 4}});  // the scene's plan
    o.renderer->groundFirst();
    DrawList list;
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 4, 4)};
    ASSERT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_GT(o.pixel(160, 90)[2], 160) << "the wall, without the dot yet";
    EXPECT_LT(o.pixel(160, 90)[0], 100);
    EXPECT_TRUE(peek->idle()) << "the dot was not asked for again";
    EXPECT_TRUE(o.renderer->drawIfChanged(list));
    EXPECT_GT(o.pixel(160, 90)[0], 180) << "the dot came";
    EXPECT_FALSE(o.renderer->drawIfChanged(list)) << "and nothing more";
    EXPECT_EQ(o.renderer->stats().texturesMade, 2u);
    EXPECT_EQ(o.renderer->stats().mainThreadRasters, 0u);
}

// Pictures asked for before their files came (a page's second data file) are drawn once the
// files are there, and no "no picture" line is told for them.
TEST(PictureWorker, APictureAskedForBeforeItsFileCameIsDrawnOnceItIsThere) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    o.renderer->useWorker(
        std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Inline));
    o.renderer->prepare({{"late", 4, 4}});
    std::filesystem::copy_file(sprites.dir() / "dot.svg", sprites.dir() / "late.svg");
    o.renderer->forgetMissing();
    o.renderer->prepare({{"late", 4, 4}});
    o.renderer->finishPictures();
    DrawList list;
    list.items = {sprite("late", 4, 4)};
    o.renderer->drawIfChanged(list);
    EXPECT_GT(o.pixel(160, 90)[0], 180);
    EXPECT_EQ(o.tw.errors(), std::vector<std::string>{});
}

// A size not made yet is drawn from another size of the same picture meanwhile: a growing
// picture never blinks out.
TEST(PictureWorker, AnotherSizeStandsInWhileAPictureIsMade) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    o.renderer->useWorker(
        std::make_unique<PictureWorker>(sprites.dir(), PictureWorker::Mode::Inline));
    o.renderer->prepare({{"dot", 4, 4}});
    o.renderer->finishPictures();
    DrawList list;
    list.items = {sprite("dot", 6, 6)};
    o.renderer->drawIfChanged(list);
    EXPECT_EQ(o.renderer->cachedTextures(), 1u);
    EXPECT_GT(o.pixel(160, 90)[0], 180) << "the 4-unit raster, stretched";
}

// After a scene change the textures of pictures neither kept nor on screen are let go.
TEST(SdlFrameRenderer, ReleasesTheTexturesOfAPictureNoLongerShownOrKept) {
    Sprites sprites;
    Offscreen o(sprites.dir());
    DrawList before;
    before.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 2, 2), sprite("dot", 4, 4)};
    o.renderer->draw(before);
    ASSERT_EQ(o.renderer->cachedTextures(), 3u);
    DrawList after;
    after.items = {sprite("dot", 2, 2)};
    o.renderer->draw(after);
    o.renderer->release({{"dot", 6, 6}});  // the next scene's
    EXPECT_EQ(o.renderer->cachedTextures(), 1u) << "the dot on screen stays";
    EXPECT_EQ(o.renderer->stats().texturesReleased, 2u);
    const std::uint64_t made = o.renderer->stats().texturesMade;
    o.renderer->draw(before);  // back again: made anew
    EXPECT_EQ(o.renderer->stats().texturesMade, made + 2);
    o.renderer->release({{"wall", kScreenW, kScreenH}});
    EXPECT_EQ(o.renderer->cachedTextures(), 3u) << "all on screen";
    o.renderer->draw(after);
    o.renderer->release({{"wall", kScreenW, kScreenH}});
    EXPECT_EQ(o.renderer->cachedTextures(), 2u) << "the kept wall and the dot on screen";
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// A frame drawn again only where it changed, on the last frame kept, has the pixels of the
// same frame drawn whole by a renderer that never drew before (on the GPU path, as a window
// draws): wherever the item that changed
// lies in the list, whatever was under or over it before, after an uncovered or resized
// window and after a picture was read anew.
TEST(SdlFrameRenderer, AFrameDrawnWhereItChangedMatchesTheWholeFrame) {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps some of what it allocates until the process ends: not ours to free.
    // The leak check of the renderer's own code is the software-path tests'.
    const __lsan::ScopedDisabler driver;
#endif
    Sprites sprites;
    SdlGpuOffscreen w;
    std::string why;
    ASSERT_TRUE(w.open(320, 180, why)) << why;
    test::TestWorld tw;
    SdlFrameRenderer kept(w.renderer(), {sprites.dir(), {}}, &tw.platform.log);
    DrawItem turned = sprite("dot", 3, 3, 4, -2);
    turned.b = 0.8f;  // turned a little
    // Its edges lie off the pixels' centres: see the renderer's note on the kept frame.
    DrawItem shade{.kind = DrawItem::Kind::Rect, .a = 3, .d = 1.6f, .tx = -5, .ty = 2.5f};
    shade.alpha = 0.5f;
    DrawList list;
    // The wall, a glow low in the list, what lies over it, a turned dot, a see-through quad.
    list.items = {sprite("wall", kScreenW, kScreenH), sprite("dot", 3, 3, -2, 0),
                  sprite("dot", 1.5f, 1.5f, -2, 0.5f), turned, shade};
    struct Case {
        const char* what;
        void (*change)(DrawList&, SdlGpuOffscreen&, const Sprites&, SdlFrameRenderer&);
    };
    using W = SdlGpuOffscreen&;
    using S = const Sprites&;
    using R = SdlFrameRenderer&;
    const Case cases[] = {
        {"the first frame", [](DrawList&, W, S, R) {}},
        {"the glow grows", [](DrawList& l, W, S, R) { l.items[1].a *= 1.1f; }},
        {"and again", [](DrawList& l, W, S, R) { l.items[1].d *= 1.1f; }},
        {"an item over it moves away", [](DrawList& l, W, S, R) { l.items[2].tx = 3; }},
        {"the wall under it changes tint", [](DrawList& l, W, S, R) { l.items[0].g = 0.6f; }},
        {"the glow pulses again", [](DrawList& l, W, S, R) { l.items[1].a *= 0.95f; }},
        {"the glow and the turned dot change",
         [](DrawList& l, W, S, R) {
             l.items[1].alpha = 0.7f;
             l.items[3].b = -0.5f;
         }},
        {"the quad moves", [](DrawList& l, W, S, R) { l.items[4].tx = -4; }},
        {"an item less at the top", [](DrawList& l, W, S, R) { l.items.pop_back(); }},
        {"an item less under the others",
         [](DrawList& l, W, S, R) { l.items.erase(l.items.begin() + 2); }},
        {"an item more",
         [](DrawList& l, W, S, R) { l.items.push_back(sprite("dot", 1, 1, 6, 3)); }},
        {"the window was uncovered",
         [](DrawList& l, W, S, R r) {
             r.invalidate();
             l.items[1].a *= 0.9f;
         }},
        {"the window was made larger",
         [](DrawList& l, W window, S, R) {
             window.resize(400, 200);  // bars at the sides now
             l.items[1].a *= 1.05f;
         }},
        {"the glow pulses in the larger window",
         [](DrawList& l, W, S, R) { l.items[1].a *= 1.05f; }},
        {"the wall goes: the ground shows", [](DrawList& l, W, S, R) { l.items[0].alpha = 0.0f; }},
        {"the glow pulses over the ground", [](DrawList& l, W, S, R) { l.items[1].a *= 1.2f; }},
        {"a picture read anew, drawn where nothing else changed",
         [](DrawList& l, W, S s, R r) {
             std::ofstream(s.dir() / "dot.svg")
                 << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" )"
                    R"(viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#20e020"/></svg>)";
             r.forgetPicture("dot");
             l.items[1].a *= 1.1f;
         }},
    };
    for (const Case& c : cases) {
        c.change(list, w, sprites, kept);
        kept.drawIfChanged(list);
        RgbaImage shot, whole;
        std::string error;
        ASSERT_TRUE(kept.readPixels(shot, error)) << error;
        SdlFrameRenderer fresh(w.renderer(), {sprites.dir(), {}}, &tw.platform.log);
        fresh.draw(list);
        ASSERT_TRUE(fresh.readPixels(whole, error)) << error;
        ASSERT_EQ(shot.width, whole.width);
        // The same but for the rounding of a turned picture's sampling in the texture: one
        // level of a channel, at a few pixels. Anything stale is far off.
        std::size_t differ = 0;
        int most = 0;
        for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
            const int d = std::abs(shot.pixels[i] - whole.pixels[i]);
            differ += d != 0;
            most = std::max(most, d);
        }
        EXPECT_LE(most, 1) << c.what;
        EXPECT_LE(differ, shot.pixels.size() / 1000) << c.what;
    }
    EXPECT_GE(kept.stats().layerUsed, 6u) << "most frames were drawn where they changed";
    EXPECT_TRUE(tw.errors().empty()) << tw.errors().front();
}

}  // namespace
}  // namespace al
