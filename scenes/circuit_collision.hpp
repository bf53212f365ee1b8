// circuitCollision: the miss detector of the circuit printing game (scene 15). It sits on an
// object with a trigger collider beside the belt, past the press. Every board carries a
// contact area, a box collider tagged "circuit"; a printed board's is off, so only a board
// let go reaches the detector with its contact area live, and costs one life. The last life
// stops the belt where it is, silences it and offers "replay".
//
// It has no fields and keeps nothing: it works on the class-wide counters of script4_1 (the
// run's state) and on the scene objects "lives", "replay", "bottom2" and "railsSound".
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class circuitCollision final : public Behaviour {
   public:
    static constexpr std::string_view kType = "circuitCollision";

    // A board's contact area entered the detector: its collider goes off at once, so the
    // board is counted once however long it stays inside.
    void onTriggerEnter(SceneObject& other) override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
