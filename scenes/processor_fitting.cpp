#include "scenes/processor_fitting.hpp"

#include "ads/scene_ads.hpp"
#include "drag/drag.hpp"
#include "effects/pulse_effects.hpp"

namespace al {

// "inBox1", "inBox2", "cbox" and "hand" start hidden in the scene data; nothing hides them here.
void script11::start() {
    button("next", false);
    startRoutine<&script11::main>();
    ads(*this).RequestBannerAd();
}

StepRoutine script11::main() {
    co_await wait(0.3);
    conveyorAdvance(5.6f);
    co_await wait(kAdvanceSeconds);
    stop("railsSound");
    attach<ScaleBtnEffect>("cpu");
    co_await wait(0.2);
    attach<Drag>("cpu");
}

void script11::dropped(std::string_view part) {
    play("mouse_up");
    pauseTweens(part);
    pauseTweens("hand");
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
    colour("hand", kHidden);
    co_await wait(0.3);
    play("wheelSound");
    colour(processor, kHidden);
    colour("inBox1", kShown);
    co_await wait(0.5);
    destroy(processor);
    attach<ScaleBtnEffect>(screen);
    co_await wait(0.2);
    attach<Drag>(screen);
}

StepRoutine script11::cpu_action() {
    return fitProcessor("cpu", "lcd");
}
StepRoutine script11::cpu1_action() {
    return fitProcessor("cpu1", "lcd1");
}

StepRoutine script11::lcd_action() {
    colour("hand", kHidden);
    co_await wait(0.3);
    play("wheelSound");
    colour("lcd", kHidden);
    colour("inBox2", kShown);
    co_await wait(0.5);
    colour("cbox", kShown);
    play("wheelSound");
    co_await wait(0.2);
    colour("inBox1", kHidden);
    colour("inBox2", kHidden);
    co_await wait(0.1);
    // The finished computer slides off; an empty case comes back (a 1 s return, no time
    // given) while the belt brings the second pair.
    play("swish_ding");
    move("box", {.x = 8.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    co_await wait(0.5);
    colour("cbox", kHidden);
    move("box", {.x = 0.0f, .islocal = true, .easetype = easeOutBack});
    play("swish");
    co_await wait(0.2);
    conveyorAdvance(9.5f, BeltOrder::rollersFirst, 1.5);
    co_await wait(1.5);
    stop("railsSound");
    destroy("lcd");
    attach<ScaleBtnEffect>("cpu1");
    co_await wait(0.2);
    attach<Drag>("cpu1");
}

StepRoutine script11::lcd1_action() {
    colour("hand", kHidden);
    co_await wait(0.3);
    play("wheelSound");
    colour("lcd1", kHidden);
    colour("inBox2", kShown);
    co_await wait(0.5);
    play("wheelSound");
    colour("cbox", kShown);
    co_await wait(0.2);
    colour("inBox1", kHidden);
    colour("inBox2", kHidden);
    co_await wait(0.1);
    // The second computer leaves for good: the case stays at local x 8.
    move("box", {.x = 8.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    play("swish_ding");
    co_await wait(0.5);
    colour("cbox", kHidden);
    destroy("lcd1");
    co_await wait(0.2);
    cheer();
    play("btnPressSound");
    move("next", {.y = 1.2f, .time = 1.0f, .easetype = easeOutBounce});
    co_await wait(1.0);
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
