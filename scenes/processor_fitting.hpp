// script11: the processor and screen fitting station (scene 12). The belt brings two
// processors and two screens in; the child drags them one at a time onto the open computer
// ("react"): "cpu", then "lcd", then "cpu1", then "lcd1". A fitted processor shows in the
// case's socket ("inBox1"), a fitted screen in its bay ("inBox2"). After each screen the
// finished computer ("cbox") shows and the case "box" slides off along local x; after the
// first it comes back empty while the belt brings the second pair, after the second it stays
// away, the station celebrates and "next" drops in (to scene 13).
//
// The progress is which part carries Drag: exactly one at a time, handed on in the last step
// of each fitting routine, so the parts go in strictly in order. Drag finds this controller
// on "Scene_11" and calls cpu, lcd, cpu1 and lcd1 by name.
//
// Timeline: the belt runs 0.3-3.3 s, "cpu" pulses from 3.3 s and can be dragged from 3.5 s.
// From the drop of a processor at t: the part shows in the case at t + 0.3 s, the screen
// pulses at t + 0.8 s and can be dragged at t + 1.0 s. From the first screen's drop: finished
// at t + 0.8 s, out t + 1.1 to 1.6 s, back 1.6 to 2.6 s, belt 1.8 to 3.3 s, "cpu1" pulses at
// t + 3.3 s and can be dragged at t + 3.5 s. From the second screen's drop: out 1.1 to 1.6 s,
// celebration and "next" dropping in 1.8 to 2.8 s, "next" works from t + 2.8 s.
#pragma once

#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script11 final : public StationController {
   public:
    static constexpr std::string_view kType = "script11";

    void start() override;
    StepRoutine main();
    // Drag's handlers: the part of the same name has been dropped on "react".
    void cpu();
    void lcd();
    void cpu1();
    void lcd1();
    StepRoutine cpu_action();
    StepRoutine lcd_action();
    StepRoutine cpu1_action();
    StepRoutine lcd1_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
    // Drag's calls into this controller, from its rule table.
    void namedCalls(NamedCallList& calls) const override;

   private:
    // What each handler does before its routine: play "mouse_up"; pause the part and "hand".
    void dropped(std::string_view part);
    // Both processor fittings: hide the hint, show the processor in the case, then pulse and
    // hand Drag to `screen`.
    StepRoutine fitProcessor(std::string_view processor, std::string_view screen);
};

}  // namespace al
