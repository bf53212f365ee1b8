// ControlGlow: the glow behind a control shows exactly while the control can be pressed, and
// writes a tint only when that changes.
#include "effects/control_glow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/effect_stage.hpp"

namespace al {
namespace {

using test::EffectStage;

TEST(ControlGlow, ShowsWhileTheControlIsEnabledAndVisibleOnly) {
    EffectStage s;
    SceneObject& control = s.object("buttonOn");
    control.button = PushButton{.enabled = false, .handler = "x"};
    SceneObject& glow = s.object("glow");
    s.attach<ControlGlow>(glow).control = "buttonOn";
    s.tw.frames(2);

    struct Step {
        const char* what;
        bool enabled;
        float alpha;  // of the control's sprite
        bool glowing;
    } steps[] = {
        {"disabled", false, 1, false},
        {"enabled", true, 1, true},
        {"enabled but hidden by tint", true, 0, false},
        {"shown again", true, 1, true},
        {"disabled after a press", false, 1, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        control.button->enabled = st.enabled;
        control.sprite->tint.a = st.alpha;
        s.tw.frames(3);
        EXPECT_EQ(glow.sprite->tint.a, st.glowing ? 1.0f : 0.0f);
    }
    // One tint at the start, then one per change of state.
    EXPECT_EQ(s.tw.trace.of("tint").size(), 5u);

    control.button->enabled = true;
    s.tw.frames(1);
    ASSERT_EQ(glow.sprite->tint.a, 1.0f);
    ObjectRef(s.world, control).destroy();
    s.tw.frames(2);
    EXPECT_EQ(glow.sprite->tint.a, 0.0f) << "a control that is gone cannot be pressed";
    EXPECT_TRUE(s.tw.errors().empty());
}

}  // namespace
}  // namespace al
