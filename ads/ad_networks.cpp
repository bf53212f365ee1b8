#include "ads/ad_networks.hpp"

#include "core/world.hpp"

namespace al {

SimulatedAdNetworks::SimulatedAdNetworks(const AdSettings& settings, AdNetworkOptions options)
    : queue_(std::make_shared<GameThreadQueue>()),
      primary_(std::make_shared<SimulatedPrimaryNetwork>(settings.primaryNetwork, queue_,
                                                         options.headless)),
      secondary_(std::make_shared<SimulatedSecondaryNetwork>(settings.secondaryNetwork, queue_,
                                                             options.headless)),
      services_{primary_, secondary_, settings.ids, settings.childDirected} {
    primary_->requireChildDirected(settings.childDirected);
    primary_->keepRequests(options.keepRequests);
    secondary_->requireChildDirected(settings.childDirected);
}

// The networks stop their threads when the last holder lets them go; what is still queued
// is dropped unrun.
SimulatedAdNetworks::~SimulatedAdNetworks() {
    queue_->clear();
}

void SimulatedAdNetworks::install(World& world) {
    world.provide<AdServices>(&services_);
    world.addFrameService(*this);
    primary_->tick(world.time());
    secondary_->tick(world.time());
}

void SimulatedAdNetworks::uninstall(World& world) {
    if (world.service<AdServices>() == &services_) world.provide<AdServices>(nullptr);
    world.removeFrameService(*this);
}

void SimulatedAdNetworks::advance(double now) {
    // 1. The clocks: a headless full-screen ad whose time is up closes (its events go out).
    primary_->tick(now);
    secondary_->tick(now);
    // 2. The network threads answer everything due by now; their events join the queue.
    primary_->runDue(now);
    secondary_->runDue(now);
}

void SimulatedAdNetworks::advanceClock(World&, double clockSeconds) {
    clocked_ = true;
    advance(clockSeconds);
}

bool SimulatedAdNetworks::holdsGame() const {
    return primary_->holdsGame() || secondary_->holdsGame();
}

void SimulatedAdNetworks::beginFrame(World& world) {
    if (!clocked_) advance(world.time());
    // 3. The hand-over: every queued event runs here, on the game thread, each guarded.
    queue_->drain([&](GameThreadQueue::Event& e) {
        world.guard({"ad network", e.name}, [&] { e.run(); });
    });
}

void SimulatedAdNetworks::drawOver(DrawList& out) const {
    primary_->draw(out);
    secondary_->draw(out);  // drawn last, so it is on top and offered touches first
}

void SimulatedAdNetworks::cancelPointers() {
    secondary_->cancelPointers();
    primary_->cancelPointers();
}

std::string_view SimulatedAdNetworks::takePointer(const PointerInput& event) {
    if (const std::string_view taker = secondary_->takePointer(event); !taker.empty()) return taker;
    return primary_->takePointer(event);
}

}  // namespace al
