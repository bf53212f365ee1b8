#include "scenes/circuit_press.hpp"

#include "ads/scene_ads.hpp"
#include "effects/pulse_effects.hpp"

namespace al {
namespace {

constexpr PressParams kCircuitPress{
    .products = {"circuits", "circuits1"},
    .pressDownSeconds = 1.5,
    .pressUpSeconds = 1.0,
    .dangerStop = DangerStop::afterLights,
};

}  // namespace

void script9::start() {
    button("next", false);
    localScale("next", {0, 0, 0});
    colour("hand", kHidden);
    colour("circuits", kHidden);
    colour("circuits1", kHidden);
    button("onPress", false);
    startRoutine<&script9::foreplay>();
    ads(*this).RequestBannerAd();
}

StepRoutine script9::foreplay() {
    return stationIntro("onPress", 0.2);
}

const PressParams& script9::pressParams() const {
    return kCircuitPress;
}

// Spin-in: "next" grows to full size while it turns, is chimed and starts to pulse.
StepRoutine script9::finish() {
    stop("railsSound");
    play("welldone");
    playParticles("taskparticles");
    play("btnPressSound");
    rotate("next", {.z = -1800.0f, .time = 1.5f, .easetype = linear});
    scale("next", {.x = 1.0f, .y = 1.0f, .time = 1.5f, .easetype = linear});
    co_await wait(1.5);
    play("ding");
    attach<ScaleBtnEffect>("next");
    co_await wait(0.1);
    button("next", true);
}

MethodTable script9::methods() const {
    static const Method table[] = {
        AL_METHOD(script9, foreplay),
        AL_METHOD(script9, onPressFunction),
        AL_METHOD(script9, onPressFunction_action),
        AL_METHOD(script9, nextFunction),
        AL_METHOD(script9, nextAction),
    };
    return table;
}

void script9::sceneNames(SceneNames& names) const {
    pressNames(names);
    nextNames(names);
    names.objects({"taskparticles"});
    names.sounds({"welldone"});
}

}  // namespace al
