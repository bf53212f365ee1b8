// script4: the wheel station (scene 5). After the shared intro the child turns the wheel
// "onWheel" (a press turns it a step); the warning sounds, eleven bulbs light one after
// another, the machine head "machine" comes down, the blank board under it becomes a circuit
// board, the head goes back up and the belt brings the next board in. Two turns, one per
// board, within one visit; after the second the station celebrates and "next" spins in (to
// the circuit game, scene 15).
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.5 s, wheel works from
// 3.7 s. From a turn: bulbs light at 0.5, 0.6, ... 1.5 s, head down 1.6-3.1 s, board swap at
// 3.1 s, head up 3.6-4.6 s, warning and bulbs off at 4.6 s, belt 5.1-8.1 s; first pass: hand
// at 8.1 s, wheel again at 8.3 s (no chime); second pass: celebration at 8.1 s, "next" works
// from 9.1 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script4 final : public StationController {
   public:
    static constexpr std::string_view kType = "script4";

    // Boards finished in this visit: 0 or 1. A field, so every visit starts at 0; raised at
    // the end of the first pass only.
    std::int32_t circuitCount = 0;

    // Banner; "next" off; hand and both circuit boards hidden; wheel off; `foreplay`.
    void start() override;
    // The belt brings the first board in; the wheel works from 3.7 s.
    StepRoutine foreplay();
    // The turn: its sound, the wheel turned a step (to local z -100, then -200, at 100
    // degrees a second), the wheel off, the hand hidden, then the press routine.
    void onWheelFunction();
    // One pass on the board `circuitCount` names.
    StepRoutine onWheelFunction_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

    static constexpr int kBulbs = 11;
};

}  // namespace al
