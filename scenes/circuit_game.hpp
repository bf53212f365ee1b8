// script4_1: the circuit printing game (scene 15), the one station that can be lost. Ten blank
// boards ride on the belt under the press. Each time a board stops under the press the button
// "onPress" is live for 2 s; a press brings the head down, prints the board (its circuit
// picture "board" + n shows, its contact area "circuit" + n goes off) and the next board comes
// in. A board let go costs a life when it reaches the miss detector (circuitCollision) beside
// the belt past the press. After the tenth board the station celebrates and "next" leads on
// (scene 6); when the lives run out the detector stops the belt and offers "replay".
//
// One routine, `boards`, plays the ten boards in turn. The ends it awaits keep the names the
// game's choreography gives them, which the trace shows on their tweens: the belt's arrival
// `Effect`, the head on the board `pressEffect`; the routine is their completion, and the
// controller has no methods of those names.
//
// Timeline from the arrival of a board: button live 0-2.0 s. Pressed at t: head down
// t+0.4..t+1.1 (printed at t+1.1), up t+1.5..t+2.2, next advance at t+2.4, next board there at
// t+2.9. Let go: advance at 4.0 s, next board there at 4.5 s. The first board arrives 3.0 s
// after the scene starts.
//
// Where this controller parts from a plain reading of the game's choreography, and why:
//  - the board printed is the one under the press, not number `i`: the two differ whenever
//    the detector has not yet counted a board let go, and the picture would then appear on a
//    board that has already left the press;
//  - the tenth belt move ends by stopping "railsSound" (`lastArrival`); without it the looping
//    belt sound would run on through the celebration. It is not an arrival, which would open
//    another press window and a further advance;
//  - the celebration looks at the lives again when it is due: the tenth board, let go with the
//    last life, reaches the detector during the tenth move, after the win check, and the game
//    must not both celebrate and offer replay.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/world.hpp"
#include "game/run_state.hpp"
#include "scenes/circuit_collision.hpp"
#include "scenes/station_controller.hpp"

namespace al {

class script4_1 final : public StationController, public MissedBoards {
   public:
    static constexpr std::string_view kType = "script4_1";

    // Boards in a game.
    static constexpr int kBoards = 10;
    // Local x of "bottom2" after the intro (index 0) and after advance n (index n).
    static constexpr std::array<float, kBoards + 1> kBeltStops{
        9.5f, 12.2f, 14.8f, 17.3f, 19.8f, 22.3f, 24.8f, 27.3f, 29.8f, 32.3f, 34.8f};
    // How long the button is live once a board has arrived, seconds.
    static constexpr double kPressWindowSeconds = 2.0;

    // Class-wide counters, kept in the run's state and set again by every start:
    // lives left; boards that have not yet left the press; boards dealt with, printed or
    // missed.
    std::int32_t& lives() const { return runState(world()).script4_1.lives; }
    std::int32_t& leftItems() const { return runState(world()).script4_1.leftItems; }
    std::int32_t& i() const { return runState(world()).script4_1.i; }

    void start() override;
    void onPressFunction();  // "onPress"
    void Effect2();          // the press window closes
    void lastArrival();      // the tenth move is over
    StepRoutine celebrationAction();
    void reload();  // "replay": the game afresh
    // The miss detector's report (MissedBoards).
    int boardMissed() override;

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

   private:
    // The ten boards, from the arrival of the first (`belt`, the intro's move) to the
    // celebration.
    StepRoutine boards(Tween belt);
    // Starts the belt and roller tweens of advance `n`; returns the belt's.
    Tween advanceBelt(int n);

    Signal pressed_;  // "onPress" was pressed
};

}  // namespace al
