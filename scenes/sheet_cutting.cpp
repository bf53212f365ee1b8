#include "scenes/sheet_cutting.hpp"

#include "ads/scene_ads.hpp"
#include "game/game_manager.hpp"

namespace al {

// Runs on every pass, in this order; a missing object stops it where it is (the rest of the
// set-up and the feed then never happen).
void script1::start() {
    GameManager::Instance(world()).adCount = 0;
    ads(*this).RequestBannerAd();
    obj("metal_sheet_2").tint(sceneCount() != 0 ? kShown : kHidden);
    obj("next").button(false);
    obj("buttonOn").button(false);
    obj("hand").tint(kHidden);
    obj("cutout").tint(kHidden);
    startRoutine<&script1::main>();
    log(static_cast<long long>(sceneCount()));
}

// The feed: the sheet slides in while the roller flips 24 times, one flip each 0.1 s.
StepRoutine script1::main() {
    co_await wait(1.0);
    // Step 1.
    obj("machineSound").play();
    obj("metal_sheet").move({.y = 1.0f, .islocal = true, .time = 3, .easetype = linear});
    int f = 0;
    obj("roller").localScale({1, -1, 0});
    co_await wait(0.05);
    for (;;) {
        // Step 2.
        obj("roller").localScale({1, 1, 0});
        co_await wait(0.05);
        // Step 3.
        f = f + 1;
        if (f >= 24) break;
        obj("roller").localScale({1, -1, 0});
        co_await wait(0.05);
    }
    obj("machineSound").stop();
    obj("hand").tint(kShown);
    co_await wait(0.3);
    // Step 4: the sheet is still on its way in (it arrives at 4.0 s).
    obj("buttonOn").button(true);
}

void script1::onFunction() {
    obj("btnPressSound").play();
    obj("buttonOn").button(false);
    obj("hand").destroy();
    startRoutine<&script1::onFunctionAction>();
}

// The cut. Nothing here refers to "hand": the press destroyed it.
StepRoutine script1::onFunctionAction() {
    co_await wait(0.3);
    // Step 1: the head moves into place.
    const Tween inPlace = obj("cutter").move(
        {.x = -2.5f, .y = -0.06f, .islocal = true, .time = 1.5f, .easetype = linear});
    co_await endOf(inPlace);
    // Step 2: the cutting pass.
    obj("cuttingSound").play();
    obj("welding_particles1").playParticles();
    obj("blade").rotate({.z = -15000.0f, .islocal = true, .time = 4, .easetype = linear});
    const Tween pass = obj("cutter").move(
        {.x = 3.0f, .y = -0.06f, .islocal = true, .time = 4, .easetype = linear});
    co_await endOf(pass);
    // Step 3.
    obj("welding_particles1").stopParticles();
    obj("cuttingSound").stop();
    obj("blade").stopTweens();
    obj("metal_sheet_1").tint(kHidden);
    co_await wait(0.1);
    // Step 4: the cut-out shows while the head flies off.
    obj("swish").play();
    obj("cutout").tint(kShown);
    const Tween off =
        obj("cutter").move({.x = -7.0f, .islocal = true, .time = 2, .easetype = easeInOutElastic});
    co_await endOf(off);
    // Step 5.
    const Tween belt = conveyorAdvance(9.6f);
    co_await endOf(belt);
    // Step 6.
    obj("railsSound").stop();
    co_await wait(0.5);
    // Step 7. The reload takes effect at the end of this frame, so the raised count is what
    // the next pass's start handler sees.
    std::int32_t& passes = sceneCount();
    if (passes == 0 || passes == 1) {
        loadScene(1);
        passes = passes + 1;
        co_return;
    }
    if (passes != 2) co_return;
    cheer();
    const Tween in = obj("next").move({.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await endOf(in);
    // Step 8.
    nextReady();
    sceneCount() = 0;
}

MethodTable script1::methods() const {
    static const Method table[] = {
        AL_METHOD(script1, main),
        AL_METHOD(script1, onFunction),
        AL_METHOD(script1, onFunctionAction),
        AL_METHOD(script1, nextFunction),
        AL_METHOD(script1, nextAction),
    };
    return table;
}

void script1::sceneNames(SceneNames& names) const {
    conveyorNames(names);
    celebrationNames(names);
    names.objects({"metal_sheet", "metal_sheet_1", "metal_sheet_2", "roller", "hand", "cutout",
                   "cutter", "blade", "welding_particles1"});
    names.sounds({"machineSound", "btnPressSound", "cuttingSound", "swish"});
    names.press("buttonOn", method<&script1::onFunction>());
}

}  // namespace al
