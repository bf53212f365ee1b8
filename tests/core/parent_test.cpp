// The parent verb keeps the world place: a body taken from a moving belt under a moving,
// scaled or turned arm shows where it was in the frame it is taken, then moves with the arm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/draw.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// Starts the belt and the arm moving, and half a second later, while both still move, takes
// the body under the arm, noting its world map just before and just after.
struct Picker : Behaviour {
    static constexpr std::string_view kType = "Picker";
    Affine2 before, after;
    double takenAt = -1;

    void start() override { startRoutine<&Picker::take>(); }
    StepRoutine take() {
        obj("belt").move({.x = 2.0f, .islocal = true, .time = 2, .easetype = linear});
        obj("arm").move({.x = 4.0f, .y = 3.0f, .islocal = true, .time = 2, .easetype = linear});
        co_await wait(0.5);
        before = world().worldMatrix(find("body"));
        obj("body").parent(obj("arm"));
        after = world().worldMatrix(find("body"));
        takenAt = world().time();
    }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Picker, take)};
        return table;
    }
};

struct ArmCase {
    const char* what;
    const char* armRotation;  // degrees about z
    const char* armScale;
    const char* bodyRotation;
};

std::string pickScene(const ArmCase& c) {
    return std::string(R"({"objects": [
        {"name": "Picker", "behaviours": [{"type": "Picker"}]},
        {"name": "belt", "position": [-3, -1.6, 0], "scale": [1.5, 1.5, 1]},
        {"name": "body", "parent": "belt", "position": [1, 0.7, 0], "rotation": [0, 0, )") +
           c.bodyRotation + R"(], "scale": [0.6, 0.6, 1],
         "sprite": {"image": "body", "size": [1.2, 1.44]}},
        {"name": "arm", "position": [-4, 1, 0], "rotation": [0, 0, )" +
           c.armRotation + R"(], "scale": )" + c.armScale + R"(,
         "sprite": {"image": "arm", "size": [1.8, 1.3]}}
    ]})";
}

// The map the body is drawn with in the last frame.
Affine2 drawnBody(const World& w) {
    DrawList list;
    buildDrawList(w, list);
    for (const DrawItem& d : list.items)
        if (d.image == "body")
            return {d.a / 1.2f, d.b / 1.2f, d.c / 1.44f, d.d / 1.44f, d.tx, d.ty};
    ADD_FAILURE() << "the body is not drawn";
    return {};
}

void expectSameMap(const Affine2& x, const Affine2& y, const char* what) {
    SCOPED_TRACE(what);
    constexpr float kEps = 1e-4f;
    EXPECT_NEAR(x.a, y.a, kEps);
    EXPECT_NEAR(x.b, y.b, kEps);
    EXPECT_NEAR(x.c, y.c, kEps);
    EXPECT_NEAR(x.d, y.d, kEps);
    EXPECT_NEAR(x.tx, y.tx, kEps);
    EXPECT_NEAR(x.ty, y.ty, kEps);
}

TEST(ParentVerb, ABodyTakenUnderAMovingArmKeepsItsPlaceThenMovesWithTheArm) {
    const ArmCase cases[] = {
        {"arm scaled", "0", "[1.25, 1.25, 1]", "0"},
        {"arm squashed", "0", "[1.4, 0.7, 1]", "0"},
        {"arm and body turned", "30", "[0.8, 0.8, 1]", "10"},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        tw.registry.add<Picker>();
        tw.scene(0, pickScene(c));
        World& w = tw.launch(0);
        Picker& picker = static_cast<Picker&>(*w.require("Picker").behaviours.at(0));
        while (picker.takenAt < 0 && w.time() < 1) w.frame(TestWorld::kDt);
        ASSERT_GE(picker.takenAt, 0);

        // The frame it is taken in shows the body where the belt had carried it.
        expectSameMap(picker.after, picker.before, "world map across the parent verb");
        expectSameMap(drawnBody(w), picker.before, "drawn in the frame it is taken");
        SceneObject& body = w.require("body");
        SceneObject& arm = w.require("arm");
        EXPECT_EQ(body.transform.parent, arm.id);

        // From then on it rides with the arm: its place in the arm's frame stays put while
        // the arm goes on moving (and the belt with it, without the body).
        const Vec2 inArm = w.worldMatrix(arm).applyInverse({picker.after.tx, picker.after.ty});
        const Vec3 armFrom = w.worldPosition(arm);
        tw.frames(30);
        const Vec3 armTo = w.worldPosition(arm);
        ASSERT_GT((armTo - armFrom).length(), 1.0f) << "the arm must still be moving";
        const Affine2 later = drawnBody(w);
        const Vec2 nowInArm = w.worldMatrix(arm).applyInverse({later.tx, later.ty});
        EXPECT_NEAR(nowInArm.x, inArm.x, 1e-4f);
        EXPECT_NEAR(nowInArm.y, inArm.y, 1e-4f);
        EXPECT_NEAR(later.tx - picker.after.tx, armTo.x - armFrom.x, 1e-4f);
        EXPECT_NEAR(later.ty - picker.after.ty, armTo.y - armFrom.y, 1e-4f);
    }
}

}  // namespace
}  // namespace al
