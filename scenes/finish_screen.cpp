/*
 * Plays the closing scene as one routine and then hands control to three buttons. start() switches
 * the buttons off and starts finish(), which waits out each tween before its next step and
 * switches them on in its last lines. After that the handlers bound in sceneNames() take over:
 * home and replay leave through a delayed scene load, while rate acts at once and stays in the
 * scene.
 */
#include "scenes/finish_screen.hpp"

#include "ads/scene_ads.hpp"
#include "core/world.hpp"
#include "effects/pulse_effects.hpp"
#include "effects/turn_effects.hpp"

namespace al {

void script13::start() {
    ads(*this).ShowSecondaryInterstitial();
    obj("homeBtn").button(false);
    obj("replayBtn").button(false);
    obj("rateButton").button(false);
    startRoutine<&script13::finish>();
    ads(*this).DestroyBannerAd();
}

StepRoutine script13::finish() {
    co_await wait(0.3);

    obj("truckSound").play();
    obj("truck").move({.x = 2.0f, .islocal = true, .time = 2, .easetype = linear});
    // By the rotation rule each tyre turns 540 degrees clockwise from an unrotated start.
    obj("tyre1").rotate({.z = -900.0f, .islocal = true, .time = 2, .easetype = linear});
    // Only this tween is kept to wait on: the truck and both tyres start together and run 2 s
    // each, so the end of one stands for all three.
    const Tween drive =
        obj("tyre2").rotate({.z = -900.0f, .islocal = true, .time = 2, .easetype = linear});
    co_await endOf(drive);

    obj("truckSound").stop();
    co_await wait(0.2);

    obj("falling").play();
    // Each drop is awaited before the next begins, so the buttons land at 3.5, 4.5 and 5.5 s.
    const Tween homeIn =
        obj("homeBtn").move({.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(homeIn);

    obj("falling").play();
    const Tween replayIn =
        obj("replayBtn").move({.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(replayIn);

    obj("falling").play();
    const Tween rateIn =
        obj("rateButton")
            .move({.y = 1.074725f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(rateIn);

    obj("homeBtn").attach<ButtonEffect>();
    obj("replayBtn").attach<ScaleBtnEffect>();
    obj("rateButton").attach<ScaleBtnEffect>();
    co_await wait(0.2);

    obj("homeBtn").button(true);
    obj("replayBtn").button(true);
    obj("rateButton").button(true);
}

void script13::homeFunction() {
    obj("onButton").play();
    CallLater<&script13::loadHome>(0.5);
}

void script13::loadHome() {
    loadScene(0);
}

void script13::replayFunction() {
    obj("onButton").play();
    CallLater<&script13::loadReplay>(0.5);
}

void script13::loadReplay() {
    loadScene(1);
}

void script13::rateFunction() {
    obj("onBtnSound").play();
    openStorePage();
    log("rate");
}

// Lists each method this class starts, delays or binds to a button by template argument; a new one
// follows the same pattern.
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
