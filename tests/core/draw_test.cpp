// The frame's draw list: what is drawn and in which order, from scene data.
#include "core/draw.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.hpp"

namespace al {
namespace {

// Gives the image names in draw order, first drawn first. A particle adds its own entry, so one
// object can appear several times.
std::vector<std::string> drawnNames(test::TestWorld& tw) {
    DrawList list;
    buildDrawList(*tw.world, list);
    std::vector<std::string> names;
    for (const DrawItem& d : list.items) names.emplace_back(d.image);
    return names;
}

// "bottom" has order -3 and goes first. The four at order 1 follow by falling z: "far" at 2, then
// "first" and "second", tied at 0 and kept in scene order, then "near" at -1. "top" has order 5
// and comes last, although its depth is 0.
TEST(DrawList, SortingOrderThenFartherDepthFirstThenSceneOrder) {
    test::TestWorld tw;
    tw.scene(0, R"({"objects": [
        {"name": "a", "position": [0, 0, 0], "sprite": {"image": "top", "order": 5}},
        {"name": "b", "position": [0, 0, -1], "sprite": {"image": "near", "order": 1}},
        {"name": "c", "position": [0, 0, 2], "sprite": {"image": "far", "order": 1}},
        {"name": "d", "position": [0, 0, 0], "sprite": {"image": "first", "order": 1}},
        {"name": "e", "position": [0, 0, 0], "sprite": {"image": "second", "order": 1}},
        {"name": "f", "sprite": {"image": "bottom", "order": -3}}
    ]})");
    tw.launch(0);
    EXPECT_EQ(drawnNames(tw),
              (std::vector<std::string>{"bottom", "far", "first", "second", "near", "top"}));
}

// A scale of 0 on one axis leaves nothing to see, while a negative scale only mirrors the picture,
// so "flipped" stays in the list. With rate 0 the burst alone supplies exactly three sparks.
TEST(DrawList, HiddenThingsAreLeftOutButParticlesOfASpritelessObjectAreDrawn) {
    test::TestWorld tw;
    tw.scene(0, R"({"objects": [
        {"name": "flat", "scale": [1, 0, 1], "sprite": {"image": "flat"}},
        {"name": "clear", "sprite": {"image": "clear", "tint": [1, 1, 1, 0]}},
        {"name": "off", "sprite": {"image": "off", "visible": false}},
        {"name": "inactive", "active": false, "sprite": {"image": "inactive"}},
        {"name": "flipped", "scale": [-1, 1, 1], "sprite": {"image": "flipped"}},
        {"name": "sparks", "particles": {"image": "spark", "burst": 3, "rate": 0,
                                          "playOnStart": true}}
    ]})");
    tw.launch(0);
    tw.frames(1);
    EXPECT_EQ(drawnNames(tw), (std::vector<std::string>{"flipped", "spark", "spark", "spark"}));
}

}  // namespace
}  // namespace al
