#include "scenes/wheel_station.hpp"

#include <array>
#include <string>
#include <string_view>

#include "ads/scene_ads.hpp"

namespace al {
namespace {

// What each pass works on, by `circuitCount` (0 or 1).
struct BoardPass {
    float wheelZ;              // local z the wheel turns to
    std::string_view blank;    // hidden when the head has come down
    std::string_view circuit;  // shown in its place
    float beltX;               // where the belt goes after the pass
};

constexpr std::array<BoardPass, 2> kPasses{{
    {-100.0f, "boards", "circuits", 19.2f},
    {-200.0f, "boards1", "circuits1", 28.8f},
}};

// Any count but 0 works on the second board, as the turn and the ending choose.
const BoardPass& passFor(std::int32_t circuitCount) {
    return kPasses[circuitCount == 0 ? 0 : 1];
}

// "bulb1" ... "bulb11" (short enough to stay in the string's own buffer).
std::string bulb(int k) {
    return "bulb" + std::to_string(k);
}

}  // namespace

void script4::start() {
    ads(*this).RequestBannerAd();
    obj("next").button(false);
    obj("hand").tint(kHidden);
    obj("circuits").tint(kHidden);
    obj("circuits1").tint(kHidden);
    obj("onWheel").button(false);
    startRoutine<&script4::foreplay>();
}

StepRoutine script4::foreplay() {
    return stationIntro("onWheel", 0.2);
}

void script4::onWheelFunction() {
    obj("wheelSound").play();
    obj("onWheel").rotate(
        {.z = passFor(circuitCount).wheelZ, .islocal = true, .speed = 100.0f, .easetype = linear});
    obj("onWheel").button(false);
    obj("hand").tint(kHidden);
    startRoutine<&script4::onWheelFunction_action>();
}

StepRoutine script4::onWheelFunction_action() {
    co_await wait(0.5);
    // Step 1: the warning, and the first bulb.
    obj("danger").play();
    int lit = 1;
    obj(bulb(lit)).animate();
    co_await wait(0.1);
    // Step 2, repeated: one more bulb every 0.1 s; after the eleventh the head comes down.
    for (;;) {
        lit = lit + 1;
        if (lit > kBulbs) break;
        obj(bulb(lit)).animate();
        co_await wait(0.1);
    }
    const Tween down =
        obj("machine").move({.y = -0.22f, .islocal = true, .time = 1.5f, .easetype = linear});
    co_await endOf(down);
    // Step 3: this pass's blank board becomes its circuit board.
    obj("wheelSound").play();
    obj(passFor(circuitCount).blank).tint(kHidden);
    obj(passFor(circuitCount).circuit).tint(kShown);
    co_await wait(0.5);
    // Step 4: the head goes back up.
    const Tween up =
        obj("machine").move({.y = 1.1f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(up);
    // Step 5: all bulbs out at once; the ending is chosen by the count as it is now.
    obj("danger").stop();
    for (int k = 1; k <= kBulbs; ++k) obj(bulb(k)).stopAnimating();
    const bool first = circuitCount == 0;
    co_await wait(0.5);
    // Steps 6 or 9: the belt brings the next board in (after the second, carries it off).
    const Tween belt = conveyorAdvance(passFor(first ? 0 : 1).beltX);
    co_await endOf(belt);
    if (first) {
        // Steps 7-8: ready for the second board; this station plays no chime here.
        obj("railsSound").stop();
        circuitCount = circuitCount + 1;
        obj("hand").tint(kShown);
        co_await wait(0.2);
        obj("onWheel").button(true);
        co_return;
    }
    // Steps 10-11: the celebration; "next" slides in spinning.
    obj("railsSound").stop();
    cheer();
    obj("next").move({.x = 3.95f, .time = 1, .easetype = easeOutBack});
    const Tween nextIn = obj("next").rotate({.z = -1440.0f, .time = 1, .easetype = linear});
    co_await endOf(nextIn);
    nextReady();
}

MethodTable script4::methods() const {
    static const Method table[] = {
        AL_METHOD(script4, foreplay),
        AL_METHOD(script4, onWheelFunction),
        AL_METHOD(script4, onWheelFunction_action),
        AL_METHOD(script4, nextFunction),
        AL_METHOD(script4, nextAction),
    };
    return table;
}

void script4::sceneNames(SceneNames& names) const {
    introNames(names, "onWheel");
    celebrationNames(names);
    names.objects({"machine"});
    names.numbered("bulb", 1, kBulbs);
    for (const BoardPass& pass : kPasses) names.objects({pass.blank, pass.circuit});
    names.sounds({"wheelSound", "danger"});
    names.press("onWheel", method<&script4::onWheelFunction>());
}

}  // namespace al
