// The composition watcher: which live controls it finds out of place, when it judges them (at
// rest only, so a control that slides in is judged where it stops), and the key moments it
// takes from a scene's timeline.
#include "tools/contact_sheet/composition.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

struct Idle : Behaviour {
    static constexpr std::string_view kType = "Idle";
    void tapped() {}
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Idle, tapped)};
        return table;
    }
};

// A 1.6-unit button: at x 8.5 its right side is 0.411 units (44 px) past the edge (8.889); at
// y 3.9 its top is 0.6 units above the banner's lower edge (4.1): 65 px under the banner.
std::string button(const char* name, const char* at, const char* extra = "") {
    return std::string(R"({"name": ")") + name + R"(", "position": )" + at +
           R"(, "sprite": {"image": "b", "size": [1.6, 1.6]}, "collider": {},
               "button": {"handler": "tapped")" +
           extra + "}}";
}

// A 2-unit product on the belt ("bottom2") at `x`, at rest.
std::string onBelt(const char* x, int order = 4) {
    return std::string(R"({"name": "bottom2", "position": [0, -1.6, 0]},
        {"name": "product", "parent": "bottom2", "position": [)") +
           x + R"(, 1, 0], "sprite": {"image": "b", "size": [2, 1], "order": )" +
           std::to_string(order) + "}}";
}

struct Watched {
    std::vector<std::string> faults;   // "object: fault"
    std::vector<std::string> moments;  // labels, in time order
};

// Plays scene 1 made of `objects` for 2 s with the watcher; "slider", when there is one, is
// moved from x 11 to x 3.95 over the first second, as "next" slides in.
Watched watch(const std::string& objects, bool banner, bool fullScreenAd = false) {
    TestWorld tw;
    tw.registry.add<Idle>();
    tw.scene(1,
             R"({"objects": [{"name": "c", "behaviours": [{"type": "Idle"}]},)" + objects + "]}");
    MomentWatcher watcher;
    World& w = tw.make();
    w.onSceneLoaded = [&](int index) { watcher.sceneLoaded(index, w.time()); };
    tw.launch(1);
    Watched out;
    while (w.time() < 2) {
        if (SceneObject* slider = w.findObject("slider"); slider && w.time() < 1) {
            Vec3 p = slider->transform.localPosition;
            p.x = static_cast<float>(11 - (11 - 3.95) * (w.time() + TestWorld::kDt));
            slider->transform.localPosition = p;
        }
        w.frame(TestWorld::kDt);
        watcher.afterFrame(w, banner, fullScreenAd);
        for (const KeyMoment& m : watcher.takeDue(w.time())) out.moments.push_back(m.label);
    }
    for (const Misplaced& m : watcher.misplaced()) out.faults.push_back(m.object + ": " + m.fault);
    return out;
}

TEST(Composition, ListsEachLiveControlOutOfPlaceOnceAndOnlyWhenLive) {
    struct Case {
        const char* what;
        std::string objects;
        bool banner;
        std::vector<std::string> faults;
    } cases[] = {
        {"in the middle", button("a", "[0, 0, 0]"), true, {}},
        {"past the right edge", button("a", "[8.5, 0, 0]"), true, {"a: 44 px past the right edge"}},
        {"past the left and bottom edges",
         button("a", "[-8.5, -4.6, 0]"),
         false,
         {"a: 44 px past the left edge", "a: 43 px past the bottom edge"}},
        {"under the banner", button("a", "[0, 3.9, 0]"), true, {"a: 65 px under the banner"}},
        {"no banner in the scene", button("a", "[0, 3.9, 0]"), false, {}},
        {"past the top edge, not also under the banner",
         button("a", "[0, 4.6, 0]"),
         true,
         {"a: 43 px past the top edge"}},
        {"disabled", button("a", "[0, 3.9, 0]", R"(, "enabled": false)"), true, {}},
        {"hidden by its tint",
         R"({"name": "a", "position": [0, 3.9, 0], "collider": {}, "button": {"handler": "tapped"},
             "sprite": {"image": "b", "size": [1.6, 1.6], "tint": [0, 0, 0, 0]}})",
         true,
         {}},
        {"sliding in from off the screen to a good place",
         button("slider", "[11, 0, 0]"),
         true,
         {}},
        {"sliding in to a place under the banner",
         button("slider", "[11, 3.9, 0]"),
         true,
         {"slider: 65 px under the banner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(watch(c.objects, c.banner).faults, c.faults);
    }
}

TEST(Composition, ListsWhatStandsOnTheBeltCutByAnEdgeUnlessCovered) {
    // A housing at the right edge, drawn in front of the belt (order 8) or behind it (order 1).
    auto housing = [](int order) {
        return std::string(R"({"name": "tunnel", "position": [7.9, -0.6, 0],
            "sprite": {"image": "t", "size": [2.2, 3], "order": )") +
               std::to_string(order) + "}}";
    };
    struct Case {
        const char* what;
        std::string objects;
        bool fullScreenAd;
        std::vector<std::string> faults;
    } cases[] = {
        {"wholly on the screen", onBelt("7.5"), false, {}},
        {"wholly off the screen", onBelt("10"), false, {}},
        {"half off the right edge",
         onBelt("8.5"),
         false,
         {"product: 150 px on the screen, cut by the right edge"}},
        {"half off the left edge",
         onBelt("-8.5"),
         false,
         {"product: 150 px on the screen, cut by the left edge"}},
        {"cut, but inside a housing in front", onBelt("8.5") + "," + housing(8), false, {}},
        {"cut, with the housing behind it",
         onBelt("8.5") + "," + housing(1),
         false,
         {"product: 150 px on the screen, cut by the right edge"}},
        {"cut, under a full-screen ad", onBelt("8.5"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(watch(c.objects, false, c.fullScreenAd).faults, c.faults);
    }
}

TEST(Composition, TakesTheFirstFrameAndEachControlAsItComesToRest) {
    const Watched w = watch(button("a", "[-3, 0, 0]") + "," +
                                button("next", "[11, 0, 0]", R"(, "enabled": false)") + "," +
                                button("slider", "[11, 0, 0]"),
                            true);
    // The slider is live all the way in but comes to rest only after its slide: its moment is
    // then, after the button that stood still from the start.
    EXPECT_EQ(w.moments, (std::vector<std::string>{"start", "live: a", "live: slider"}));
}

}  // namespace
}  // namespace al
