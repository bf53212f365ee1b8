/*
 * Sets up one press station: a constant block of product names and timings, exposed through
 * pressParams(), plus its own opening and ending. The start handler hides the hand, both products
 * and "next" and disables both buttons before the intro routine begins. The ending relies on that
 * state, growing "next" from zero scale and enabling it last.
 */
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
    obj("next").button(false);
    obj("next").localScale({0, 0, 0});
    obj("hand").tint(kHidden);
    obj("circuits").tint(kHidden);
    obj("circuits1").tint(kHidden);
    obj("onPress").button(false);
    startRoutine<&script9::foreplay>();
    ads(*this).RequestBannerAd();
}

// Not a coroutine itself: with no co_await here, the caller receives stationIntro's own routine.
StepRoutine script9::foreplay() {
    return stationIntro("onPress", 0.2);
}

// The reference stays valid because the block has static storage.
const PressParams& script9::pressParams() const {
    return kCircuitPress;
}

// Spin-in: "next" grows to full size while it turns, is chimed and starts to pulse.
StepRoutine script9::finish() {
    obj("railsSound").stop();
    obj("welldone").play();
    obj("taskparticles").playParticles();
    obj("btnPressSound").play();
    // -1800 degrees is five whole turns, so "next" ends at the angle it began with. The growth
    // below lasts the same 1.5 s, so awaiting that tween alone covers both.
    obj("next").rotate({.z = -1800.0f, .time = 1.5f, .easetype = linear});
    const Tween nextIn =
        obj("next").scale({.x = 1.0f, .y = 1.0f, .time = 1.5f, .easetype = linear});
    co_await endOf(nextIn);
    obj("ding").play();
    obj("next").attach<ScaleBtnEffect>();
    co_await wait(0.1);
    obj("next").button(true);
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
