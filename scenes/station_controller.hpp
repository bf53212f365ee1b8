// StationController: the shape every station shares, so a station's controller holds only its
// own choreography: the conveyor and the intro five stations open with, the celebration
// moves, and the "next" press pair that leads to the scene after it in the line
// (game/scene_table.hpp).
//
// Conveyor objects, looked up by name at the moment of use: the belt "bottom2" (moved along
// its local x), the rollers "wheel1" ... "wheel7" (spun about local z) and the running sound
// "railsSound". Belt positions are local x of "bottom2": one slot is 9.6 units, and the line
// uses 9.6, 19.2, 28.8 and 38.0. The belt never moves back within a visit.
//
// A station's controller derives from StationController instead of Behaviour; the class adds
// no state, only the shared choreography below. Its method table lists the pair:
//   AL_METHOD(script2, nextFunction), AL_METHOD(script2, nextAction)
#pragma once

#include <string>
#include <string_view>

#include "core/behaviour.hpp"

namespace al {

// Which tweens of a conveyor advance start first. The trace shows the order; most
// controllers start the rollers first, the laser cutter starts the belt first.
enum class BeltOrder { rollersFirst, beltFirst };

class StationController : public Behaviour {
   public:
    // "next" was pressed: play "onButton"; call `nextAction` after 1.0 s. "next" stays
    // enabled, so each further press plays the sound and schedules another call, which the
    // first scene change drops.
    void nextFunction();
    // Loads the scene that follows this station in the line (game/scene_table.hpp), found by
    // the controller's own type.
    void nextAction();

    // How long the belt and rollers run in one advance, seconds. The step that holds an
    // advance ends when the belt stops, and the step after it begins with stop "railsSound".
    static constexpr double kAdvanceSeconds = 3.0;
    static constexpr float kSlotUnits = 9.6f;

   protected:
    // The actions of one step that run the belt to local x `beltX`: play "railsSound"; spin
    // "wheel1" ... "wheel7" each to local z -1500 (`seconds`, linear); move "bottom2" to local
    // x `beltX` (`seconds`, linear). All eight tweens go to absolute targets and run together,
    // so every advance turns each roller from its current angle to -1500 again (the near-way
    // rule of rotate tweens decides the turn). Throws NullReference at the first missing
    // object, leaving the actions before it done. Only the short hop of scene 12 runs for
    // less than the usual 3 s. Returns the belt's move, which a routine awaits to end the
    // advance's step:
    //   const Tween belt = conveyorAdvance(19.2f);
    //   co_await endOf(belt);
    Tween conveyorAdvance(float beltX, BeltOrder order = BeltOrder::rollersFirst,
                          double seconds = kAdvanceSeconds);

    // The intro of a station, as the body of its `foreplay` routine:
    //   step 0  -                                   wait 0.3 s
    //   step 1  conveyor advance to 9.6             await the belt (3.0 s)
    //   step 2  stop "railsSound"                   wait `settleSeconds`
    //   step 3  play "ding"; colour "hand" shown    wait 0.2 s
    //   step 4  button `startControl` on            end
    // The start handler has hidden "hand" and disabled `startControl` before starting it, so
    // the control first works 3.7 s (3.6 s with a 0.1 s settle) after the scene starts.
    //   StepRoutine script2::foreplay() { return stationIntro("onLever", 0.1); }
    StepRoutine stationIntro(std::string startControl, double settleSeconds,
                             BeltOrder order = BeltOrder::rollersFirst);

    // The celebration's sounds and burst: play "welldone"; particles "taskparticles" play;
    // play "swish_ding". (The move of "next" that follows differs from station to station.)
    void cheer();
    // "next" becomes the live control: attach LeftArrowEffect to "next"; button "next" on.
    void nextReady();

    // The names the pieces above touch, for a station's sceneNames (core/scene_names.hpp):
    // the belt of conveyorAdvance; the intro's (the belt, "ding", "hand" and `startControl`);
    // the "next" pair's with nextReady's; and those with cheer's.
    static void conveyorNames(SceneNames& names);
    static void introNames(SceneNames& names, std::string_view startControl);
    static void nextNames(SceneNames& names);
    static void celebrationNames(SceneNames& names);
};

}  // namespace al
