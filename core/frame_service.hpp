// A service outside the scenes that takes part in every frame at fixed points (the ad
// networks): it hands over work queued by other threads, draws over the scene and takes the
// touches that land on what it draws. The app owns it; it must outlive the world it joins or
// leave it first (World::removeFrameService).
#pragma once

#include <string_view>

#include "core/input.hpp"
#include "platform/draw_list.hpp"

namespace al {

class World;

class FrameService {
   public:
    virtual ~FrameService() = default;

    // Every step of the run's clock (PauseControl::step), also while the game is paused,
    // before that step's world frame: the services' clock, which is the world's time plus the
    // time the game was held for a full-screen ad alone. So it goes on under an ad (the ad
    // networks' latencies, the ad's own clock) and stands while the game is away for any other
    // cause, as the world does. A world stepped without a PauseControl (tests that run frames
    // alone) never calls it. It must not join or leave the world, nor run game code.
    virtual void advanceClock(World& world, double clockSeconds) {
        (void)world;
        (void)clockSeconds;
    }

    // True while what it shows covers the game and holds it still (a full-screen ad): the run
    // is paused with its PauseControl's cover cause (core/pause.hpp), and its touches still come
    // to takePointer.
    virtual bool holdsGame() const { return false; }

    // Stage 0 of every frame, on the game thread, after the clock has advanced and before
    // any behaviour starts, gets input or runs. Game code it calls goes through the guard.
    virtual void beginFrame(World& world) = 0;

    // Appends what it shows over the scene: called after every item of the scene is listed,
    // so these items are drawn on top, in the order the services joined.
    virtual void drawOver(DrawList& out) const { (void)out; }

    // Offered every pointer event before the scene sees it, in the input stage. Returns a
    // name for what took it (the scene then never sees the event), or an empty view.
    virtual std::string_view takePointer(const PointerInput& event) {
        (void)event;
        return {};
    }

    // Forgets the fingers it holds: their releases will not come (the game went away).
    virtual void cancelPointers() {}
};

}  // namespace al
