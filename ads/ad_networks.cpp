#include "ads/ad_networks.hpp"

#include <algorithm>

#include "core/world.hpp"

namespace al {

SimulatedAdNetworks::SimulatedAdNetworks(const AdSettings& settings, AdNetworkOptions options)
    : queue_(std::make_shared<GameThreadQueue>()),
      primary_(std::make_shared<SimulatedPrimaryNetwork>(settings.primaryNetwork, queue_,
                                                         options.headless)),
      secondary_(std::make_shared<SimulatedSecondaryNetwork>(settings.secondaryNetwork, queue_,
                                                             options.headless)),
      networks_{primary_.get(), secondary_.get()},
      services_{primary_, secondary_, settings.ids, settings.childDirected} {
    for (SimulatedNetwork* n : networks_) n->requireChildDirected(settings.childDirected);
    primary_->keepRequests(options.keepRequests);
}

// The networks stop their threads when the last holder lets them go; what is still queued
// is dropped unrun.
SimulatedAdNetworks::~SimulatedAdNetworks() {
    queue_->clear();
}

void SimulatedAdNetworks::install(World& world) {
    world.provide<AdServices>(&services_);
    world.addFrameService(*this);
    for (SimulatedNetwork* n : networks_) n->tick(world.time());
}

void SimulatedAdNetworks::uninstall(World& world) {
    if (world.service<AdServices>() == &services_) world.provide<AdServices>(nullptr);
    world.removeFrameService(*this);
}

void SimulatedAdNetworks::advance(double now) {
    // 1. The clocks: a headless full-screen ad whose time is up closes (its events go out).
    for (SimulatedNetwork* n : networks_) n->tick(now);
    // 2. The network threads answer everything due by now; their events join the queue.
    for (SimulatedNetwork* n : networks_) n->runDue(now);
}

void SimulatedAdNetworks::advanceClock(World&, double clockSeconds) {
    clocked_ = true;
    advance(clockSeconds);
}

bool SimulatedAdNetworks::holdsGame() const {
    return std::any_of(networks_.begin(), networks_.end(),
                       [](const SimulatedNetwork* n) { return n->holdsGame(); });
}

void SimulatedAdNetworks::beginFrame(World& world) {
    if (!clocked_) advance(world.time());
    // 3. The hand-over: every queued event runs here, on the game thread, each guarded.
    queue_->drain([&](GameThreadQueue::Event& e) {
        world.guard({"ad network", e.name}, [&] { e.run(); });
    });
}

void SimulatedAdNetworks::drawOver(DrawList& out) const {
    for (const SimulatedNetwork* n : networks_) n->draw(out);
}

void SimulatedAdNetworks::cancelPointers() {
    for (SimulatedNetwork* n : networks_) n->cancelPointers();
}

std::string_view SimulatedAdNetworks::takePointer(const PointerInput& event) {
    for (auto n = networks_.rbegin(); n != networks_.rend(); ++n)
        if (const std::string_view taker = (*n)->takePointer(event); !taker.empty()) return taker;
    return {};
}

}  // namespace al
