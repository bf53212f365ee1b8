#include "scenes/lever_press.hpp"

#include <array>
#include <string_view>

#include "ads/scene_ads.hpp"

namespace al {
namespace {

// What each pass works on, by `sheetCount` (1 to 3).
struct SheetPass {
    std::string_view flat;     // hidden by the blow
    std::string_view moulded;  // shown in its place
    float beltX;               // where the belt goes after the pass
};

constexpr std::array<SheetPass, 3> kPasses{{
    {"metal_sheet", "molded_sheet", 19.2f},
    {"metal_sheet1", "molded_sheet1", 28.8f},
    {"metal_sheet2", "molded_sheet2", 38.0f},
}};

const SheetPass* passFor(std::int32_t sheetCount) {
    if (sheetCount < 1 || sheetCount > static_cast<std::int32_t>(kPasses.size())) return nullptr;
    return &kPasses[static_cast<std::size_t>(sheetCount - 1)];
}

}  // namespace

void script2::start() {
    ads(*this).RequestBannerAd();
    obj("hand").tint(kHidden);
    obj("molded_sheet").tint(kHidden);
    obj("molded_sheet1").tint(kHidden);
    obj("molded_sheet2").tint(kHidden);
    obj("onLever").button(false);
    obj("next").button(false);
    startRoutine<&script2::foreplay>();
}

StepRoutine script2::foreplay() {
    return stationIntro("onLever", 0.1);
}

void script2::onLeverFunction() {
    obj("btnPressSound").play();
    obj("onLever").localScale({1, -1, 0});
    obj("onLever").button(false);
    obj("hand").tint(kHidden);
    startRoutine<&script2::onLeverFunction_action>();
}

// All three gears go to the same absolute angle, so each turn is decided by the near-way rule
// of rotate tweens from wherever the last turn left them.
void script2::spinGears() {
    for (std::string_view gear : {"gear1", "gear2", "gear3"})
        obj(gear).rotate({.z = 1500.0f, .islocal = true, .time = 1.5f, .easetype = linear});
}

StepRoutine script2::onLeverFunction_action() {
    co_await wait(0.3);
    // Step 1: the head comes down.
    obj("machineSound").play();
    spinGears();
    const Tween down =
        obj("machine").move({.y = -0.22f, .islocal = true, .time = 1.5f, .easetype = linear});
    co_await endOf(down);
    // Step 2.
    obj("machineSound").stop();
    co_await wait(0.1);
    // Step 3: the blow turns this pass's flat sheet into its moulded one.
    obj("smashSound").play();
    obj("slipSound").play();
    if (const SheetPass* pass = passFor(sheetCount)) {
        obj(pass->flat).tint(kHidden);
        obj(pass->moulded).tint(kShown);
    }
    co_await wait(0.5);
    // Step 4: the head goes back up (the gears turn on into step 5) and the lever springs
    // back.
    obj("machineSound").play();
    spinGears();
    const Tween up =
        obj("machine").move({.y = 1.1f, .islocal = true, .time = 1, .easetype = linear});
    obj("onLever").localScale({1, 1, 0});
    co_await endOf(up);
    // Step 5: the pass's ending is chosen here, by the count as it is now.
    obj("machineSound").stop();
    const SheetPass* pass = passFor(sheetCount);
    const bool last = sheetCount == static_cast<std::int32_t>(kPasses.size());
    co_await wait(0.5);
    if (pass == nullptr) co_return;
    // Steps 6, 10 or 14: the belt brings the next sheet in (after the third, it carries the
    // last one off).
    const Tween belt = conveyorAdvance(pass->beltX);
    co_await endOf(belt);
    obj("railsSound").stop();
    co_await wait(0.1);
    if (!last) {
        // Steps 8-9 or 12-13: ready for the next sheet.
        obj("ding").play();
        obj("hand").tint(kShown);
        co_await wait(0.2);
        obj("onLever").button(true);
        sheetCount = sheetCount + 1;
        co_return;
    }
    // Steps 16-17: the celebration; "next" drops in with a bounce.
    cheer();
    obj("btnPressSound").play();
    const Tween drop = obj("next").move({.y = 1.2f, .time = 1, .easetype = easeOutBounce});
    co_await endOf(drop);
    nextReady();
}

MethodTable script2::methods() const {
    static const Method table[] = {
        AL_METHOD(script2, foreplay),
        AL_METHOD(script2, onLeverFunction),
        AL_METHOD(script2, onLeverFunction_action),
        AL_METHOD(script2, nextFunction),
        AL_METHOD(script2, nextAction),
    };
    return table;
}

void script2::sceneNames(SceneNames& names) const {
    introNames(names, "onLever");
    celebrationNames(names);
    names.objects({"machine", "gear1", "gear2", "gear3"});
    for (const SheetPass& pass : kPasses) names.objects({pass.flat, pass.moulded});
    names.sounds({"btnPressSound", "machineSound", "smashSound", "slipSound"});
    names.press("onLever", method<&script2::onLeverFunction>());
}

}  // namespace al
