/*
 * Runs the life of simulated ads: load answers and events go out through the worker and come back
 * by the queue, while showing_ holds at most one full-screen ad. tick() sets now_, from which
 * delays, show times and open durations are measured. present() fills the slot; close() empties
 * it, either on the headless timeout or on a release over the close button. takePointer() ties a
 * finger to what it went down on, so its release acts on that target alone.
 */
#include "ads/networks/simulated_network.hpp"

#include <algorithm>

#include "ads/networks/sim_screen.hpp"
#include "core/game_time.hpp"

namespace al {
namespace {

enum What { OnCard = 1, OnClose, OnBanner };

std::string_view nameOf(int what) {
    return what == OnBanner ? "banner ad" : what == OnClose ? "ad close button" : "full-screen ad";
}

}  // namespace

SimulatedNetwork::SimulatedNetwork(const SimulatedNetworkSettings& settings,
                                   std::shared_ptr<GameThreadQueue> queue, bool headless)
    : settings_(settings),
      queue_(std::move(queue)),
      headless_(headless),
      fillRate_(settings.fillRate),
      worker_(settings.seed) {}

SimulatedNetwork::~SimulatedNetwork() = default;

void SimulatedNetwork::answerLater(double delaySeconds, const char* name,
                                   std::function<void(bool filled)> answer) {
    // The decision is the worker's; the answer is the game thread's.
    const double fill = fillRate_;
    // The rate was copied above, so a later setFillRate() does not change loads already waiting.
    worker_.post(now_ + delaySeconds,
                 [this, name, fill, answer = std::move(answer)](std::mt19937_64& random) mutable {
                     const bool filled = SimWorker::uniform(random) < fill;
                     queue_->post(name, [answer = std::move(answer), filled] { answer(filled); });
                 });
}

void SimulatedNetwork::soon(const char* name, std::function<void()> event) {
    worker_.post(now_, [this, name, event = std::move(event)](std::mt19937_64&) mutable {
        queue_->post(name, std::move(event));
    });
}

bool SimulatedNetwork::present(FullScreen ad) {
    if (showing_) return false;
    showing_ = Showing{std::move(ad), now_};
    return true;
}

void SimulatedNetwork::close(bool closedItself) {
    if (!showing_) return;
    // The ad is moved out and the slot emptied before `closed` runs, so that callback may
    // present() another ad at once.
    const Showing s = std::move(*showing_);
    showing_.reset();
    // With adSeconds at 5, an ad shown at 10 and closed by the player at 13 is not watched; at 15
    // it is. One that closed itself counts as watched whatever its time.
    s.ad.closed(closedItself || now_ - s.shownAtSeconds + kTimeEpsilon >= settings_.adSeconds);
}

void SimulatedNetwork::tick(double nowSeconds) {
    now_ = nowSeconds;
    if (headless_ && showing_ &&
        now_ - showing_->shownAtSeconds + kTimeEpsilon >= settings_.autoCloseSeconds)
        close(true);
}

void SimulatedNetwork::draw(DrawList& out) const {
    drawBanners(out);
    if (showing_)
        sim::drawFullScreen(out, {showing_->ad.title, sim::kTestAdvertiser, showing_->ad.card});
}

std::string_view SimulatedNetwork::takePointer(const PointerInput& e) {
    const Vec2 p = Camera::screenToWorld(e.screen);
    auto byFinger = [&](const Held& h) { return h.finger == e.finger; };
    if (e.op == PointerOp::Down) {
        // A full-screen ad takes every new touch; otherwise a banner takes those on it.
        Held h{e.finger, 0, 0};
        if (showing_) {
            h = {e.finger, sim::closeButtonBox().contains(p) ? OnClose : OnCard, showing_->ad.id};
        } else if (const std::uint64_t banner = pressBanner(p); banner != 0) {
            h = {e.finger, OnBanner, banner};
        } else {
            return {};
        }
        // A second press by the same finger replaces the first, so held_ keeps one entry per
        // finger.
        std::erase_if(held_, byFinger);
        held_.push_back(h);
        return nameOf(h.what);
    }
    auto it = std::find_if(held_.begin(), held_.end(), byFinger);
    if (it == held_.end()) return {};
    const Held h = *it;
    if (e.op == PointerOp::Move) return nameOf(h.what);
    held_.erase(it);
    // The ad may have changed since the press; without the id check an old touch could close its
    // successor.
    const bool sameAd = showing_ && showing_->ad.id == h.id;
    if (h.what == OnClose && sameAd && sim::closeButtonBox().contains(p)) {
        close(false);
    } else if (h.what == OnCard && sameAd && showing_->ad.tapped && sim::cardBox().contains(p)) {
        showing_->ad.tapped();
    } else if (h.what == OnBanner) {
        releaseBanner(h.id, p);
    }
    return nameOf(h.what);
}

}  // namespace al
