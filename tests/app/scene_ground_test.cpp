// The page's first frame is a scene's ground read from its data alone: it must be what the
// scene's own first frame draws first, at the same place, or the picture would jump.
#include "app/scene_ground.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/read_file.hpp"
#include "core/draw.hpp"
#include "support/game_stage.hpp"

namespace al {
namespace {

// The item's floats in a row: its map, then its tint.
std::vector<float> numbers(const DrawItem& x) {
    return {x.a, x.b, x.c, x.d, x.tx, x.ty, x.r, x.g, x.bl, x.alpha};
}

void expectSameItem(const DrawItem& x, const DrawItem& y) {
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.image, y.image);
    const std::vector<float> xs = numbers(x), ys = numbers(y);
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], ys[i]) << "number " << i;
    EXPECT_EQ(x.control, y.control);
}

// The shipped title: its ground is the bottom item of its launch's first frame.
TEST(SceneGround, IsWhatTheTitlesFirstFrameDrawsFirst) {
    test::GameStage stage({0}, {});
    World& w = stage.launch(0);
    std::string error;
    const SceneData* title = stage.tw.scenes.get(0, error);
    ASSERT_NE(title, nullptr) << error;
    const std::optional<DrawItem> ground = sceneGround(*title);
    ASSERT_TRUE(ground.has_value());
    DrawList list;
    buildDrawList(w, list);
    ASSERT_FALSE(list.items.empty());
    expectSameItem(*ground, list.items.front());
}

// The page's hint, as the build wrote it, is the shipped title's ground: a title whose ground
// moved, or a build that did not write it again, fails here.
TEST(SceneGround, ThePagesHintIsTheTitlesGround) {
    test::GameStage stage({0}, {});
    std::string error;
    const SceneData* title = stage.tw.scenes.get(0, error);
    ASSERT_NE(title, nullptr) << error;
    const std::optional<DrawItem> ground = sceneGround(*title);
    ASSERT_TRUE(ground.has_value());
    std::string text, image;
    ASSERT_TRUE(readFile(AL_WEB_GROUND_FILE, text)) << AL_WEB_GROUND_FILE;
    const std::optional<DrawItem> hint = readGroundHint(text, image);
    ASSERT_TRUE(hint.has_value()) << text;
    expectSameItem(*hint, *ground);
}

// A hint reads back as the item it was written from, to the last bit; anything else in its
// place is no hint.
TEST(SceneGround, AHintReadsBackWhole) {
    DrawItem item;
    item.image = "a_picture";
    item.a = 17.78f;
    item.b = -0.1f;
    item.c = 1e-7f;
    item.d = 10.000001f;
    item.tx = 1.0f / 3;
    item.ty = -2.5f;
    item.r = 0.9f;
    item.alpha = 1;
    item.control = true;
    std::string image;
    const std::optional<DrawItem> back = readGroundHint(groundHint(item), image);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->image, "a_picture");
    EXPECT_EQ(numbers(*back), numbers(item));  // to the last bit
    EXPECT_TRUE(back->control);
    for (const char* bad : {"", "bg 1 0 0 1 0 0 1 1 1 1", "bg 1 0 0 1 0 0 1 1 1 1 2",
                            "bg 1 0 0 1 0 0 1 1 1 x 0", "bg 1 0 0 1 0 0 1 1 1 1 0 more"})
        EXPECT_FALSE(readGroundHint(bad, image).has_value()) << '"' << bad << '"';
}

// Where the data alone cannot tell what is drawn first, or it does not cover the screen,
// there is no ground; where it can, it is that object's sprite at its place and size.
TEST(SceneGround, OnlyAFullScreenPictureUnderEverythingElse) {
    const std::string ground =
        R"({"name": "ground", "sprite": {"image": "bg", "size": [17.78, 10], "order": -10}})";
    const std::string above =
        R"({"name": "above", "sprite": {"image": "top", "size": [1, 1], "order": 2}})";
    struct Case {
        const char* what;
        std::string objects;
        bool hasGround;
        float a = 17.78f, d = 10, tx = 0;  // the ground's place, where there is one
    };
    const Case cases[] = {
        {"alone", ground, true},
        {"under another", ground + "," + above, true},
        {"scaled up and moved within the screen",
         R"({"name": "g", "position": [0.5, 0, 0], "scale": [1.2, 1.5, 1],
             "sprite": {"image": "bg", "size": [17.78, 10]}})",
         true, 17.78f * 1.2f, 15, 0.5f},
        {"too small", R"({"name": "g", "sprite": {"image": "bg", "size": [17, 10], "order": -10}})",
         false},
        {"moved off the screen's centre",
         R"({"name": "g", "position": [0, 0.5, 0], "sprite": {"image": "bg", "size": [17.78, 10]}})",
         false},
        {"rotated",
         R"({"name": "g", "rotation": [0, 0, 1], "sprite": {"image": "bg", "size": [17.78, 10]}})",
         false},
        {"a swatch below it",
         ground + R"(, {"name": "s", "imageView": {"size": [17.78, 10], "order": -20}})", false},
        {"a tie for the bottom",
         ground + R"(, {"name": "t", "sprite": {"image": "x", "size": [1, 1], "order": -10}})",
         false},
        {"below it but inactive", ground + R"(, {"name": "t", "active": false,
                        "sprite": {"image": "x", "size": [1, 1], "order": -20}})",
         true},
        {"below it under an inactive parent", ground + R"(, {"name": "p", "active": false},
                      {"name": "t", "parent": "p",
                       "sprite": {"image": "x", "size": [1, 1], "order": -20}})",
         true},
        {"a child", R"({"name": "p"}, {"name": "g", "parent": "p",
                        "sprite": {"image": "bg", "size": [17.78, 10]}})",
         false},
    };
    BehaviourRegistry registry;
    for (const Case& c : cases) {
        SceneResult parsed = parseScene(R"({"objects": [)" + c.objects + "]}", "case", registry);
        ASSERT_TRUE(parsed.data.has_value()) << c.what << ": " << parsed.error;
        const std::optional<DrawItem> got = sceneGround(*parsed.data);
        EXPECT_EQ(got.has_value(), c.hasGround) << c.what;
        if (got) {
            EXPECT_EQ(got->image, "bg") << c.what;
            EXPECT_FLOAT_EQ(got->a, c.a) << c.what;
            EXPECT_FLOAT_EQ(got->d, c.d) << c.what;
            EXPECT_FLOAT_EQ(got->tx, c.tx) << c.what;
            EXPECT_EQ(got->b, 0) << c.what;
            EXPECT_EQ(got->c, 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace al
