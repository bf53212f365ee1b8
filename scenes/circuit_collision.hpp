// circuitCollision: the miss detector of the circuit printing game (scene 15). It sits on an
// object with a trigger collider beside the belt, past the press. Every board carries a
// contact area, a box collider tagged "circuit"; a printed board's is off, so only a board
// let go reaches the detector with its contact area live, and costs one life. The last life
// stops the belt where it is, silences it and offers "replay".
//
// It keeps nothing: the game counts the boards let go (MissedBoards, the scene's controller
// script4_1); the detector shows what is left on "lives" and, at none, works on "replay",
// "bottom2" and "railsSound".
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

// What the detector tells the game it watches for.
class MissedBoards {
   public:
    // A board went by unprinted: counts it and returns the lives left.
    virtual int boardMissed() = 0;

   protected:
    ~MissedBoards() = default;
};

class circuitCollision final : public Behaviour {
   public:
    static constexpr std::string_view kType = "circuitCollision";

    // A board's contact area entered the detector: its collider goes off at once, so the
    // board is counted once however long it stays inside. Throws NullReference when no
    // behaviour of the scene counts the boards let go.
    void onTriggerEnter(SceneObject& other) override;
    void sceneNames(SceneNames& names) const override;

   private:
    MissedBoards& game() const;
};

}  // namespace al
