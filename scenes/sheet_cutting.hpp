// script1: the sheet cutting station (scene 1). A sheet is fed through the roller, the child
// presses the cutter's button "buttonOn", the cutting head runs across the sheet with sparks,
// the cut-out shows up and the belt carries it off. The station plays three passes by
// loading its own scene again; only the third celebrates and enables "next" (to scene 2).
//
// Timeline of a pass, from the scene start: roller flips every 0.1 s from 1.0 s to 3.4 s,
// hand shown at 3.4 s, "buttonOn" works from 3.7 s. From the press: the head moves into
// place 0.3-1.8 s, cuts 1.8-5.8 s, the cut-out shows at 5.9 s, the belt runs 7.9-10.9 s, and
// at 11.4 s the scene reloads (passes 1 and 2) or the celebration starts ("next" works from
// 12.2 s).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/world.hpp"
#include "game/run_state.hpp"
#include "scenes/station_controller.hpp"

namespace al {

class script1 final : public StationController {
   public:
    static constexpr std::string_view kType = "script1";

    // Passes finished in the current cycle (0, 1 or 2), class-wide for the run (kept in the
    // run's state): raised when the first and the second pass reload the scene, back to 0
    // once the third has enabled "next", so a replay from the finish starts at pass 1.
    std::int32_t& sceneCount() const { return runState(world()).script1.sceneCount; }

    void start() override;
    StepRoutine main();
    void onFunction();
    StepRoutine onFunctionAction();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
