/*
 * Runs two rounds of processor then screen on one set of case pictures, which are shown and hidden
 * again in each round. A drop handler quiets the part and the hint, then starts the fitting
 * routine, and that routine's last step attaches Drag to the part due next. The first screen's
 * routine also has to empty the case and bring it back for the second round, while the second
 * screen's ends the chain and lets "next" in.
 */
#include "scenes/processor_fitting.hpp"

#include "ads/scene_ads.hpp"
#include "drag/drag.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

// "inBox1", "inBox2", "cbox" and "hand" start hidden in the scene data; nothing hides them here.
void script11::start() {
    obj("next").button(false);
    startRoutine<&script11::main>();
    ads(*this).RequestBannerAd();
}

StepRoutine script11::main() {
    co_await wait(0.3);
    const Tween belt = conveyorAdvance(5.6f);
    co_await endOf(belt);
    obj("railsSound").stop();
    obj("cpu").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("cpu").attach<Drag>();
}

// One "hand" serves all four drops, so it needs no parameter, unlike the part.
void script11::dropped(std::string_view part) {
    obj("mouse_up").play();
    obj(part).pauseTweens();
    obj("hand").pauseTweens();
}

void script11::cpu() {
    dropped("cpu");
    startRoutine<&script11::cpu_action>();
}
void script11::lcd() {
    dropped("lcd");
    startRoutine<&script11::lcd_action>();
}
void script11::cpu1() {
    dropped("cpu1");
    startRoutine<&script11::cpu1_action>();
}
void script11::lcd1() {
    dropped("lcd1");
    startRoutine<&script11::lcd1_action>();
}

// Both processors show in the one socket picture, "inBox1".
StepRoutine script11::fitProcessor(std::string_view processor, std::string_view screen) {
    obj("hand").tint(kHidden);
    co_await wait(0.3);
    obj("wheelSound").play();
    obj(processor).tint(kHidden);
    obj("inBox1").tint(kShown);
    co_await wait(0.5);
    // Hidden at the drop's 0.3 s mark but destroyed 0.5 s later. Nothing may look the processor up
    // by name after this, which is why its tweens are paused earlier, in dropped.
    obj(processor).destroy();
    obj(screen).attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj(screen).attach<Drag>();
}

StepRoutine script11::cpu_action() {
    return fitProcessor("cpu", "lcd");
}
StepRoutine script11::cpu1_action() {
    return fitProcessor("cpu1", "lcd1");
}

StepRoutine script11::lcd_action() {
    obj("hand").tint(kHidden);
    co_await wait(0.3);
    obj("wheelSound").play();
    obj("lcd").tint(kHidden);
    obj("inBox2").tint(kShown);
    co_await wait(0.5);
    obj("cbox").tint(kShown);
    obj("wheelSound").play();
    co_await wait(0.2);
    // Both fitted pictures go once the finished computer shows. Left visible, they would come back
    // with the case and the second round would start with it already filled.
    obj("inBox1").tint(kHidden);
    obj("inBox2").tint(kHidden);
    co_await wait(0.1);
    // The finished computer slides off; an empty case comes back (a 1 s return, no time
    // given) while the belt brings the second pair.
    obj("swish_ding").play();
    const Tween away =
        obj("box").move({.x = 8.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    co_await endOf(away);
    // Hidden while the case is out at local x 8, so that the case sliding back is the open one.
    obj("cbox").tint(kHidden);
    obj("box").move({.x = 0.0f, .islocal = true, .easetype = easeOutBack});
    obj("swish").play();
    co_await wait(0.2);
    // The return of "box" is not waited for, but it ends first: it runs from 1.6 to 2.6 s after
    // the drop, the belt from 1.8 to 3.3 s. "cpu1" gets Drag at 3.5 s, when the case is at rest. A
    // much shorter belt time would let the child drag onto a moving case.
    const Tween hop = conveyorAdvance(9.5f, BeltOrder::rollersFirst, 1.5);
    co_await endOf(hop);
    obj("railsSound").stop();
    obj("lcd").destroy();
    obj("cpu1").attach<ScaleBtnEffect>();
    co_await wait(0.2);
    obj("cpu1").attach<Drag>();
}

// Takes the same steps as lcd_action up to the slide-off, but attaches Drag to nothing afterwards,
// which ends the chain.
StepRoutine script11::lcd1_action() {
    obj("hand").tint(kHidden);
    co_await wait(0.3);
    obj("wheelSound").play();
    obj("lcd1").tint(kHidden);
    obj("inBox2").tint(kShown);
    co_await wait(0.5);
    obj("wheelSound").play();
    obj("cbox").tint(kShown);
    co_await wait(0.2);
    obj("inBox1").tint(kHidden);
    obj("inBox2").tint(kHidden);
    co_await wait(0.1);
    // The second computer leaves for good: the case stays at local x 8.
    const Tween gone =
        obj("box").move({.x = 8.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    obj("swish_ding").play();
    co_await endOf(gone);
    obj("cbox").tint(kHidden);
    obj("lcd1").destroy();
    co_await wait(0.2);
    cheer();
    obj("btnPressSound").play();
    const Tween nextIn = obj("next").move({.y = 1.2f, .time = 1.0f, .easetype = easeOutBounce});
    // "next" bounces as it lands, so it is made ready after the bounce has settled.
    co_await endOf(nextIn);
    nextReady();
}

MethodTable script11::methods() const {
    static const Method table[] = {
        AL_METHOD(script11, main),        AL_METHOD(script11, cpu),
        AL_METHOD(script11, lcd),         AL_METHOD(script11, cpu1),
        AL_METHOD(script11, lcd1),        AL_METHOD(script11, cpu_action),
        AL_METHOD(script11, lcd_action),  AL_METHOD(script11, cpu1_action),
        AL_METHOD(script11, lcd1_action), AL_METHOD(script11, nextFunction),
        AL_METHOD(script11, nextAction),
    };
    return table;
}

void script11::namedCalls(NamedCallList& calls) const {
    declareDragCalls(kType, calls);
}

void script11::sceneNames(SceneNames& names) const {
    conveyorNames(names);
    celebrationNames(names);
    declareDragNames(kType, names);
    names.objects({"hand", "box", "cbox", "inBox1", "inBox2"});
    names.sounds({"btnPressSound", "mouse_up", "swish", "wheelSound"});
}

}  // namespace al
