// script5: the board placing station (scene 6). The robotic arm above the belt is the only
// control: each press shows a circuit board in its jaws, the jaws close on it and the board
// appears fitted in the case below ("board1", then "board2"), and the jaws open again. After
// the second board the arm returns, the belt carries the cases on and "next" drops in with a
// bounce; it leads on in the scene line.
//
// The jaws "part1" and "part2" turn about local z: closed at 0.2 and 359, open at 317.3 and
// 316.1 (each about 43 degrees from closed; the scene data mirrors "part2" so the two open
// away from each other).
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.5 s, arm pressable at
// 3.7 s. From a press, first board: board in the jaws at once, jaws close while the arm
// moves over the first case 0.3-1.3 s, board placed at 1.3 s, arm to the second case with
// the jaws opening 1.5-2.5 s, "hand1" at 2.7 s, arm pressable at 2.9 s. Second board: jaws
// close 0.3-1.3 s, board placed at 1.3 s, jaws open 1.8-2.8 s, arm back 2.8-3.3 s, belt
// 3.5-6.5 s, celebration at 6.5 s, "next" pressable at 7.5 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script5 final : public StationController {
   public:
    static constexpr std::string_view kType = "script5";

    // 0 until the first pass places its board; then 1 (assigned, not counted up), which
    // selects the second pass.
    std::int32_t boardCount = 0;

    void start() override;
    StepRoutine main();
    // Press handler of "robotic_arm".
    void pickBodies();
    StepRoutine pickBodies_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
