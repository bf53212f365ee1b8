/*
 * Plays a whole ad network inside the game, from the request for an ad to its last event. A load
 * is recorded, checked for faults and posted to the worker, which draws the fill; the answer
 * returns through the queue and finds its object by id in `live_`. Showing a full-screen ad claims
 * the one `showing_` slot, which a tap on the close button or, headless, the clock frees again.
 * Other events take the same road through the worker, so none is raised inside the call that
 * caused it. The ad objects keep a reference to the network, which must outlive them.
 */
#include "ads/networks/simulated_primary.hpp"

#include <cmath>

#include "core/game_time.hpp"

namespace al {
namespace {

// Goes with the settings' failure message when the request was in order but the draw left it
// unfilled.
constexpr int kNoFillCode = 3;
// Besides refused requests, this marks a show that cannot go ahead and a loader that asks for no
// ad format.
constexpr int kInvalidRequestCode = 1;

// The creative the network serves: the same test ad for every request.
constexpr const char* kHeadline = "Test ad: Stacking Blocks";
constexpr const char* kAdvertiser = "Example Toys";
constexpr const char* kCallToAction = "Play";

constexpr Color kIconColour{0.98f, 0.62f, 0.20f, 1};
constexpr Color kImageColour{0.40f, 0.72f, 0.95f, 1};
constexpr Color kAdChoicesColour{0.55f, 0.60f, 0.65f, 1};

}  // namespace

// ---- The native ad -----------------------------------------------------------------------

SimulatedNativeAd::SimulatedNativeAd(std::vector<Texture> images, std::string headline,
                                     std::string advertiser, std::string callToAction)
    : images_(std::move(images)),
      headline_(std::move(headline)),
      advertiser_(std::move(advertiser)),
      callToAction_(std::move(callToAction)) {}

Texture SimulatedNativeAd::iconTexture() const {
    return {"", kIconColour, 128, 128};
}
Texture SimulatedNativeAd::adChoicesLogoTexture() const {
    return {"", kAdChoicesColour, 40, 40};
}

// An invalid object is refused and leaves no trace, so `registrations_` holds just the accepted
// ones, in call order. An object registered twice is listed twice.
bool SimulatedNativeAd::take(const char* part, ObjectId o) {
    if (!o.valid()) return false;
    registrations_.emplace_back(part, o);
    return true;
}

// An invalid object is skipped without ending the loop: three objects with one invalid among them
// give 2.
int SimulatedNativeAd::registerImageObjects(const std::vector<ObjectId>& objects) {
    int taken = 0;
    for (ObjectId o : objects) taken += take("image", o) ? 1 : 0;
    return taken;
}

// ---- Objects the network hands out -------------------------------------------------------

// Every ad object enrols with the network under an id; events find it again by that id on the
// game thread, so an object destroyed or released meanwhile gets none.
class SimulatedPrimaryNetwork::Registered {
   public:
    // The derived object is not built yet when this runs, so enrol() may store the pointer but
    // must not call loadAnswered() or cast it to its final type.
    explicit Registered(SimulatedPrimaryNetwork& net) : net_(net), id_(net.enrol(*this)) {}
    // Erasing an id that is already gone does nothing, so this is harmless after a destroy() that
    // has forgotten it.
    virtual ~Registered() { net_.forget(id_); }
    // A copy would carry the same id, and its destructor would take the original out of `live_`.
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

    // The answer to a load: filled, or failed with `error`.
    virtual void loadAnswered(bool filled, const AdError& error) = 0;

   protected:
    SimulatedPrimaryNetwork& net_;
    // Posted events capture this id rather than `this`, since the object may be gone by the time
    // they run.
    const std::uint64_t id_;
};

// A banner has no show step: a filled load puts it on the screen, where it stays until it is
// destroyed or released.
class SimulatedPrimaryNetwork::Banner final : public BannerView, public Registered {
   public:
    Banner(SimulatedPrimaryNetwork& net, std::string adUnitId, BannerPosition position)
        : Registered(net), unit_(std::move(adUnitId)), position_(position) {}

    void loadAd(const AdRequest& request) override {
        if (destroyed_) return;
        net_.record("banner", unit_, request);
        net_.answerLoadLater(id_, net_.requestFault(unit_, request));
    }
    void destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        shown_ = false;
        // An answer or event still on its way now finds nobody and is dropped.
        net_.forget(id_);
    }
    void loadAnswered(bool filled, const AdError& error) override {
        if (!filled) {
            // `shown_` is left alone, so a failed reload keeps the banner that is already on the
            // screen.
            onAdFailedToLoad.raise(error);
            return;
        }
        // Set before the event, so that a handler which destroys the banner has the last word on
        // `shown_`.
        shown_ = true;
        onAdLoaded.raise();
    }

    const std::string unit_;
    const BannerPosition position_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class SimulatedPrimaryNetwork::Interstitial final : public InterstitialAd, public Registered {
   public:
    Interstitial(SimulatedPrimaryNetwork& net, std::string adUnitId)
        : Registered(net), unit_(std::move(adUnitId)) {}

    void loadAd(const AdRequest& request) override {
        if (destroyed_) return;
        net_.record("interstitial", unit_, request);
        // A new load gives up the ad in hand: isLoaded() is false until a filled answer comes.
        loaded_ = false;
        net_.answerLoadLater(id_, net_.requestFault(unit_, request));
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        // The loaded check comes first because present() claims the screen when it succeeds. If
        // another ad holds the screen, `loaded_` stays true and this one can be shown later.
        if (!loaded_ || !net_.present(id_, FullScreenKind::Interstitial, "Test interstitial"))
            return;
        loaded_ = false;  // used up
        net_.soon("interstitial opened", [n = &net_, id = id_] {
            if (auto* a = n->find<Interstitial>(id)) a->onAdOpening.raise();
        });
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        net_.forget(id_);
    }
    void loadAnswered(bool filled, const AdError& error) override {
        if (!filled) {
            onAdFailedToLoad.raise(error);
            return;
        }
        loaded_ = true;
        onAdLoaded.raise();
    }

   private:
    const std::string unit_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

// There is no destroy() here; releasing the object ends it, through the base destructor. Unlike
// the interstitial, it reports a refused show with an event.
class SimulatedPrimaryNetwork::Rewarded final : public RewardedAd, public Registered {
   public:
    Rewarded(SimulatedPrimaryNetwork& net, std::string adUnitId)
        : Registered(net), unit_(std::move(adUnitId)) {}

    void loadAd(const AdRequest& request) override {
        net_.record("rewarded", unit_, request);
        loaded_ = false;
        net_.answerLoadLater(id_, net_.requestFault(unit_, request));
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) return failToShow("The ad is not ready to be shown.");
        // A refusal here keeps `loaded_`, so the same ad can be tried again once the screen is
        // free.
        if (!net_.present(id_, FullScreenKind::Rewarded, "Test rewarded ad"))
            return failToShow("Another full-screen ad is on the screen.");
        loaded_ = false;
        net_.soon("rewarded opening", [n = &net_, id = id_] {
            if (auto* a = n->find<Rewarded>(id)) a->onAdOpening.raise();
        });
    }
    void loadAnswered(bool filled, const AdError& error) override {
        if (!filled) {
            onAdFailedToLoad.raise(error);
            return;
        }
        loaded_ = true;
        onAdLoaded.raise();
    }

   private:
    // Posted rather than raised at once, so the caller has returned from show() before its failure
    // handler runs. The message travels by value because the ad may be released first.
    void failToShow(std::string message) {
        net_.soon("rewarded failed to show", [n = &net_, id = id_, message = std::move(message)] {
            if (auto* a = n->find<Rewarded>(id))
                a->onAdFailedToShow.raise(AdError{message, kInvalidRequestCode});
        });
    }
    const std::string unit_;
    bool loaded_ = false;
};

// Made already loaded by answerRewardedInterstitial(), and good for one show. It must be owned by
// a shared_ptr, or shared_from_this() in show() would throw.
class SimulatedPrimaryNetwork::RewardedInterstitial final
    : public RewardedInterstitialAd,
      public Registered,
      public std::enable_shared_from_this<RewardedInterstitial> {
   public:
    explicit RewardedInterstitial(SimulatedPrimaryNetwork& net) : Registered(net) {}

    void show(std::function<void(const Reward&)> userEarnedReward) override {
        // Tested before present(), so a second show cannot claim the screen. `shown_` is set only
        // after present() succeeds, which leaves a refused ad usable.
        if (shown_) return failToPresent("The ad has already been shown.");
        if (!net_.present(id_, FullScreenKind::RewardedInterstitial, "Test rewarded interstitial"))
            return failToPresent("Another full-screen ad is on the screen.");
        shown_ = true;
        earned_ = std::move(userEarnedReward);
        // The game may drop its own pointer while the ad is up. Without this one the ad would
        // leave `live_`, and its reward and dismissal would find nobody.
        net_.presenting_[id_] = shared_from_this();
        net_.soon("rewarded interstitial presented", [n = &net_, id = id_] {
            if (auto* a = n->find<RewardedInterstitial>(id)) a->onAdDidPresent.raise();
        });
        // The impression is paid for as it is shown.
        net_.soon("rewarded interstitial paid", [n = &net_, id = id_] {
            if (auto* a = n->find<RewardedInterstitial>(id))
                a->onPaidEvent.raise(AdValue{1500, "USD", 1});
        });
    }
    void loadAnswered(bool, const AdError&) override {}  // handed out loaded

    // Public because closeFullScreen() reads it when the reward is due. It may be empty, which is
    // checked there.
    std::function<void(const Reward&)> earned_;

   private:
    void failToPresent(std::string message) {
        net_.soon("rewarded interstitial failed to present",
                  [n = &net_, id = id_, message = std::move(message)] {
                      if (auto* a = n->find<RewardedInterstitial>(id))
                          a->onAdFailedToPresent.raise(AdError{message, kInvalidRequestCode});
                  });
    }
    bool shown_ = false;
};

class SimulatedPrimaryNetwork::Loader final : public NativeAdLoader, public Registered {
   public:
    Loader(SimulatedPrimaryNetwork& net, const NativeAdLoaderOptions& options)
        : Registered(net), unit_(options.adUnitId), forNativeAd_(options.forNativeAd) {}

    void loadAd(const AdRequest& request) override {
        net_.record("native", unit_, request);
        // A count and not a flag, because loads may overlap: after two loads and one answer it is
        // 1, and the loader is still loading.
        ++outstanding_;
        net_.answerLoadLater(id_, net_.requestFault(unit_, request));
    }
    bool isLoading() const override { return outstanding_ > 0; }
    void loadAnswered(bool filled, const AdError& error) override {
        // Lowered before any event is raised, so a handler that asks isLoading() or starts another
        // load finds the right count.
        --outstanding_;
        // Tested ahead of the fill, so such a loader fails even when the draw was in its favour.
        if (!forNativeAd_) {
            onAdFailedToLoad.raise(
                AdError{"The loader asks for no ad format.", kInvalidRequestCode});
            return;
        }
        if (!filled) {
            onAdFailedToLoad.raise(error);
            return;
        }
        // A negative setting counts as none; cast to `size_t` unclamped, -1 would ask for an
        // enormous vector.
        const int images = std::max(0, net_.settings_.nativeImages);
        std::vector<Texture> textures(static_cast<std::size_t>(images),
                                      Texture{"", kImageColour, 1200, 627});
        // Each filled answer makes a new ad, which holds no reference to the network or the
        // loader.
        const std::shared_ptr<NativeAd> ad = std::make_shared<SimulatedNativeAd>(
            std::move(textures), kHeadline, kAdvertiser, kCallToAction);
        onNativeAdLoaded.raise(ad);
    }

   private:
    const std::string unit_;
    const bool forNativeAd_;
    int outstanding_ = 0;
};

// ---- The network -------------------------------------------------------------------------

SimulatedPrimaryNetwork::SimulatedPrimaryNetwork(const PrimaryNetworkSettings& settings,
                                                 std::shared_ptr<GameThreadQueue> queue,
                                                 bool headless)
    : settings_(settings),
      queue_(std::move(queue)),
      headless_(headless),
      fillRate_(settings.network.fillRate),
      bannerText_(std::string("Test ad: ") + kAdvertiser + " - " + kCallToAction),
      subtitle_(kAdvertiser),
      worker_(settings.network.seed) {}

// Members go in reverse order of declaration. The worker stops first; then `presenting_` may
// release ads whose destructors call forget(), so `live_` has to be still there, and it is, being
// declared earlier.
SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() = default;

// Ids are never reused, so a late event cannot reach a newer object by mistake. They only rise,
// which keeps `live_` in creation order for drawing and touches.
std::uint64_t SimulatedPrimaryNetwork::enrol(Registered& r) {
    const std::uint64_t id = nextId_++;
    live_[id] = &r;
    return id;
}

// Null means either that the object is gone or that it is of another type; `find<Registered>`
// accepts every kind. Handlers may destroy the object, so look it up again for each event instead
// of keeping the pointer.
template <class T>
T* SimulatedPrimaryNetwork::find(std::uint64_t id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : dynamic_cast<T*>(it->second);
}

// Callers record before the request is checked, so refused requests are listed too. The time is
// that of the latest tick().
void SimulatedPrimaryNetwork::record(const char* kind, const std::string& adUnitId,
                                     const AdRequest& request) {
    if (keepRequests_) requests_.push_back({kind, adUnitId, request.testDevices, now_, request});
}

// The size has no effect on the simulated banner.
std::unique_ptr<BannerView> SimulatedPrimaryNetwork::createBanner(const std::string& adUnitId,
                                                                  BannerSize,
                                                                  BannerPosition position) {
    return std::make_unique<Banner>(*this, adUnitId, position);
}

std::unique_ptr<InterstitialAd> SimulatedPrimaryNetwork::createInterstitial(
    const std::string& adUnitId) {
    return std::make_unique<Interstitial>(*this, adUnitId);
}

std::unique_ptr<RewardedAd> SimulatedPrimaryNetwork::createRewarded(const std::string& adUnitId) {
    return std::make_unique<Rewarded>(*this, adUnitId);
}

std::unique_ptr<NativeAdLoader> SimulatedPrimaryNetwork::createNativeAdLoader(
    const NativeAdLoaderOptions& options) {
    return std::make_unique<Loader>(*this, options);
}

// No ad object exists yet, so the callback waits in `waiting_` under a token from the same counter
// as the ids. The ad is made only once the answer is a filled one.
void SimulatedPrimaryNetwork::loadRewardedInterstitial(const std::string& adUnitId,
                                                       const AdRequest& request,
                                                       RewardedInterstitialLoaded done) {
    record("rewarded interstitial", adUnitId, request);
    const std::uint64_t token = nextId_++;
    waiting_[token] = std::move(done);
    // Read now, on the game thread: the worker never touches `fillRate_`, and a later
    // setFillRate() does not change requests already made.
    const double fill = fillRate_;
    worker_.post(
        now_ + settings_.network.latencySeconds,
        [this, token, fill, fault = requestFault(adUnitId, request)](std::mt19937_64& random) {
            // The draw lies in [0, 1), so a rate of 1 fills every time and 0 never does. A faulty
            // request draws as well, so a refusal does not shift the random sequence for the loads
            // after it.
            const bool filled = SimWorker::uniform(random) < fill;
            queue_->post("rewarded interstitial load", [this, token, filled, fault] {
                answerRewardedInterstitial(token, filled, fault);
            });
        });
}

// Worked out when the request is made, though the refusal arrives only after the latency. An empty
// unit id is refused whether or not child-directed flags are required.
std::string SimulatedPrimaryNetwork::requestFault(const std::string& adUnitId,
                                                  const AdRequest& request) const {
    if (adUnitId.empty()) return "Invalid request: the ad unit id is empty.";
    if (!requireChildDirected_) return {};
    std::string lacks;
    auto lack = [&](bool missing, const char* what) {
        // The comma goes in front of every item but the first: a request without the first and
        // last flags gives "the child-directed treatment tag, the request for non-personalised
        // ads".
        if (missing) lacks += (lacks.empty() ? "" : ", ") + std::string(what);
    };
    lack(!request.tagForChildDirectedTreatment, "the child-directed treatment tag");
    lack(!request.tagForUnderAgeOfConsent, "the under-age-of-consent tag");
    lack(request.maxAdContentRating != "G", "the maximum content rating \"G\"");
    lack(!request.nonPersonalizedAds, "the request for non-personalised ads");
    if (lacks.empty()) return {};
    return "Request refused: the app is registered as child-directed and the request lacks " +
           lacks + ".";
}

// answerLoad() builds this for filled answers too, where the receivers ignore it.
AdError SimulatedPrimaryNetwork::failure(const std::string& fault) const {
    if (!fault.empty()) return {fault, kInvalidRequestCode};
    return {settings_.network.failureMessage, kNoFillCode};
}

void SimulatedPrimaryNetwork::answerLoadLater(std::uint64_t id, std::string fault) {
    // The decision is the worker's; the answer is the game thread's, found again by id.
    const double fill = fillRate_;
    // With a latency of 0.5, a load asked for at 10.0 is decided in the first runDue() at 10.5 or
    // later. The job carries values and an id, never a pointer to the ad.
    worker_.post(now_ + settings_.network.latencySeconds,
                 [this, id, fill, fault = std::move(fault)](std::mt19937_64& random) {
                     const bool filled = SimWorker::uniform(random) < fill;
                     queue_->post("primary ad load",
                                  [this, id, filled, fault] { answerLoad(id, filled, fault); });
                 });
}

// A fault overrules a lucky draw. The handlers may destroy the object, so nothing of it is used
// after the call.
void SimulatedPrimaryNetwork::answerLoad(std::uint64_t id, bool filled, const std::string& fault) {
    if (Registered* r = find<Registered>(id))
        r->loadAnswered(filled && fault.empty(), failure(fault));
}

void SimulatedPrimaryNetwork::answerRewardedInterstitial(std::uint64_t token, bool filled,
                                                         const std::string& fault) {
    auto it = waiting_.find(token);
    if (it == waiting_.end()) return;
    // Taken out and erased before the call, so the callback runs once and is free to start another
    // load.
    const RewardedInterstitialLoaded done = std::move(it->second);
    waiting_.erase(it);
    if (filled && fault.empty()) {
        done(std::make_shared<RewardedInterstitial>(*this), nullptr);
    } else {
        // Exactly one of the two arguments is non-null. The error lives on this stack frame, so
        // the callback must not keep the pointer.
        const AdError error = failure(fault);
        done(nullptr, &error);
    }
}

// Due at once, so it runs in the next runDue(), and events posted in the same frame run there in
// posting order. No random draw is used. `name` is kept as a bare pointer until then, so pass a
// string literal.
void SimulatedPrimaryNetwork::soon(const char* name, std::function<void()> event) {
    worker_.post(now_, [this, name, event = std::move(event)](std::mt19937_64&) mutable {
        queue_->post(name, std::move(event));
    });
}

// One slot serves all three kinds. On false nothing has changed; on true the clock for the reward
// and the automatic close starts at `now_`.
bool SimulatedPrimaryNetwork::present(std::uint64_t id, FullScreenKind kind, std::string title) {
    if (showing_) return false;
    showing_ = Showing{id, kind, now_, std::move(title)};
    return true;
}

void SimulatedPrimaryNetwork::closeFullScreen(bool closedItself) {
    if (!showing_) return;
    // Moved out and the slot freed before any event is posted, so a handler of the closing event
    // can show the next ad.
    const Showing s = std::move(*showing_);
    showing_.reset();
    // With `adSeconds` at 5, an ad shown at 10.0 and closed by hand at 13.0 earns nothing, while
    // at 15.0 it does. The epsilon forgives rounding in the frame times. An ad that closed itself
    // counts as watched, however long it was up.
    const bool watched =
        closedItself || now_ - s.shownAtSeconds + kTimeEpsilon >= settings_.network.adSeconds;
    const std::uint64_t id = s.id;
    const Reward reward{settings_.rewardType, settings_.rewardAmount};
    switch (s.kind) {
        case FullScreenKind::Interstitial:
            soon("interstitial closed", [this, id] {
                if (auto* a = find<Interstitial>(id)) a->onAdClosed.raise();
            });
            return;
        // The reward is posted ahead of the closing event, so the game knows of it when the ad
        // closes.
        case FullScreenKind::Rewarded:
            if (watched)
                soon("rewarded reward", [this, id, reward] {
                    if (auto* a = find<Rewarded>(id)) a->onUserEarnedReward.raise(reward);
                });
            soon("rewarded closed", [this, id] {
                if (auto* a = find<Rewarded>(id)) a->onAdClosed.raise();
            });
            return;
        case FullScreenKind::RewardedInterstitial:
            if (watched)
                soon("rewarded interstitial reward", [this, id, reward] {
                    auto* a = find<RewardedInterstitial>(id);
                    if (a == nullptr || !a->earned_) return;
                    const auto earned = a->earned_;  // the call may release the ad
                    earned(reward);
                });
            // This must stay behind the reward: it drops the pointer that may be the last one
            // keeping the ad alive.
            soon("rewarded interstitial dismissed", [this, id] {
                if (auto* a = find<RewardedInterstitial>(id)) a->onAdDidDismiss.raise();
                presenting_.erase(id);  // may release the ad: nothing of it is used after
            });
            return;
    }
}

// Each event looks the banner up afresh, so if a handler of the first destroys it, the other two
// are dropped.
void SimulatedPrimaryNetwork::clickBanner(std::uint64_t id) {
    // A tap on a banner would open the advertiser's page; the simulation only reports it.
    soon("banner opened", [this, id] {
        if (auto* b = find<Banner>(id)) b->onAdOpening.raise();
    });
    soon("banner leaving application", [this, id] {
        if (auto* b = find<Banner>(id)) b->onAdLeavingApplication.raise();
    });
    soon("banner closed", [this, id] {
        if (auto* b = find<Banner>(id)) b->onAdClosed.raise();
    });
}

// Sets the time that requests and events are stamped with, so it belongs ahead of runDue() in a
// frame: an automatic close posted here is then due in that same frame. Without `headless_`, only
// a touch closes a full-screen ad.
void SimulatedPrimaryNetwork::tick(double nowSeconds) {
    now_ = nowSeconds;
    if (headless_ && showing_ &&
        now_ - showing_->shownAtSeconds + kTimeEpsilon >= settings_.network.autoCloseSeconds)
        closeFullScreen(true);
}

int SimulatedPrimaryNetwork::liveBanners() const {
    int n = 0;
    for (const auto& [id, r] : live_) n += dynamic_cast<const Banner*>(r) != nullptr ? 1 : 0;
    return n;
}

// destroy() takes a banner out of `live_`, so no test for destroyed ones is needed.
int SimulatedPrimaryNetwork::bannersOnScreen() const {
    int n = 0;
    for (const auto& [id, r] : live_)
        if (const auto* b = dynamic_cast<const Banner*>(r); b != nullptr && b->shown_) ++n;
    return n;
}

// Banners come first, in creation order, so a newer one lies over an older one in the same place
// and the full-screen ad covers them all.
void SimulatedPrimaryNetwork::draw(DrawList& out) const {
    for (const auto& [id, r] : live_)
        if (const auto* b = dynamic_cast<const Banner*>(r); b != nullptr && b->shown_)
            sim::drawBanner(out, b->position_, bannerText_);
    if (showing_) {
        const Color card = showing_->kind == FullScreenKind::Interstitial
                               ? Color{1.0f, 0.93f, 0.70f, 1}
                               : Color{0.78f, 0.93f, 0.78f, 1};
        sim::drawFullScreen(out, {showing_->title, subtitle_, card});
    }
}

// Returns the name of the part that takes the pointer, or an empty view when the pointer is not
// the ads' concern. A finger belongs to the part it went down on until it is released, and acts
// only if it also comes up there.
std::string_view SimulatedPrimaryNetwork::takePointer(const PointerInput& e) {
    enum What { OnCard = 1, OnClose, OnBanner };
    auto nameOf = [](int what) -> std::string_view {
        return what == OnBanner  ? "banner ad"
               : what == OnClose ? "ad close button"
                                 : "full-screen ad";
    };
    const Vec2 p = Camera::screenToWorld(e.screen);
    if (e.op == PointerOp::Down) {
        // A full-screen ad takes every new touch; otherwise a banner takes those on it.
        if (showing_) {
            // Everything outside the close button counts as the card, so no new touch gets past a
            // full-screen ad.
            const int what = sim::closeButtonBox().contains(p) ? OnClose : OnCard;
            fingers_.hold({e.finger, what, showing_->id});
            return nameOf(what);
        }
        // Newest first, the reverse of the drawing order, so the banner on top gets the touch.
        for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
            const auto* b = dynamic_cast<const Banner*>(it->second);
            if (b == nullptr || !b->shown_ || !sim::bannerBox(b->position_).contains(p)) continue;
            fingers_.hold({e.finger, OnBanner, it->first});
            return nameOf(OnBanner);
        }
        return {};
    }
    const sim::Fingers::Held* held = fingers_.find(e.finger);
    // A finger that went down elsewhere is not taken over when it slides onto an ad.
    if (held == nullptr) return {};
    const std::string_view name = nameOf(held->what);
    // A held finger stays taken even after it slides off the ad.
    if (e.op == PointerOp::Move) return name;
    // Copied out, since `held` must not be used once the finger is released. The find() above has
    // shown that there is something to release.
    const sim::Fingers::Held h = *fingers_.release(e.finger);
    // The screen may have changed hands during the press, and a press begun on one ad must not
    // close or click another.
    const bool sameAd = showing_ && showing_->id == h.id;
    if (h.what == OnClose && sameAd && sim::closeButtonBox().contains(p)) {
        // `sameAd` stands ahead of the kind test because it also proves that `showing_` is set. A
        // tap on the card of a rewarded ad does nothing.
        closeFullScreen(false);
    } else if (h.what == OnCard && sameAd && showing_->kind == FullScreenKind::Interstitial &&
               sim::cardBox().contains(p)) {
        soon("interstitial leaving application", [this, id = h.id] {
            if (auto* a = find<Interstitial>(id)) a->onAdLeavingApplication.raise();
        });
    } else if (h.what == OnBanner) {
        // Looked up again because the banner may have been destroyed while the finger was down.
        if (const auto* b = find<Banner>(h.id);
            b != nullptr && sim::bannerBox(b->position_).contains(p))
            clickBanner(h.id);
    }
    return name;
}

}  // namespace al
