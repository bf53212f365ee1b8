// script3: the body picking station (scene 4). The robotic arm above the belt is the only
// control: each press makes it travel to a case body, take it (the body becomes the arm's
// child, keeping its place on screen, and shrinks into the jaws), lift it out of the picture
// and return. After the second body "next" spins and grows into view; it leads on in the
// scene line.
//
// Timeline from the scene start: belt 0.3-3.3 s, arm down to its working height 3.5-4.5 s,
// chime and hand at 4.7 s, arm pressable at 4.9 s. From a press, first body: travel
// 0.3-1.3 s, taken at 1.5 s, lift 1.7-2.7 s (destroyed at 2.7 s), return 2.9-3.9 s, arm
// pressable again at 4.3 s. Second body: travel 0.3-2.3 s, taken at 2.3 s, lift 2.5-3.5 s,
// celebration from 3.7 s, "next" pressable at 5.3 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script3 final : public StationController {
   public:
    static constexpr std::string_view kType = "script3";

    // 0 during the first pass; raised at its end, so any other value selects the second.
    // Never raised again: the arm stays disabled after the second pass.
    std::int32_t bodyCount = 0;

    void start() override;
    StepRoutine preActivation();
    // Press handler of "robotic_arm".
    void pickBodies();
    StepRoutine pickBodies_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
