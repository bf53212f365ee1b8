// Drawing: a small fixture scene rendered offscreen with the same code as the window and
// compared with a checked-in picture, pixel by pixel within a tolerance. On a mismatch the
// actual and expected pictures are written next to the test binary for a look.
#include "platform/sdl/sdl_renderer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/draw.hpp"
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

// A picture cut short is not drawn and says so once, however often it is asked for.
TEST(SdlFrameRenderer, APictureCutShortWritesOneErrorLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("al_cut_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "cut.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" h)";
    test::TestWorld tw;
    tw.scene(0, R"({"objects": [{"name": "a", "sprite": {"image": "cut", "size": [2, 2]}}]})");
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
    EXPECT_EQ(tw.errors(), (std::vector<std::string>{
                               "picture \"cut\" cannot be drawn: the file is cut short (it does "
                               "not end with </svg>)"}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace al
