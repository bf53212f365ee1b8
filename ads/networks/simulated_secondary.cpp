/*
 * Runs a set of ad placements, each of which goes from loading to ready, to shown, to loading
 * again. Initialisation starts one load per placement, and the answer either marks the placement
 * ready, tries again later or, on a metadata refusal, ends its loads for good. Showing takes a
 * ready placement, and its closing starts the next load. Outcomes reach the game only as notices
 * to the registered listeners, and metadata has to be set before initialisation to count for the
 * first loads.
 */
#include "ads/networks/simulated_secondary.hpp"

#include <algorithm>

namespace al {

// The order list is never empty, since "fullscreen" stands in for an empty setting, so its front
// can serve as the default. Each placement gets its entry here, and a name without one is unknown
// to the later lookups.
SimulatedSecondaryNetwork::SimulatedSecondaryNetwork(const SecondaryNetworkSettings& settings,
                                                     std::shared_ptr<GameThreadQueue> queue,
                                                     bool headless)
    : SimulatedNetwork(settings.network, std::move(queue), headless),
      retrySeconds_(settings.retrySeconds),
      order_(settings.placements.empty() ? std::vector<std::string>{"fullscreen"}
                                         : settings.placements) {
    for (const std::string& p : order_) ready_[p] = false;
}

SimulatedSecondaryNetwork::~SimulatedSecondaryNetwork() = default;

// Adding a listener twice has no effect, so it hears each notice once. The pointer is not owned: a
// listener must be removed before it is destroyed.
void SimulatedSecondaryNetwork::addListener(SecondaryListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void SimulatedSecondaryNetwork::removeListener(SecondaryListener& listener) {
    std::erase(listeners_, &listener);
}

template <class F>
void SimulatedSecondaryNetwork::notify(F&& notice) {
    // A copy: a listener may remove itself or another one while being told.
    const std::vector<SecondaryListener*> now = listeners_;
    // If A, B and C are registered and A removes B while being told, B is still in the copy but
    // fails this lookup, so its pointer is not used. A listener added meanwhile waits for the next
    // notice.
    for (SecondaryListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) notice(*l);
}

void SimulatedSecondaryNetwork::initialize(const std::string& gameId, bool testMode) {
    // A second call changes nothing, not even the game id; it would otherwise start a second chain
    // of loads for each placement.
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    for (const std::string& p : order_) load(p, settings().latencySeconds);
}

std::string SimulatedSecondaryNetwork::resolve(std::string_view placementId) const {
    return placementId.empty() ? order_.front() : std::string(placementId);
}

bool SimulatedSecondaryNetwork::isReady(std::string_view placementId) const {
    auto it = ready_.find(resolve(placementId));
    return initialized_ && it != ready_.end() && it->second;
}

void SimulatedSecondaryNetwork::load(const std::string& placement, double delaySeconds) {
    // The fault is worked out when the load is asked for, not when it is answered, so metadata set
    // in between counts only from the next load.
    answerLater(delaySeconds, "secondary placement load",
                [this, placement, fault = metaDataFault()](bool filled) {
                    answerLoad(placement, filled, fault);
                });
}

std::string SimulatedSecondaryNetwork::metaDataFault() const {
    if (!childDirectedRequired()) return {};
    std::string lacks;
    if (!metaData_.childDirected) lacks = "the child-directed flag";
    if (!metaData_.nonBehavioral)
        lacks += (lacks.empty() ? "" : " and ") + std::string("the no-behavioural-targeting flag");
    if (lacks.empty()) return {};
    return "Load refused: the game is registered as child-directed and the network was started " +
           ("without " + lacks) + " in its metadata.";
}

void SimulatedSecondaryNetwork::answerLoad(const std::string& placement, bool filled,
                                           const std::string& fault) {
    if (!fault.empty()) {  // refused for good: asking again would be refused again
        notify([&](SecondaryListener& l) { l.onError(fault); });
        return;
    }
    if (!filled) {
        notify([&](SecondaryListener& l) { l.onError(settings().failureMessage); });
        load(placement, retryDelay(retrySeconds_));
        return;
    }
    // Set before the notice, so a listener that asks or shows from within onReady finds the
    // placement ready.
    ready_[placement] = true;
    notify([&](SecondaryListener& l) { l.onReady(placement); });
}

// A refused show still ends with onFinished, after the error, so a listener waiting for the end of
// a show is not left hanging.
void SimulatedSecondaryNetwork::fail(const std::string& placement, std::string message) {
    soon("secondary show failed", [this, placement, message = std::move(message)] {
        notify([&](SecondaryListener& l) { l.onError(message); });
        notify([&](SecondaryListener& l) { l.onFinished(placement, ShowResult::Failed); });
    });
}

void SimulatedSecondaryNetwork::show(std::string_view placementId) {
    // An owned copy, because the callbacks below can outlive the text behind the caller's view.
    const std::string placement = resolve(placementId);
    auto it = ready_.find(placement);
    if (!initialized_) return fail(placement, "The network is not initialised.");
    if (it == ready_.end())
        return fail(placement, "No placement \"" + placement + "\" for this game.");
    if (!it->second) return fail(placement, "Placement \"" + placement + "\" is not ready.");
    // The network has no ad objects: every show goes up as id 0.
    if (!present({.title = (testMode_ ? "Test ad: " : "Ad: ") + placement,
                  .card = Color{0.85f, 0.82f, 1.0f, 1},
                  .closed = [this, placement](bool watched) {
                      const ShowResult result =
                          watched ? ShowResult::Finished : ShowResult::Skipped;
                      soon("secondary show finished", [this, placement, result] {
                          notify([&](SecondaryListener& l) { l.onFinished(placement, result); });
                      });
                      load(placement, settings().latencySeconds);  // used up: loads again
                  }}))
        return fail(placement, "Another placement is on the screen.");
    // Cleared only once the ad is up: a show refused because another is on the screen leaves the
    // placement ready for a later try.
    it->second = false;
    soon("secondary show started",
         [this, placement] { notify([&](SecondaryListener& l) { l.onStarted(placement); }); });
}

}  // namespace al
