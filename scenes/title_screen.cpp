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
    attach<BlinkEffect>("eye1");
    attach<BlinkEffect>("eye2");
    button("playButton", false);
    button("rateButton", false);
    startRoutine<&script0::main>();
}

StepRoutine script0::main() {
    play("swish_ding");
    move("boy", {.x = 3.0f, .islocal = true, .time = 1, .easetype = easeOutBack});
    move("girl", {.x = -3.0f, .islocal = true, .time = 1, .easetype = easeOutBack});
    co_await wait(1.0);

    play("textSound");
    move("text", {.y = 1.17f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    play("falling");
    move("playButton", {.y = -0.8f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    play("falling");
    move("rateButton", {.y = -1.6f, .islocal = true, .time = 1, .easetype = easeOutBounce});
    co_await wait(1.0);

    attach<ScaleBtnEffect>("playButton");
    attach<ButtonEffect>("rateButton");
    co_await wait(0.2);

    button("playButton", true);
    button("rateButton", true);
}

void script0::playFunction() {
    play("onBtnSound");
    CallLater<&script0::loadPlay>(0.5);
}

void script0::loadPlay() {
    loadScene(1);
}

void script0::rateFunction() {
    play("onBtnSound");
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
