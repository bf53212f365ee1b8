/*
 * Plays the moves that stations have in common: the belt advance, the opening, the closing burst
 * and the step to the following scene. The opening drives the belt through the same advance that
 * stations call later, and that advance leaves its running sound on for the caller to stop. The
 * name lists mirror these moves and must change with them.
 */
#include "scenes/station_controller.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "effects/bob_effects.hpp"
#include "game/scene_table.hpp"

namespace al {
namespace {

constexpr std::array<std::string_view, 7> kRollers{"wheel1", "wheel2", "wheel3", "wheel4",
                                                   "wheel5", "wheel6", "wheel7"};

}  // namespace

void StationController::nextFunction() {
    obj("onButton").play();
    CallLater<&StationController::nextAction>(1.0);
}

void StationController::nextAction() {
    // Entries without a next scene are passed over even when the type matches, so such a station
    // ends at the throw below.
    for (const SceneEntry& e : kSceneLine)
        if (e.controller == typeName() && e.next) {
            loadScene(*e.next);
            return;
        }
    // A programmer error: a station the line does not know, or one that chooses by itself.
    throw std::logic_error(std::string(typeName()) + " has no next scene in the scene line");
}

void StationController::cheer() {
    obj("welldone").play();
    obj("taskparticles").playParticles();
    obj("swish_ding").play();
}

void StationController::nextReady() {
    obj("next").attach<LeftArrowEffect>();
    obj("next").button(true);
}

Tween StationController::conveyorAdvance(float beltX, BeltOrder order, double seconds) {
    const float time = static_cast<float>(seconds);
    // A lambda because the belt's place among the eight starts varies; exactly one of the two
    // calls below runs, before or after the rollers.
    const auto belt = [&] {
        return obj("bottom2").move({.x = beltX, .islocal = true, .time = time, .easetype = linear});
    };
    obj("railsSound").play();
    const Tween first = order == BeltOrder::beltFirst ? belt() : Tween();
    for (std::string_view roller : kRollers)
        obj(roller).rotate({.z = -1500.0f, .islocal = true, .time = time, .easetype = linear});
    return order == BeltOrder::rollersFirst ? belt() : first;
}

// The control's name is taken by value: the coroutine keeps its own copy, which must outlive the
// waits until the last line uses it.
StepRoutine StationController::stationIntro(std::string startControl, double settleSeconds,
                                            BeltOrder order) {
    co_await wait(0.3);
    const Tween belt = conveyorAdvance(kSlotUnits, order);
    co_await endOf(belt);
    obj("railsSound").stop();
    co_await wait(settleSeconds);
    obj("ding").play();
    obj("hand").tint(kShown);
    co_await wait(0.2);
    obj(startControl).button(true);
}

void StationController::conveyorNames(SceneNames& names) {
    names.objects({"bottom2"});
    for (std::string_view roller : kRollers) names.objects({roller});
    names.sounds({"railsSound"});
}

void StationController::introNames(SceneNames& names, std::string_view startControl) {
    conveyorNames(names);
    names.objects({"hand", startControl});
    names.sounds({"ding"});
}

void StationController::nextNames(SceneNames& names) {
    names.sounds({"onButton"});
    names.press("next", method<&StationController::nextFunction>());
}

void StationController::celebrationNames(SceneNames& names) {
    names.objects({"taskparticles"});
    names.sounds({"welldone", "swish_ding"});
    nextNames(names);
}

}  // namespace al
