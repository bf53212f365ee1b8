// script7: the cabling, cover and drilling station (scene 8). The belt brings the computer in;
// three cables, the cover and the drill slide one at a time into the supply spot at local
// (-4, 1), pulse and wait to be dragged: "cable1" onto "rect1", "cable2" onto "rect2", "cable3"
// onto "rect3", "cover" onto "rect4". Each fit swaps the loose item for its fitted picture
// ("bp6" ... "bp9") with a burst of particles. With the cover on, the four screw heads show and
// the drill is brought to each screw in turn ("rect5" ... "rect8"): it drives the screw
// ("screwSound", the drill trembles, the head turns) and goes back to the supply spot for the
// next one. After the fourth the drill leaves, the belt carries the computer on, the station
// celebrates and "next" slides in (to scene 9).
//
// The progress is which item carries Drag (one at a time) and `counter`, the screws driven.
// A screw target is live while its local scale is not zero, and only the next screw's is. Drag
// finds this controller on "Scene_7", calls cable1 ... drill by name and reads `counter`
// through dragCount() when a drill instance starts, to pick the drill's hint ("hand4" ...
// "hand7"); the drill is handed a fresh Drag after each screw, `counter` already raised.
//
// Timeline: the belt runs 0.3-3.3 s, "cable1" slides in 3.5-4.0 s, pulses at 4.0 s and can be
// dragged from 4.2 s. From a cable fit at t: hint gone at t, swap and particles at t + 0.3 s,
// the next item slides in at t + 1.3 s, pulses at t + 1.8 s, can be dragged at t + 2.0 s. From
// the cover fit: screw heads at t + 0.3 s, the drill slides in t + 1.3 to t + 2.3 s, can be
// dragged at t + 2.5 s. From a drill hit at screws 1 to 3: at the screw at t + 0.4 s, driving
// it t + 0.4 to t + 1.4 s, back at the supply spot t + 1.6 to t + 2.1 s, the next target live
// at t + 2.1 s, draggable again at t + 2.4 s. After the fourth: the drill leaves at t + 1.7 s,
// the belt runs t + 2.7 to t + 5.7 s, the celebration at t + 5.7 s, "next" works at t + 6.5 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "drag/drag.hpp"
#include "scenes/station_controller.hpp"

namespace al {

class script7 final : public StationController, public DragCountSource {
   public:
    static constexpr std::string_view kType = "script7";

    // Screws driven so far: 0 at the start of a visit, 4 after the last.
    std::int32_t counter = 0;

    void start() override;
    StepRoutine main();
    // Drag's handlers: an item has been dropped on its target.
    void cable1();
    void cable2();
    void cable3();
    void cover();
    void drill();
    StepRoutine cable1_action();
    StepRoutine cable2_action();
    StepRoutine cable3_action();
    StepRoutine cover_action();
    StepRoutine drill_action();

    std::int32_t dragCount() const override { return counter; }
    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
    // Drag's calls into this controller, from its rule table.
    void namedCalls(NamedCallList& calls) const override;

   private:
    // The routine of the three cables: hide the hint, swap the cable for its fitted picture
    // with particles, then slide in, pulse and hand Drag to the next item.
    StepRoutine fitCable(std::string_view hint, std::string_view effect, std::string_view fitted,
                         std::string_view cable, std::string_view next);
};

}  // namespace al
