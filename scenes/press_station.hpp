// PressStation: the twin presses of scenes 10 and 11 (`script9`, `script10`). After the shared
// intro the child presses "onPress"; the warning sounds, six lights "light1" ... "light6" come
// on one after another, the head "press" comes down on the blank board under it, the board
// turns into this station's product, the head goes back up and the belt brings the next board
// in. Two presses, one per board, within one visit; after the second the station's own finish
// plays and "next" comes in.
//
// Both controllers run the one press routine below; each gives its row of the table that
// sets the two apart (PressParams) and its finish. Each keeps its own start handler.
//
// Timeline of a pass, from the press, with the row's down and up times D and U (1.5 and 1 s
// in scene 10, 1.2 and 0.7 s in scene 11): warning and light1 at 0.5 s, light2 ... light6 at
// 0.6 ... 1.0 s, head down from 1.1 s, product shown at 1.1 + D, head up from 1.6 + D,
// warning, lights and press sound off at 1.6 + D + U, belt 2.1 + D + U for 3 s; then the first
// pass chimes and shows the hand 0.2 s after the belt stops and gives the button back 0.2 s
// later, and the second starts the finish as the belt stops.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scenes/station_controller.hpp"

namespace al {

// Where "danger" stops among the lights in step 5 (after "machineSound" in both).
enum class DangerStop { afterLights, beforeLights };

// One station's row of the twin presses' table.
struct PressParams {
    std::array<std::string_view, 2> products;  // shown for board 1 ("boards") and board 2
    double pressDownSeconds;                   // the head's move down, and the wait after it
    double pressUpSeconds;                     // its move back up, and the wait after it
    DangerStop dangerStop;
};

class PressStation : public StationController {
   public:
    static constexpr int kLights = 6;

    // Boards finished in this visit: 0 or 1. A field, so every visit starts at 0; raised at
    // the end of the first pass only, so the button is never given back a third time.
    std::int32_t circuitCount = 0;

    // The press of "onPress": its sound, the button off, the hand hidden, then the press
    // routine. The button stays off until the routine ends its first pass.
    void onPressFunction();
    // One pass on the board `circuitCount` names. After the second board it hands over to
    // the station's finish at the moment the belt has stopped (under this routine's name in
    // error lines).
    StepRoutine onPressFunction_action();

   protected:
    virtual const PressParams& pressParams() const = 0;
    // The steps after the belt has carried the second product off, from the stop of
    // "railsSound" to "next" becoming pressable.
    virtual StepRoutine finish() = 0;
    // The names the intro and the press routine touch, for the station's sceneNames.
    void pressNames(SceneNames& names) const;
};

}  // namespace al
