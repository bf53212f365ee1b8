// script2: the lever press station (scene 3). After the shared intro the child pulls the lever
// "onLever"; the press head "machine" comes down with its gears turning, the flat sheet under
// it turns into a moulded one, the head goes back up and the belt brings the next sheet in.
// Three pulls, one per sheet, within one visit; after the third the station celebrates and
// "next" drops in (to scene 4).
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.4 s, lever works from
// 3.6 s. From a pull: head down 0.3-1.8 s, blow and swap at 1.9 s, head up and lever released
// at 2.4 s, belt 3.9-6.9 s, chime and hand at 7.0 s, lever again at 7.2 s; after the third
// pull the celebration starts at 7.0 s and "next" works from 8.0 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script2 final : public StationController {
   public:
    static constexpr std::string_view kType = "script2";

    // The sheet under the press: 1, 2 or 3. A field, so every visit starts at sheet 1; raised
    // at the end of the first and second pass only, so the lever is never enabled a fourth
    // time.
    std::int32_t sheetCount = 1;

    // Banner; hand and the three moulded sheets hidden; lever and "next" off; `foreplay`.
    void start() override;
    // The belt brings the first sheet in; the lever works from 3.6 s.
    StepRoutine foreplay();
    // The pull: its sound, the lever drawn pulled, the lever off, the hand hidden, then the
    // press routine. The lever stays off until that routine ends its pass.
    void onLeverFunction();
    // One pass on the sheet `sheetCount` names.
    StepRoutine onLeverFunction_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

   private:
    void spinGears();
};

}  // namespace al
