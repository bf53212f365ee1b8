// The wiring of advertising into a world. The ad controller and the native-ad panel find the
// networks through World::service<AdServices>(); whatever provides that (the simulated
// networks here, an adapter over phone SDKs later) also drains the GameThreadQueue at the
// start of every frame. See ads/README.md.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "ads/ad_settings.hpp"
#include "ads/networks/game_thread_queue.hpp"
#include "ads/networks/primary_sdk.hpp"
#include "ads/networks/secondary_sdk.hpp"
#include "ads/networks/simulated_primary.hpp"
#include "ads/networks/simulated_secondary.hpp"
#include "core/frame_service.hpp"

namespace al {

// What the ad objects reach through World::service<AdServices>(). Holders of the networks
// keep them alive, so the order in which a world and its networks are torn down is free.
struct AdServices {
    std::shared_ptr<PrimarySdk> primary;
    std::shared_ptr<SecondarySdk> secondary;
    AdIds ids;
    bool childDirected = true;  // AdSettings::childDirected
};

struct AdNetworkOptions {
    bool headless = true;  // full-screen ads close themselves after autoCloseSeconds
    // The primary network keeps every request it was asked (requests(), for tests); false
    // keeps none, for a long run that never reads them back.
    bool keepRequests = true;
};

// The two simulated networks and the one queue they deliver through, joined to a world as a
// frame service. On each step of the run's clock, paused or not, the networks take the frame
// services' clock (game time plus the time held by an ad: core/pause.hpp), a headless
// full-screen ad whose time is up closes, and their workers answer what is due; at stage 0 of
// each frame the queue is drained, each event through the world's guard, so no event reaches
// the game while it is paused. They draw over the scene, take the touches that land on their
// ads, and hold the game while a full-screen ad of a network whose `pausesGame` is on is up. A
// world stepped without a PauseControl gives them no such clock: they then take the world's
// time at stage 0, and nothing holds the game.
class SimulatedAdNetworks final : public FrameService {
   public:
    SimulatedAdNetworks(const AdSettings& settings, AdNetworkOptions options);
    ~SimulatedAdNetworks() override;
    SimulatedAdNetworks(const SimulatedAdNetworks&) = delete;
    SimulatedAdNetworks& operator=(const SimulatedAdNetworks&) = delete;

    // Before World::launch: provides AdServices and joins the frame. Leave a world this was
    // installed into before it dies (uninstall), unless the world dies first.
    void install(World& world);
    void uninstall(World& world);

    SimulatedPrimaryNetwork& primary() { return *primary_; }
    SimulatedSecondaryNetwork& secondary() { return *secondary_; }
    GameThreadQueue& queue() { return *queue_; }

    void advanceClock(World& world, double clockSeconds) override;
    bool holdsGame() const override;
    void beginFrame(World& world) override;
    void drawOver(DrawList& out) const override;
    std::string_view takePointer(const PointerInput& event) override;
    void cancelPointers() override;

   private:
    // The networks' clocks and workers to `nowSeconds`.
    void advance(double nowSeconds);

    std::shared_ptr<GameThreadQueue> queue_;
    std::shared_ptr<SimulatedPrimaryNetwork> primary_;
    std::shared_ptr<SimulatedSecondaryNetwork> secondary_;
    // In the order they are stepped and drawn; the last is on top and offered touches first.
    std::array<SimulatedNetwork*, 2> networks_;
    AdServices services_;
    bool clocked_ = false;  // a PauseControl steps the run: the services' clock is theirs
};

}  // namespace al
