/*
 * Prepares the title, then plays its entrance as one chain of awaited moves and opens the buttons
 * at its end. The start handler disables both buttons before it starts the routine, so presses
 * count only once the chain is through. Play leaves by a delayed scene load, while rate acts at
 * once and stays.
 */
#include "scenes/title_screen.hpp"

#include "ads/scene_ads.hpp"
#include "core/world.hpp"
#include "effects/blink_effect.hpp"
#include "effects/pulse_effects.hpp"
#include "effects/turn_effects.hpp"
#include "game/game_manager.hpp"

namespace al {

void script0::start() {
    ads(*this).RequestBannerAd();
    GameManager::Instance(world()).adCount = 0;
    obj("eye1").attach<BlinkEffect>();
    obj("eye2").attach<BlinkEffect>();
    obj("playButton").button(false);
    obj("rateButton").button(false);
    startRoutine<&script0::main>();
}

StepRoutine script0::main() {
    obj("swish_ding").play();
    obj("boy").move({.x = 3.0f, .islocal = true, .time = 1, .easetype = easeOutBack});
    // Both children move for the same 1 s, so waiting for the second one covers the first.
    const Tween girlIn =
        obj("girl").move({.x = -3.0f, .islocal = true, .time = 1, .easetype = easeOutBack});
    co_await endOf(girlIn);

    obj("textSound").play();
    const Tween textIn =
        obj("text").move({.y = 1.17f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(textIn);

    obj("falling").play();
    const Tween playIn =
        obj("playButton").move({.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(playIn);

    obj("falling").play();
    const Tween rateIn =
        obj("rateButton").move({.y = -1.6f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await endOf(rateIn);

    obj("playButton").attach<ScaleBtnEffect>();
    obj("rateButton").attach<ButtonEffect>();
    // Four awaited moves of 1 s each and this 0.2 s make the 4.2 s at which the buttons open.
    co_await wait(0.2);

    obj("playButton").button(true);
    obj("rateButton").button(true);
}

void script0::playFunction() {
    obj("onBtnSound").play();
    CallLater<&script0::loadPlay>(0.5);
}

// The scene number is fixed here, since the title is no StationController and has no lookup in the
// scene line.
void script0::loadPlay() {
    loadScene(1);
}

void script0::rateFunction() {
    obj("onBtnSound").play();
    openStorePage();
    log("rate");
}

MethodTable script0::methods() const {
    static const Method table[] = {AL_METHOD(script0, main), AL_METHOD(script0, playFunction),
                                   AL_METHOD(script0, loadPlay), AL_METHOD(script0, rateFunction)};
    return table;
}

void script0::sceneNames(SceneNames& names) const {
    names.objects({"boy", "girl", "text", "eye1", "eye2"});
    names.sounds({"swish_ding", "textSound", "falling", "onBtnSound"});
    names.press("playButton", method<&script0::playFunction>());
    names.press("rateButton", method<&script0::rateFunction>());
}

}  // namespace al
