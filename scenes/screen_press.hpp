// script10: the screen press (scene 11), the second of the twin presses
// (scenes/press_station.hpp): two blank boards become screens ("lcds", "lcds1"). After the
// second, "next" slides in spinning; it leads on in the scene line, back to the conveyor
// interlude (scene 2), whose second visit goes on to the second half of the line.
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.5 s, button works from
// 3.7 s. From a press: lights 0.5-1.0 s, head down 1.1-2.3 s, screen shown at 2.3 s, head up
// 2.8-3.5 s, lights off at 3.5 s, belt 4.0-7.0 s; first pass: chime and hand at 7.2 s, button
// again at 7.4 s; second pass: the finish at 7.0 s, "next" works from 8.0 s.
#pragma once

#include <string_view>

#include "scenes/press_station.hpp"

namespace al {

class script10 final : public PressStation {
   public:
    static constexpr std::string_view kType = "script10";

    // "next" off; hand and both screens hidden; button off; `foreplay`; the banner of the
    // earlier scenes removed and the secondary network's interstitial shown (no banner here).
    void start() override;
    // The belt brings the first board in; the button works from 3.7 s.
    StepRoutine foreplay();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

   private:
    const PressParams& pressParams() const override;
    StepRoutine finish() override;
};

}  // namespace al
