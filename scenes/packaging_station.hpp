// script12: the packaging station (scene 13), the last of the line. The truck backs in and
// lowers its loading bars; the child drags "package1", "package2" and "package3" one at a
// time onto the truck (the drop zone "react", one for all three), and each glides into its
// place on the loading area. After the third the bars close in front of the load, the
// packages are fixed to the truck, the truck drives off with them, the station celebrates
// and "next" slides in (to scene 14, the finish).
//
// The progress is which package carries Drag: one at a time, handed on in the last step of
// the routine the previous drop started, so the packages go on strictly in order. Drag
// finds this controller on "Scene_12" and calls `packages` for every package.
//
// Timeline: the truck arrives 0.3-2.3 s, the bars go down 2.5-3.5 s, "package1" pulses at
// 3.5 s and can be dragged from 3.7 s. From the drop of the first or second package at t:
// the hint goes at t, the package glides t + 0.3 to t + 1.3 s, the next one pulses at
// t + 1.3 s and can be dragged from t + 1.5 s. From the third drop: it glides t + 0.3 to
// t + 0.8 s, the bars close t + 0.8 to t + 1.8 s, the truck leaves t + 2.0 to t + 4.0 s, the
// celebration at t + 3.0 s, "next" works from t + 3.8 s.
#pragma once

#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

class script12 final : public StationController {
   public:
    static constexpr std::string_view kType = "script12";

    // Packages loaded in this visit: 0, 1, 2 while the first, second, third is dragged, 3 at
    // the end. A field, so every visit starts at 0; raised in the last step of each drop's
    // routine, the step that hands Drag to the next package.
    std::int32_t packageCount = 0;

    // "next" off; `preActivation`; banner.
    void start() override;
    // The truck backs in, lowers its bars, and "package1" becomes draggable.
    StepRoutine preActivation();
    // Drag's handler: the draggable package has been dropped on "react".
    void packages();
    // The dropped package glides to its place; then the next package, or the leaving truck.
    StepRoutine packages_action();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
    // Drag's calls into this controller, from its rule table.
    void namedCalls(NamedCallList& calls) const override;
};

}  // namespace al
