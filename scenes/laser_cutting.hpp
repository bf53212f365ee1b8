// script8: the laser cutting station (scene 9). After the shared intro the child presses the
// button "onPress"; the warning sounds and six warning lights come on one after another, the
// two laser beams switch on and the welding heads "welder1" (left) and "welder2" (right) each
// trace a rectangle with sparks flying; then the beams go off, the two pieces just cut shrink
// a little in their slots and the belt brings the next work piece in. Two presses, one per
// work piece, within one visit; after the second the station celebrates and "next" slides in
// (to scene 10).
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.5 s, button works from
// 3.7 s. From a press: lights at 0, 0.2, ... 1.0 s, beams on at 1.2 s, sparks and hum at
// 1.3 s, the heads trace 1.4-4.9 s, beams off and pieces shrunk at 4.9 s, belt 5.2-8.2 s;
// first pass: chime and hand at 8.4 s, button again at 8.6 s; second pass: celebration at
// 8.2 s, "next" works from 9.0 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script8 final : public StationController {
   public:
    static constexpr std::string_view kType = "script8";

    // Cuts finished in this visit: 0, 1 or 2. A field, so every visit starts at 0; raised as
    // the very last act of each pass (after the button is live again on the first, after
    // "next" on the second). A pass chooses its pieces and its ending by the count it reads
    // when the heads have finished, so a press in the 0.1 s before the first pass raises it
    // still makes the second cut.
    std::int32_t cutCount = 0;

    // Button off; hand hidden; `foreplay`; banner.
    void start() override;
    // The belt (started before the rollers) brings the first work piece in; the button works
    // from 3.7 s.
    StepRoutine foreplay();
    // The press: its sound, the button off, the hand hidden, then the cutting routine. The
    // button stays off until that routine ends its pass.
    void onPressFunction();
    // One cut of the work piece under the heads.
    StepRoutine onPressFunctionAction();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

    static constexpr int kLights = 6;
};

}  // namespace al
