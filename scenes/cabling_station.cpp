#include "scenes/cabling_station.hpp"

#include <array>

#include "ads/scene_ads.hpp"
#include "effects/pulse_effects.hpp"

namespace al {
namespace {

// The supply spot, local: where each item waits to be dragged and the drill comes back to.
constexpr float kSupplyX = -4.0f, kSupplyY = 1.0f;

// The screws in driving order: the hint shown while the drill is held, the screw head, the
// drill's local place while it drives the screw, and the target that leads there.
struct Screw {
    std::string_view hint, head, target;
    float drillX, drillY;
};
constexpr std::array<Screw, 4> kScrews{{
    {"hand4", "nut1", "rect5", -1.06f, 0.68f},
    {"hand5", "nut2", "rect6", 2.02f, 0.68f},
    {"hand6", "nut3", "rect7", -1.06f, -2.08f},
    {"hand7", "nut4", "rect8", 2.02f, -2.08f},
}};

constexpr Vec3 kOff{0, 0, 0};
constexpr Vec3 kLive{1, 1, 0};
constexpr Vec3 kHeld{1, 1, 0};  // the local scale Drag gives an object it picks up

TweenParams toSupply(float seconds) {
    return {.x = kSupplyX, .y = kSupplyY, .islocal = true, .time = seconds, .easetype = linear};
}

}  // namespace

void script7::start() {
    obj("next").button(false);
    for (const char* hint : {"hand1", "hand2", "hand3", "hand4", "hand5", "hand6", "hand7"})
        obj(hint).pauseTweens();
    startRoutine<&script7::main>();
    ads(*this).RequestBannerAd();
}

StepRoutine script7::main() {
    co_await wait(0.3);
    const Tween belt = conveyorAdvance(kSlotUnits, BeltOrder::beltFirst);
    co_await endOf(belt);
    obj("railsSound").stop();
    co_await wait(0.2);
    const Tween supplied = obj("cable1").move(toSupply(0.5f));
    co_await endOf(supplied);
    obj("swish_ding").play();
    obj("cable1").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("cable1").attach<Drag>();
}

void script7::cable1() {
    obj("mouse_up").play();
    obj("cable1").pauseTweens();
    obj("hand1").pauseTweens();
    startRoutine<&script7::cable1_action>();
}
void script7::cable2() {
    obj("mouse_up").play();
    obj("cable2").pauseTweens();
    obj("hand2").pauseTweens();
    startRoutine<&script7::cable2_action>();
}
void script7::cable3() {
    obj("mouse_up").play();
    obj("cable3").pauseTweens();
    obj("hand3").pauseTweens();
    startRoutine<&script7::cable3_action>();
}
void script7::cover() {
    obj("mouse_up").play();
    obj("cover").pauseTweens();
    startRoutine<&script7::cover_action>();
}
// "hand4" on every screw: the hint of the screw at hand is hidden by drill_action itself.
void script7::drill() {
    obj("mouse_up").play();
    obj("drill").pauseTweens();
    obj("hand4").pauseTweens();
    startRoutine<&script7::drill_action>();
}

StepRoutine script7::fitCable(std::string_view hint, std::string_view effect,
                              std::string_view fitted, std::string_view cable,
                              std::string_view next) {
    obj(hint).tint(kHidden);
    co_await wait(0.3);
    obj("wheelSound").play();
    obj(effect).playParticles();
    obj(fitted).tint(kShown);
    obj(cable).tint(kHidden);
    obj(cable).destroy();
    co_await wait(0.4);
    co_await wait(0.6);
    obj(effect).stopParticles();
    const Tween supplied = obj(next).move(toSupply(0.5f));
    co_await endOf(supplied);
    obj("swish_ding").play();
    obj(next).attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj(next).attach<Drag>();
}

StepRoutine script7::cable1_action() {
    return fitCable("hand1", "task6", "bp6", "cable1", "cable2");
}
StepRoutine script7::cable2_action() {
    return fitCable("hand2", "task7", "bp7", "cable2", "cable3");
}
StepRoutine script7::cable3_action() {
    return fitCable("hand3", "task8", "bp8", "cable3", "cover");
}

StepRoutine script7::cover_action() {
    co_await wait(0.3);
    obj("wheelSound").play();
    obj("task9").playParticles();
    obj("bp9").tint(kShown);
    for (const Screw& s : kScrews) obj(s.head).tint(kShown);
    obj("cover").tint(kHidden);
    obj("cover").destroy();
    co_await wait(0.4);
    co_await wait(0.6);
    obj("task9").stopParticles();
    const Tween supplied = obj("drill").move(toSupply(1.0f));
    co_await endOf(supplied);
    // Only the first screw's target stays live (as the scene data gives it).
    obj("swish_ding").play();
    for (const Screw& s : kScrews)
        if (s.target != kScrews[0].target) obj(s.target).localScale(kOff);
    obj("drill").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("drill").attach<Drag>();
}

StepRoutine script7::drill_action() {
    // Step 0 picks the screw by `counter`; a call past the last screw only counts.
    if (counter < 0 || counter >= static_cast<std::int32_t>(kScrews.size())) {
        ++counter;
        co_return;
    }
    const std::size_t n = static_cast<std::size_t>(counter);
    const Screw& screw = kScrews[n];
    obj(screw.hint).tint(kHidden);
    co_await wait(0.3);
    const Tween onScrew = obj("drill").move(
        {.x = screw.drillX, .y = screw.drillY, .islocal = true, .time = 0.1f, .easetype = linear});
    co_await endOf(onScrew);
    obj("screwSound").play();
    obj("drill").shakeScale(
        {.x = 0.1f, .y = 0.1f, .time = 0.15f, .easetype = linear, .looptype = loop});
    const Tween screwed =
        obj(screw.head).rotate({.z = -1800.0f, .islocal = true, .time = 1.0f, .easetype = linear});
    co_await endOf(screwed);
    // The trembling stops with the motor: the looping shake would otherwise buzz on, silent,
    // at the supply spot and for good in the drill's stand after the last screw. The shake is
    // the drill's only tween now; its size goes back to what the press left it.
    obj("screwSound").stop();
    obj("drill").stopTweens();
    obj("drill").localScale(kHeld);
    co_await wait(0.2);

    if (n + 1 < kScrews.size()) {
        // Back to the supply spot, the next screw's target live, and a fresh Drag.
        const Tween back = obj("drill").move(toSupply(0.5f));
        co_await endOf(back);
        obj(screw.target).localScale(kOff);
        obj(kScrews[n + 1].target).localScale(kLive);
        co_await wait(0.1);
        obj("drill").attach<ScaleBtnEffect>();
        co_await wait(0.2);
        // Raised first: the new Drag reads it when it starts, to show the next screw's hint.
        ++counter;
        obj("drill").attach<Drag>();
        co_return;
    }

    // The fourth screw: the drill leaves, the belt carries the computer on, the celebration.
    obj(screw.target).localScale(kOff);
    co_await wait(0.1);
    const Tween away = obj("drill").move(
        {.x = -8.0f, .islocal = true, .time = 1.0f, .easetype = easeInOutElastic});
    co_await endOf(away);
    const Tween onward = conveyorAdvance(2 * kSlotUnits, BeltOrder::beltFirst);
    co_await endOf(onward);
    obj("railsSound").stop();
    cheer();
    const Tween nextIn = obj("next").move({.x = 3.95f, .time = 0.8f, .easetype = easeOutBack});
    co_await endOf(nextIn);
    nextReady();
    ++counter;
}

MethodTable script7::methods() const {
    static const Method table[] = {
        AL_METHOD(script7, main),          AL_METHOD(script7, cable1),
        AL_METHOD(script7, cable2),        AL_METHOD(script7, cable3),
        AL_METHOD(script7, cover),         AL_METHOD(script7, drill),
        AL_METHOD(script7, cable1_action), AL_METHOD(script7, cable2_action),
        AL_METHOD(script7, cable3_action), AL_METHOD(script7, cover_action),
        AL_METHOD(script7, drill_action),  AL_METHOD(script7, nextFunction),
        AL_METHOD(script7, nextAction),
    };
    return table;
}

void script7::namedCalls(NamedCallList& calls) const {
    declareDragCalls(kType, calls);
}

void script7::sceneNames(SceneNames& names) const {
    conveyorNames(names);
    celebrationNames(names);
    declareDragNames(kType, names);
    names.numbered("bp", 6, 9);
    names.numbered("task", 6, 9);
    for (const Screw& screw : kScrews) names.objects({screw.hint, screw.head, screw.target});
    names.sounds({"mouse_up", "wheelSound", "screwSound"});
}

}  // namespace al
