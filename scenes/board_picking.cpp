#include "scenes/board_picking.hpp"

namespace al {
namespace {

constexpr float kPart1Closed = 0.2f, kPart2Closed = 359.0f;
constexpr float kPart1Open = 317.3f, kPart2Open = 316.1f;

}  // namespace

// This station asks for no banner.
void script5::start() {
    obj("next").button(false);
    obj("robotic_arm").button(false);
    obj("hand").tint(kHidden);
    obj("hand1").tint(kHidden);
    obj("board1").tint(kHidden);
    obj("board2").tint(kHidden);
    obj("circuitBoard").tint(kHidden);
    startRoutine<&script5::main>();
}

StepRoutine script5::main() {
    return stationIntro("robotic_arm", 0.2, BeltOrder::beltFirst);
}

void script5::pickBodies() {
    obj("btnPressSound").play();
    obj("robotic_arm").button(false);
    obj(boardCount != 0 ? "hand1" : "hand").tint(kHidden);
    startRoutine<&script5::pickBodies_action>();
}

// One pass; step 0 runs inside the press handler. The arm is disabled for all of it.
StepRoutine script5::pickBodies_action() {
    obj("circuitBoard").tint(kShown);
    co_await wait(0.3);
    // Step 1: the jaws close on the board; on the first pass the arm carries it over the
    // first case meanwhile.
    obj("machineSound").play();
    obj("part2").rotate({.z = kPart2Closed, .islocal = true, .time = 1, .easetype = linear});
    const Tween closed =
        obj("part1").rotate({.z = kPart1Closed, .islocal = true, .time = 1, .easetype = linear});
    if (boardCount == 0)
        obj("robotic_arm").move({.x = 0.0f, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(closed);
    // Step 2: the board leaves the jaws and shows fitted in its case.
    obj("machineSound").stop();
    obj("circuitBoard").tint(kHidden);
    const bool second = boardCount != 0;
    if (second) {
        obj("pickingSound").play();
        obj("board2").tint(kShown);
    } else {
        boardCount = 1;
        obj("pickingSound").play();
        obj("board1").tint(kShown);
    }
    if (!second) {
        co_await wait(0.2);
        // Step 3: over the second case, opening the jaws on the way.
        obj("machineSound").play();
        const Tween over =
            obj("robotic_arm")
                .move({.x = 3.8f, .y = 1.9865f, .islocal = true, .time = 1, .easetype = linear});
        obj("part1").rotate({.z = kPart1Open, .islocal = true, .time = 1, .easetype = linear});
        obj("part2").rotate({.z = kPart2Open, .islocal = true, .time = 1, .easetype = linear});
        co_await endOf(over);
        // Step 4.
        obj("machineSound").stop();
        co_await wait(0.2);
        // Step 5.
        obj("ding").play();
        obj("hand1").tint(kShown);
        co_await wait(0.2);
        // Step 6.
        obj("robotic_arm").button(true);
        co_return;
    }
    co_await wait(0.5);
    // Step 7: the jaws open where the arm stands.
    obj("machineSound").play();
    const Tween opened =
        obj("part2").rotate({.z = kPart2Open, .islocal = true, .time = 1, .easetype = linear});
    obj("part1").rotate({.z = kPart1Open, .islocal = true, .time = 1, .easetype = linear});
    co_await endOf(opened);
    // Step 8: only then back over the first case.
    const Tween back =
        obj("robotic_arm").move({.x = 0.0f, .islocal = true, .time = 0.5f, .easetype = linear});
    co_await endOf(back);
    // Step 9.
    obj("machineSound").stop();
    co_await wait(0.2);
    // Step 10: the belt carries both cases on.
    const Tween belt = conveyorAdvance(2 * kSlotUnits, BeltOrder::beltFirst);
    co_await endOf(belt);
    // Step 11.
    obj("railsSound").stop();
    cheer();
    const Tween nextIn = obj("next").move({.y = 1.2f, .time = 1, .easetype = easeOutBounce});
    co_await endOf(nextIn);
    // Step 12.
    nextReady();
}

MethodTable script5::methods() const {
    static const Method table[] = {
        AL_METHOD(script5, main),
        AL_METHOD(script5, pickBodies),
        AL_METHOD(script5, pickBodies_action),
        AL_METHOD(script5, nextFunction),
        AL_METHOD(script5, nextAction),
    };
    return table;
}

void script5::sceneNames(SceneNames& names) const {
    introNames(names, "robotic_arm");
    celebrationNames(names);
    names.objects({"board1", "board2", "circuitBoard", "hand1", "part1", "part2"});
    names.sounds({"btnPressSound", "machineSound", "pickingSound"});
    names.press("robotic_arm", method<&script5::pickBodies>());
}

}  // namespace al
