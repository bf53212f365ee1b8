/*
 * Imitates an ad network on a clock that tick() sets. A load is posted to worker_ with a due time,
 * the worker draws whether it fills, and the answer comes back through queue_ before placements_
 * or the listeners are touched. show() and closeShow() change showing_ at once, while their
 * notices take the same trip from worker to queue. Nothing is ready until initialize() has started
 * the first loads; after that, a load with no fill and the end of a show each start the next one.
 */
#include "ads/networks/simulated_secondary.hpp"

#include <algorithm>

#include "core/game_time.hpp"

namespace al {

// An empty placement list becomes the single placement "fullscreen", so order_ has a front for
// resolve() and defaultPlacement() to return.
SimulatedSecondaryNetwork::SimulatedSecondaryNetwork(const SecondaryNetworkSettings& settings,
                                                     std::shared_ptr<GameThreadQueue> queue,
                                                     bool headless)
    : settings_(settings),
      queue_(std::move(queue)),
      headless_(headless),
      fillRate_(settings.network.fillRate),
      order_(settings.placements.empty() ? std::vector<std::string>{"fullscreen"}
                                         : settings.placements),
      subtitle_("Example Toys"),
      worker_(settings.network.seed) {
    // Every known name has an entry from the start, which lets show() tell an unknown placement
    // from one that is not ready yet.
    for (const std::string& p : order_) placements_[p] = {};
}

SimulatedSecondaryNetwork::~SimulatedSecondaryNetwork() = default;

// Listeners are held by address and not owned: each must stay alive until it is removed. Adding
// one twice has no effect, so it is not told twice.
void SimulatedSecondaryNetwork::addListener(SecondaryListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void SimulatedSecondaryNetwork::removeListener(SecondaryListener& listener) {
    std::erase(listeners_, &listener);
}

// A listener added during a notice is not in the copy and first hears the next one.
template <class F>
void SimulatedSecondaryNetwork::notify(F&& notice) {
    // A copy: a listener may remove itself or another one while being told.
    const std::vector<SecondaryListener*> now = listeners_;
    for (SecondaryListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) notice(*l);
}

void SimulatedSecondaryNetwork::initialize(const std::string& gameId, bool testMode) {
    // The first call wins: a later one changes neither the game id nor the test mode.
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    for (const std::string& p : order_) load(p, settings_.network.latencySeconds);
}

std::string SimulatedSecondaryNetwork::resolve(std::string_view placementId) const {
    return placementId.empty() ? order_.front() : std::string(placementId);
}

bool SimulatedSecondaryNetwork::isReady(std::string_view placementId) const {
    auto it = placements_.find(resolve(placementId));
    return initialized_ && it != placements_.end() && it->second.ready;
}

// Fill rate and metadata fault are read here and captured by value, so the worker's job does not
// read members that may change meanwhile. A later setFillRate() or setMetaData() counts from the
// next load.
void SimulatedSecondaryNetwork::load(const std::string& placement, double delaySeconds) {
    placements_[placement].loading = true;
    const double fill = fillRate_;
    worker_.post(now_ + delaySeconds,
                 [this, placement, fill, fault = metaDataFault()](std::mt19937_64& random) {
                     // The draw is made even for a load that will be refused, so a fault does not
                     // shift the random sequence.
                     const bool filled = SimWorker::uniform(random) < fill;
                     queue_->post("secondary placement load", [this, placement, filled, fault] {
                         answerLoad(placement, filled, fault);
                     });
                 });
}

// With both flags lacking, the text reads "without the child-directed flag and the
// no-behavioural-targeting flag in its metadata."
std::string SimulatedSecondaryNetwork::metaDataFault() const {
    if (!requireChildDirected_) return {};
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
    Placement& p = placements_[placement];
    p.loading = false;
    // Tested before the fill, so a refused load reports its fault whatever the draw was.
    if (!fault.empty()) {  // refused for good: asking again would be refused again
        notify([&](SecondaryListener& l) { l.onError(fault); });
        return;
    }
    // No fill is not final: the same placement is posted again until a draw fills it.
    if (!filled) {
        notify([&](SecondaryListener& l) { l.onError(settings_.network.failureMessage); });
        // At least a second between asks: a tiny setting must not ask (and log) every frame.
        load(placement, settings_.retrySeconds >= kMinRetrySeconds ? settings_.retrySeconds
                                                                   : kMinRetrySeconds);
        return;
    }
    // Set before the notice, so a listener may call show() from onReady().
    p.ready = true;
    notify([&](SecondaryListener& l) { l.onReady(placement); });
}

// `name` is kept as a bare pointer and read later, so pass a string literal. The lambda is mutable
// because a const capture would be copied, not moved.
void SimulatedSecondaryNetwork::soon(const char* name, std::function<void()> event) {
    worker_.post(now_, [this, name, event = std::move(event)](std::mt19937_64&) mutable {
        queue_->post(name, std::move(event));
    });
}

// Both notices travel in one event, error first, so a caller waiting for onFinished() gets an
// answer after a failure too.
void SimulatedSecondaryNetwork::fail(const std::string& placement, std::string message) {
    soon("secondary show failed", [this, placement, message = std::move(message)] {
        notify([&](SecondaryListener& l) { l.onError(message); });
        notify([&](SecondaryListener& l) { l.onFinished(placement, ShowResult::Failed); });
    });
}

void SimulatedSecondaryNetwork::show(std::string_view placementId) {
    const std::string placement = resolve(placementId);
    auto it = placements_.find(placement);
    if (!initialized_) return fail(placement, "The network is not initialised.");
    if (it == placements_.end())
        return fail(placement, "No placement \"" + placement + "\" for this game.");
    // Asking again for the placement on the screen ends here, since its ready flag is already used
    // up.
    if (!it->second.ready) return fail(placement, "Placement \"" + placement + "\" is not ready.");
    if (showing_) return fail(placement, "Another placement is on the screen.");
    it->second.ready = false;  // used up; loads again when the show ends
    // The ad covers the screen from now on; onStarted() follows later through the queue.
    showing_ = Showing{placement, now_, (testMode_ ? "Test ad: " : "Ad: ") + placement};
    soon("secondary show started",
         [this, placement] { notify([&](SecondaryListener& l) { l.onStarted(placement); }); });
}

void SimulatedSecondaryNetwork::closeShow(bool closedItself) {
    if (!showing_) return;
    const Showing s = std::move(*showing_);
    showing_.reset();
    // With adSeconds at 5, closing after 4 s gives Skipped and after 5 s Finished. The epsilon
    // keeps rounding from turning a full view into a skip.
    const bool watched =
        closedItself || now_ - s.shownAtSeconds + kTimeEpsilon >= settings_.network.adSeconds;
    const ShowResult result = watched ? ShowResult::Finished : ShowResult::Skipped;
    soon("secondary show finished", [this, placement = s.placement, result] {
        notify([&](SecondaryListener& l) { l.onFinished(placement, result); });
    });
    load(s.placement, settings_.network.latencySeconds);
}

void SimulatedSecondaryNetwork::tick(double nowSeconds) {
    // Set first, because closeShow() and the loads it posts measure from now_.
    now_ = nowSeconds;
    if (headless_ && showing_ &&
        now_ - showing_->shownAtSeconds + kTimeEpsilon >= settings_.network.autoCloseSeconds)
        closeShow(true);
}

void SimulatedSecondaryNetwork::draw(DrawList& out) const {
    if (showing_)
        sim::drawFullScreen(out, {showing_->title, subtitle_, Color{0.85f, 0.82f, 1.0f, 1}});
}

std::string_view SimulatedSecondaryNetwork::takePointer(const PointerInput& e) {
    enum What { OnCard = 1, OnClose };
    const Vec2 p = Camera::screenToWorld(e.screen);
    if (e.op == PointerOp::Down) {
        if (!showing_) return {};
        const int what = sim::closeButtonBox().contains(p) ? OnClose : OnCard;
        fingers_.hold({e.finger, what, 0});
        return what == OnClose ? "ad close button" : "full-screen ad";
    }
    // A finger taken on the ad stays with it until release, even if the show has ended meanwhile.
    // One that went down elsewhere is not claimed.
    const sim::Fingers::Held* held = fingers_.find(e.finger);
    if (held == nullptr) return {};
    const std::string_view name = held->what == OnClose ? "ad close button" : "full-screen ad";
    if (e.op == PointerOp::Move) return name;
    const sim::Fingers::Held h = *fingers_.release(e.finger);
    // Closing needs both press and release on the button; sliding off it cancels.
    if (h.what == OnClose && showing_ && sim::closeButtonBox().contains(p)) closeShow(false);
    return name;
}

}  // namespace al
