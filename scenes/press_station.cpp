#include "scenes/press_station.hpp"

#include <array>
#include <string>
#include <string_view>

namespace al {
namespace {

// What each pass works on, by `circuitCount` (0 or 1); the product is the station's.
struct BoardPass {
    std::string_view blank;  // hidden when the head has come down
    float beltX;             // where the belt goes after the pass
};

constexpr std::array<BoardPass, 2> kPasses{{
    {"boards", 19.2f},
    {"boards1", 28.8f},
}};

// Any count but 0 works on the second board, as the ending chooses.
std::size_t passIndex(std::int32_t circuitCount) {
    return circuitCount == 0 ? 0 : 1;
}

// "light1" ... "light6" (short enough to stay in the string's own buffer).
std::string light(int k) {
    return "light" + std::to_string(k);
}

}  // namespace

void PressStation::onPressFunction() {
    obj("btnPressSound").play();
    obj("onPress").button(false);
    obj("hand").tint(kHidden);
    startRoutine<&PressStation::onPressFunction_action>();
}

StepRoutine PressStation::onPressFunction_action() {
    const PressParams& row = pressParams();
    co_await wait(0.5);
    // Step 1: the warning, and the first light.
    obj("danger").play();
    int lit = 1;
    obj(light(lit)).animate();
    co_await wait(0.1);
    // Step 2, repeated: one more light every 0.1 s; after the sixth the head comes down.
    for (;;) {
        lit = lit + 1;
        if (lit > kLights) break;
        obj(light(lit)).animate();
        co_await wait(0.1);
    }
    obj("machineSound").play();
    const Tween down = obj("press").move({.y = -1.8f,
                                          .islocal = true,
                                          .time = static_cast<float>(row.pressDownSeconds),
                                          .easetype = linear});
    co_await endOf(down);
    // Step 3: this pass's blank board becomes the station's product.
    obj("wheelSound").play();
    const std::size_t pass = passIndex(circuitCount);
    obj(kPasses[pass].blank).tint(kHidden);
    obj(row.products[pass]).tint(kShown);
    co_await wait(0.5);
    // Step 4: the head goes back up.
    const Tween up = obj("press").move({.y = -0.6f,
                                        .islocal = true,
                                        .time = static_cast<float>(row.pressUpSeconds),
                                        .easetype = linear});
    co_await endOf(up);
    // Step 5: everything off, in the station's order; the ending is chosen by the count as it
    // is now.
    obj("machineSound").stop();
    if (row.dangerStop == DangerStop::beforeLights) obj("danger").stop();
    for (int k = 1; k <= kLights; ++k) obj(light(k)).stopAnimating();
    if (row.dangerStop == DangerStop::afterLights) obj("danger").stop();
    const bool first = circuitCount == 0;
    co_await wait(0.5);
    // Steps 6 or 10: the belt brings the second board in (after the second, carries it off).
    const Tween belt = conveyorAdvance(kPasses[first ? 0 : 1].beltX);
    co_await endOf(belt);
    if (!first) {
        // Steps 11 onward.
        startRoutine(finish(), kMethod<&PressStation::onPressFunction_action>.name);
        co_return;
    }
    // Steps 7-9: ready for the second board.
    obj("railsSound").stop();
    co_await wait(0.2);
    circuitCount = circuitCount + 1;
    obj("ding").play();
    obj("hand").tint(kShown);
    co_await wait(0.2);
    obj("onPress").button(true);
}

void PressStation::pressNames(SceneNames& names) const {
    introNames(names, "onPress");
    names.objects({"press"});
    names.numbered("light", 1, kLights);
    for (const BoardPass& pass : kPasses) names.objects({pass.blank});
    for (std::string_view product : pressParams().products) names.objects({product});
    names.sounds({"btnPressSound", "danger", "machineSound", "wheelSound"});
    names.press("onPress", method<&PressStation::onPressFunction>());
}

}  // namespace al
