/*
 * Supplies what sets this press apart, its table row, its opening and its finish, while the base
 * class runs each pass and calls back for the row and the finish.
 */
#include "scenes/screen_press.hpp"

#include "ads/scene_ads.hpp"

namespace al {
namespace {

// Products are indexed by pass: with circuitCount 0 the press shows "lcds", with 1 "lcds1".
constexpr PressParams kScreenPress{
    .products = {"lcds", "lcds1"},
    .pressDownSeconds = 1.2,
    .pressUpSeconds = 0.7,
    .dangerStop = DangerStop::beforeLights,
};

}  // namespace

void script10::start() {
    obj("next").button(false);
    obj("hand").tint(kHidden);
    obj("lcds").tint(kHidden);
    obj("lcds1").tint(kHidden);
    obj("onPress").button(false);
    startRoutine<&script10::foreplay>();
    ads(*this).DestroyBannerAd();
    ads(*this).ShowSecondaryInterstitial();
}

StepRoutine script10::foreplay() {
    return stationIntro("onPress", 0.2);
}

// The press routine keeps this reference across its waits, so the row must outlive it; a constant
// at namespace scope does.
const PressParams& script10::pressParams() const {
    return kScreenPress;
}

// Slide-in: "next" comes in from the side turning, then points the way.
StepRoutine script10::finish() {
    // The base routine stops this sound itself after the first pass, but leaves it to the finish
    // after the second.
    obj("railsSound").stop();
    cheer();
    obj("next").move({.x = 3.95f, .time = 1, .easetype = easeOutBack});
    const Tween nextIn = obj("next").rotate({.z = -1440.0f, .time = 1, .easetype = linear});
    co_await endOf(nextIn);
    nextReady();
}

MethodTable script10::methods() const {
    static const Method table[] = {
        AL_METHOD(script10, foreplay),
        AL_METHOD(script10, onPressFunction),
        AL_METHOD(script10, onPressFunction_action),
        AL_METHOD(script10, nextFunction),
        AL_METHOD(script10, nextAction),
    };
    return table;
}

void script10::sceneNames(SceneNames& names) const {
    pressNames(names);
    celebrationNames(names);
}

}  // namespace al
