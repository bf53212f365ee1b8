#include "scenes/finish_screen.hpp"

#include "ads/scene_ads.hpp"
#include "core/world.hpp"
#include "effects/pulse_effects.hpp"
#include "effects/turn_effects.hpp"

namespace al {

void script13::start() {
    ads(*this).ShowSecondaryInterstitial();
    button("homeBtn", false);
    button("replayBtn", false);
    button("rateButton", false);
    startRoutine<&script13::finish>();
    ads(*this).DestroyBannerAd();
}

StepRoutine script13::finish() {
    co_await wait(0.3);

    play("truckSound");
    move("truck", {.x = 2.0f, .islocal = true, .time = 2, .easetype = linear});
    // By the rotation rule each tyre turns 540 degrees clockwise from an unrotated start.
    rotate("tyre1", {.z = -900.0f, .islocal = true, .time = 2, .easetype = linear});
    rotate("tyre2", {.z = -900.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await wait(2.0);

    stop("truckSound");
    co_await wait(0.2);

    play("falling");
    move("homeBtn", {.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    play("falling");
    move("replayBtn", {.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    play("falling");
    move("rateButton", {.y = 1.074725f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    attach<ButtonEffect>("homeBtn");
    attach<ScaleBtnEffect>("replayBtn");
    attach<ScaleBtnEffect>("rateButton");
    co_await wait(0.2);

    button("homeBtn", true);
    button("replayBtn", true);
    button("rateButton", true);
}

void script13::homeFunction() {
    play("onButton");
    CallLater<&script13::loadHome>(0.5);
}

void script13::loadHome() {
    loadScene(0);
}

void script13::replayFunction() {
    play("onButton");
    CallLater<&script13::loadReplay>(0.5);
}

void script13::loadReplay() {
    loadScene(1);
}

void script13::rateFunction() {
    play("onBtnSound");
    openStorePage();
    log("rate");
}

MethodTable script13::methods() const {
    static const Method table[] = {
        AL_METHOD(script13, finish),     AL_METHOD(script13, homeFunction),
        AL_METHOD(script13, loadHome),   AL_METHOD(script13, replayFunction),
        AL_METHOD(script13, loadReplay), AL_METHOD(script13, rateFunction)};
    return table;
}

void script13::sceneNames(SceneNames& names) const {
    names.objects({"truck", "tyre1", "tyre2"});
    names.sounds({"truckSound", "falling", "onButton", "onBtnSound"});
    names.press("homeBtn", method<&script13::homeFunction>());
    names.press("replayBtn", method<&script13::replayFunction>());
    names.press("rateButton", method<&script13::rateFunction>());
}

}  // namespace al
