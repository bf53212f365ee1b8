// script6: the parts assembly station (scene 7). The belt brings the open computer in; the
// child drags five parts into it one at a time, each onto its outline ("part1" onto "rect1",
// ... "part5" onto "rect5"): the board, the fan, the memory stick (on the board, where the
// board's hint already points), the drive and the power unit. Each fit swaps the loose part for
// the fitted one ("bp1" ... "bp5") and makes the next part draggable; after the fifth the belt
// carries the computer on, the station celebrates and "next" slides in (to scene 8).
//
// The progress is which part carries Drag: exactly one at a time, so the parts go in strictly
// in order. Drag finds this controller on "Scene_6" and calls part1 ... part5 by name.
//
// Timeline: the belt runs 0.3-3.3 s, "part1" pulses from 3.5 s and can be dragged from 3.7 s.
// From a fit at t: its hint goes at t, the fitted part shows with "wheelSound" at t + 0.3 s,
// the next part pulses at t + 0.6 s and can be dragged at t + 0.8 s. After the fifth: the belt
// runs t + 0.6 to t + 3.6 s, the celebration and the entrance of "next" t + 3.6 to t + 4.6 s,
// "next" works from t + 4.6 s.
#pragma once

#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script6 final : public StationController {
   public:
    static constexpr std::string_view kType = "script6";

    void start() override;
    StepRoutine main();
    // Drag's handlers: "partN" has been dropped on "rectN".
    void part1();
    void part2();
    void part3();
    void part4();
    void part5();
    StepRoutine part1_action();
    StepRoutine part2_action();
    StepRoutine part3_action();
    StepRoutine part4_action();
    StepRoutine part5_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
    // Drag's calls into this controller, from its rule table.
    void namedCalls(NamedCallList& calls) const override;

   private:
    // What each handler does before its routine: play "mouse_up"; pause the part and its hint.
    void dropped(std::string_view part, std::string_view hint);
    // The routine of parts 1 to 4: hide the hint, swap the loose part for the fitted one, then
    // pulse and hand Drag to the next part.
    StepRoutine fit(std::string_view hint, std::string_view fitted, std::string_view loose,
                    std::string_view next);
};

}  // namespace al
