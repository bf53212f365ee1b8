/*
 * Starts the conveyor's motion and plays a station's opening: a short pause, the belt to its first
 * slot, then the chime, the hand and the start control. conveyorAdvance() returns as soon as its
 * tweens have been started, and stationIntro() does the waiting.
 */
#include "scenes/station_intro.hpp"

#include <array>
#include <string_view>

namespace al {
namespace {

constexpr std::array<std::string_view, 7> kRollers{"wheel1", "wheel2", "wheel3", "wheel4",
                                                   "wheel5", "wheel6", "wheel7"};

}  // namespace

void StationController::conveyorAdvance(float beltX, BeltOrder order) {
    const auto belt = [&] {
        move("bottom2", {.x = beltX, .islocal = true, .time = 3, .easetype = linear});
    };
    play("railsSound");
    if (order == BeltOrder::beltFirst) belt();
    for (std::string_view roller : kRollers)
        rotate(roller, {.z = -1500.0f, .islocal = true, .time = 3, .easetype = linear});
    if (order == BeltOrder::rollersFirst) belt();
}

StepRoutine StationController::stationIntro(std::string startControl, double settleSeconds,
                                            BeltOrder order) {
    co_await wait(0.3);
    conveyorAdvance(kSlotUnits, order);
    // This constant has to agree with the 3 s written into the tweens, or the running sound would
    // stop before or after the belt does.
    co_await wait(kAdvanceSeconds);
    stop("railsSound");
    co_await wait(settleSeconds);
    play("ding");
    colour("hand", kShown);
    co_await wait(0.2);
    button(startControl, true);
}

}  // namespace al
