// script9: the circuit press (scene 10), the first of the twin presses (scenes/press_station.hpp):
// two blank boards become circuit boards ("circuits", "circuits1"). After the second,
// "next" spins in from nothing where it stands (it leads on in the scene line, to scene 11).
//
// Timeline from the scene start: belt 0.3-3.3 s, chime and hand at 3.5 s, button works from
// 3.7 s. From a press: lights 0.5-1.0 s, head down 1.1-2.6 s, circuit shown at 2.6 s, head up
// 3.1-4.1 s, lights off at 4.1 s, belt 4.6-7.6 s; first pass: chime and hand at 7.8 s, button
// again at 8.0 s; second pass: the finish at 7.6 s, "next" works from 9.2 s.
#pragma once

#include <string_view>

#include "scenes/press_station.hpp"

namespace al {

class script9 final : public PressStation {
   public:
    static constexpr std::string_view kType = "script9";

    // "next" off and shrunk to nothing; hand and both circuit boards hidden; button off;
    // `foreplay`; banner.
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
