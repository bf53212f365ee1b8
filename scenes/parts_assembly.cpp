/*
 * Runs the station as a chain of timed routines, each started by the drop that the one before it
 * made possible. A part's handler quiets the part and its hint, then starts a routine that shows
 * the fitted picture and attaches Drag to the next part. The fifth routine attaches Drag to
 * nothing: it runs the belt, celebrates and brings "next" in. If a routine stops early, the
 * following part never becomes draggable.
 */
#include "scenes/parts_assembly.hpp"

#include "ads/scene_ads.hpp"
#include "drag/drag.hpp"
#include "effects/bob_effects.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

void script6::start() {
    ads(*this).ShowSecondaryInterstitial();
    obj("next").button(false);
    for (const char* hint : {"hand1", "hand2", "hand3", "hand4"}) obj(hint).pauseTweens();
    startRoutine<&script6::main>();
    ads(*this).DestroyBannerAd();
}

StepRoutine script6::main() {
    co_await wait(0.3);
    const Tween belt = conveyorAdvance(kSlotUnits, BeltOrder::beltFirst);
    // Drag is attached after the belt has stopped, so "part1" cannot be picked up during the ride
    // in.
    co_await endOf(belt);
    obj("railsSound").stop();
    co_await wait(0.2);
    obj("part1").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("part1").attach<Drag>();
}

void script6::dropped(std::string_view part, std::string_view hint) {
    obj("mouse_up").play();
    obj(part).pauseTweens();
    obj(hint).pauseTweens();
}

// "hand1" points at the memory stick's place on the board, so it serves both.
void script6::part1() {
    dropped("part1", "hand1");
    startRoutine<&script6::part1_action>();
}
void script6::part2() {
    dropped("part2", "hand2");
    startRoutine<&script6::part2_action>();
}
void script6::part3() {
    dropped("part3", "hand1");
    startRoutine<&script6::part3_action>();
}
// Hint numbers run one behind from here, because part3 reuses "hand1": part4 takes "hand3" and
// part5 "hand4". The hint named here must match the one its routine hides.
void script6::part4() {
    dropped("part4", "hand3");
    startRoutine<&script6::part4_action>();
}
void script6::part5() {
    dropped("part5", "hand4");
    startRoutine<&script6::part5_action>();
}

// The four names are views used again after the waits, so their text must outlive the routine. The
// callers pass string literals, which do.
StepRoutine script6::fit(std::string_view hint, std::string_view fitted, std::string_view loose,
                         std::string_view next) {
    obj(hint).tint(kHidden);
    co_await wait(0.3);
    obj("wheelSound").play();
    obj(fitted).tint(kShown);
    obj(loose).tint(kHidden);
    co_await wait(0.3);
    obj(next).attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj(next).attach<Drag>();
}

// A plain function, not a coroutine: it returns the routine that fit creates, so startRoutine gets
// fit's steps directly.
StepRoutine script6::part1_action() {
    return fit("hand1", "bp1", "part1", "part2");
}
StepRoutine script6::part2_action() {
    return fit("hand2", "bp2", "part2", "part3");
}
StepRoutine script6::part3_action() {
    return fit("hand1", "bp3", "part3", "part4");
}
// The drive shows fitted as soon as it is in, like every other part: left hidden until the
// power unit is in, it would vanish from the child's hand and leave its place empty.
StepRoutine script6::part4_action() {
    return fit("hand3", "bp4", "part4", "part5");
}

StepRoutine script6::part5_action() {
    obj("hand4").tint(kHidden);
    co_await wait(0.3);
    obj("bp4").tint(kShown);
    obj("wheelSound").play();
    obj("bp5").tint(kShown);
    obj("part5").tint(kHidden);
    co_await wait(0.3);
    const Tween onward = conveyorAdvance(2 * kSlotUnits, BeltOrder::beltFirst);
    co_await endOf(onward);
    obj("railsSound").stop();
    cheer();
    obj("next").move({.x = 3.95f, .time = 1.0f, .easetype = easeOutBack});
    // -1440 degrees is four full turns. Slide and spin start together and both last 1 s, so
    // waiting for the spin covers the slide; a longer slide would need its own wait.
    const Tween nextIn = obj("next").rotate({.z = -1440.0f, .time = 1.0f, .easetype = linear});
    co_await endOf(nextIn);
    nextReady();
}

// Drag reaches part1 to part5 by name, so renaming a handler means changing its rule table too.
MethodTable script6::methods() const {
    static const Method table[] = {
        AL_METHOD(script6, main),         AL_METHOD(script6, part1),
        AL_METHOD(script6, part2),        AL_METHOD(script6, part3),
        AL_METHOD(script6, part4),        AL_METHOD(script6, part5),
        AL_METHOD(script6, part1_action), AL_METHOD(script6, part2_action),
        AL_METHOD(script6, part3_action), AL_METHOD(script6, part4_action),
        AL_METHOD(script6, part5_action), AL_METHOD(script6, nextFunction),
        AL_METHOD(script6, nextAction),
    };
    return table;
}

void script6::namedCalls(NamedCallList& calls) const {
    declareDragCalls(kType, calls);
}

void script6::sceneNames(SceneNames& names) const {
    conveyorNames(names);
    celebrationNames(names);
    declareDragNames(kType, names);
    names.numbered("bp", 1, 5);
    names.sounds({"mouse_up", "wheelSound"});
}

}  // namespace al
