/*
 * Implements the primary SDK's ad objects on top of the shared simulated life cycle. Loadable ads
 * and native loaders enrol under an id, and load() sends back that id with the fill decision, so
 * the answer reaches the object only if it is still in live_. A rewarded interstitial has no
 * object until its load succeeds, so its callback waits under a token instead. Showing goes
 * through present(), and the closures given to it name the network and the id, never the ad
 * object. SDK events are mostly raised through raiseSoon(), which looks the id up again on
 * delivery.
 */
#include "ads/networks/simulated_primary.hpp"

#include <algorithm>

#include "ads/networks/sim_screen.hpp"

namespace al {
namespace {

// The creative the network serves: the same test ad for every request.
constexpr const char* kHeadline = "Test ad: Stacking Blocks";
constexpr const char* kCallToAction = "Play";

constexpr Color kIconColour{0.98f, 0.62f, 0.20f, 1};
constexpr Color kImageColour{0.40f, 0.72f, 0.95f, 1};
constexpr Color kAdChoicesColour{0.55f, 0.60f, 0.65f, 1};
constexpr Color kInterstitialCard{1.0f, 0.93f, 0.70f, 1};
constexpr Color kRewardedCard{0.78f, 0.93f, 0.78f, 1};

constexpr const char* kOtherAdUp = "Another full-screen ad is on the screen.";

}  // namespace

// ---- The native ad -----------------------------------------------------------------------

SimulatedNativeAd::SimulatedNativeAd(std::vector<Texture> images) : images_(std::move(images)) {}

Texture SimulatedNativeAd::iconTexture() const {
    return {"", kIconColour, 128, 128};
}
Texture SimulatedNativeAd::adChoicesLogoTexture() const {
    return {"", kAdChoicesColour, 40, 40};
}
std::string SimulatedNativeAd::headlineText() const {
    return kHeadline;
}
std::string SimulatedNativeAd::callToActionText() const {
    return kCallToAction;
}
std::string SimulatedNativeAd::advertiserText() const {
    return std::string(sim::kTestAdvertiser);
}

// Refuses an invalid id without recording it. Repeats are not filtered: registering the same
// object twice leaves two entries, in call order.
bool SimulatedNativeAd::take(const char* part, ObjectId o) {
    if (!o.valid()) return false;
    registrations_.emplace_back(part, o);
    return true;
}

// Returns how many were accepted, not how many were passed: three objects of which one is invalid
// give 2, and the valid ones after it are still taken.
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
    // Enrolling stores only the address. The derived part is not built yet at this point, so
    // enrol() must not call virtual methods on the object or cast it.
    explicit Registered(SimulatedPrimaryNetwork& net) : net_(net), id_(net.enrol(*this)) {}
    // Keeps live_ free of dangling pointers. Erasing an id that destroyNow() already removed does
    // nothing. The network has to outlive its ad objects, since this reaches back into it.
    virtual ~Registered() { net_.forget(id_); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

    // The answer to a load: filled, or failed with `error`.
    virtual void loadAnswered(bool filled, const AdError& error) = 0;
    std::uint64_t id() const { return id_; }

   protected:
    SimulatedPrimaryNetwork& net_;
    const std::uint64_t id_;
};

// A banner, an interstitial or a rewarded ad: loaded for its unit, loaded or failed, and
// (but the banner) shown once per load.
template <class Sdk>
class SimulatedPrimaryNetwork::Loadable : public Sdk, public Registered {
   public:
    Loadable(SimulatedPrimaryNetwork& net, const char* kind, std::string adUnitId)
        : Registered(net), kind_(kind), unit_(std::move(adUnitId)) {}

    void loadAd(const AdRequest& request) override {
        if (destroyed_) return;
        // A new load gives up the ad at hand: loaded() is false from here until a fill arrives,
        // and a banner leaves the screen for that time.
        loaded_ = false;
        net_.load(*this, kind_, unit_, request);
    }
    void loadAnswered(bool filled, const AdError& error) override {
        if (!filled) {
            this->onAdFailedToLoad.raise(error);
            return;
        }
        // Set before the event is raised, so a handler that calls show() straight from onAdLoaded
        // finds the ad ready.
        loaded_ = true;
        this->onAdLoaded.raise();
    }
    bool loaded() const { return loaded_; }

   protected:
    // Off the screen for good: no more events.
    void destroyNow() {
        // Leaving live_ is what silences the ad: answers and events already on their way look up
        // the id and find nothing. A second call changes nothing, and loadAd() does nothing from
        // now on.
        destroyed_ = true;
        loaded_ = false;
        net_.forget(id_);
    }
    // Up on the screen for the player to close: false when another full-screen ad is up.
    // Used up once shown.
    bool putUp(const char* title, Color card, std::function<void(bool watched)> closed,
               std::function<void()> tapped = {}) {
        if (!net_.present({.id = id_,
                           .title = title,
                           .card = card,
                           .closed = std::move(closed),
                           .tapped = std::move(tapped)}))
            return false;
        // Cleared only once present() has accepted the ad, so a refused show leaves it loaded for
        // another try.
        loaded_ = false;
        return true;
    }

    const char* const kind_;
    const std::string unit_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

class SimulatedPrimaryNetwork::Banner final : public Loadable<BannerView> {
   public:
    Banner(SimulatedPrimaryNetwork& net, std::string adUnitId)
        : Loadable(net, "banner", std::move(adUnitId)) {}
    void destroy() override {
        if (!destroyed_) destroyNow();
    }
};

class SimulatedPrimaryNetwork::Interstitial final : public Loadable<InterstitialAd> {
   public:
    Interstitial(SimulatedPrimaryNetwork& net, std::string adUnitId)
        : Loadable(net, "interstitial", std::move(adUnitId)) {}

    bool isLoaded() const override { return loaded_; }
    void show() override {
        // The closures below copy the network pointer and the id instead of `this`, because the
        // player may close or tap the ad after the app has released this object. raiseSoon() then
        // finds no such id and raises nothing.
        SimulatedPrimaryNetwork* n = &net_;
        const std::uint64_t id = id_;
        auto closed = [n, id](bool) {
            n->raiseSoon<Interstitial>("interstitial closed", id, &Interstitial::onAdClosed);
        };
        // A tap on the ad would open the advertiser's page; the simulation only reports it.
        auto tapped = [n, id] {
            n->raiseSoon<Interstitial>("interstitial leaving application", id,
                                       &Interstitial::onAdLeavingApplication);
        };
        // Being not loaded or finding the screen taken ends the call without an event, unlike the
        // rewarded ad, which reports both.
        if (!loaded_ || !putUp("Test interstitial", kInterstitialCard, closed, tapped)) return;
        n->raiseSoon<Interstitial>("interstitial opened", id, &Interstitial::onAdOpening);
    }
    void destroy() override { destroyNow(); }
};

class SimulatedPrimaryNetwork::Rewarded final : public Loadable<RewardedAd> {
   public:
    Rewarded(SimulatedPrimaryNetwork& net, std::string adUnitId)
        : Loadable(net, "rewarded", std::move(adUnitId)) {}

    bool isLoaded() const override { return loaded_; }
    void show() override {
        SimulatedPrimaryNetwork* n = &net_;
        const std::uint64_t id = id_;
        // The failure is raised later through the queue, so the app's handler does not run inside
        // its own call to show().
        if (!loaded_) return failToShow("The ad is not ready to be shown.");
        // The reward is posted ahead of the closing event, and only for a watched ad. If adSeconds
        // were 5, closing after 3 seconds would give onAdClosed alone, and closing after 6 would
        // give onUserEarnedReward as well.
        auto closed = [n, id](bool watched) {
            if (watched)
                n->raiseSoon<Rewarded>("rewarded reward", id, &Rewarded::onUserEarnedReward,
                                       n->reward());
            n->raiseSoon<Rewarded>("rewarded closed", id, &Rewarded::onAdClosed);
        };
        if (!putUp("Test rewarded ad", kRewardedCard, closed)) return failToShow(kOtherAdUp);
        n->raiseSoon<Rewarded>("rewarded opening", id, &Rewarded::onAdOpening);
    }

   private:
    void failToShow(std::string message) {
        net_.raiseSoon<Rewarded>("rewarded failed to show", id_, &Rewarded::onAdFailedToShow,
                                 AdError{std::move(message)});
    }
};

// Handed out loaded; shown once.
class SimulatedPrimaryNetwork::RewardedInterstitial final
    : public RewardedInterstitialAd,
      public Registered,
      public std::enable_shared_from_this<RewardedInterstitial> {
   public:
    explicit RewardedInterstitial(SimulatedPrimaryNetwork& net) : Registered(net) {}

    void show(std::function<void(const Reward&)> userEarnedReward) override {
        if (shown_) return failToPresent("The ad has already been shown.");
        SimulatedPrimaryNetwork* n = &net_;
        const std::uint64_t id = id_;
        // present() comes before any change of state: when the screen is taken, shown_ stays false
        // and the same ad can be shown later, with a reward callback passed anew.
        if (!n->present({.id = id,
                         .title = "Test rewarded interstitial",
                         .card = kRewardedCard,
                         .closed = [n, id](bool watched) { closed(*n, id, watched); }}))
            return failToPresent(kOtherAdUp);
        shown_ = true;
        earned_ = std::move(userEarnedReward);
        // From here the network shares ownership, so the app may drop its pointer while the ad is
        // up and still get the reward and the dismissal. shared_from_this() needs the object to be
        // held by a shared_ptr already, as answerRewardedInterstitial() makes it.
        n->presenting_[id] = shared_from_this();
        n->raiseSoon<RewardedInterstitial>("rewarded interstitial presented", id,
                                           &RewardedInterstitial::onAdDidPresent);
        // The impression is paid for as it is shown.
        n->raiseSoon<RewardedInterstitial>("rewarded interstitial paid", id,
                                           &RewardedInterstitial::onPaidEvent,
                                           AdValue{1500, "USD", 1});
    }
    void loadAnswered(bool, const AdError&) override {}  // handed out loaded

   private:
    // Static, working from the network and the id, so it needs no pointer to the ad. The reward is
    // posted before the dismissal because the dismissal drops the network's hold on the ad, after
    // which the lookup for the reward could fail.
    static void closed(SimulatedPrimaryNetwork& n, std::uint64_t id, bool watched) {
        if (watched)
            n.soon("rewarded interstitial reward", [&n, id, reward = n.reward()] {
                auto* a = n.find<RewardedInterstitial>(id);
                // The app may have passed an empty callback to show(); calling it would throw.
                if (a == nullptr || !a->earned_) return;
                const auto earned = a->earned_;  // the call may release the ad
                earned(reward);
            });
        // Posted whether or not a reward was due. The event is raised before the erase, since the
        // entry in presenting_ may be the last owner and its destruction also removes the id from
        // live_.
        n.soon("rewarded interstitial dismissed", [&n, id] {
            if (auto* a = n.find<RewardedInterstitial>(id)) a->onAdDidDismiss.raise();
            n.presenting_.erase(id);  // may release the ad: nothing of it is used after
        });
    }
    void failToPresent(std::string message) {
        net_.raiseSoon<RewardedInterstitial>("rewarded interstitial failed to present", id_,
                                             &RewardedInterstitial::onAdFailedToPresent,
                                             AdError{std::move(message)});
    }
    bool shown_ = false;
    std::function<void(const Reward&)> earned_;
};

// Native ads can be asked for several at a time from one loader, so it counts the loads in flight
// rather than keeping a flag. After two loadAd() calls and one answer, outstanding_ is 1 and
// isLoading() is still true.
class SimulatedPrimaryNetwork::Loader final : public NativeAdLoader, public Registered {
   public:
    Loader(SimulatedPrimaryNetwork& net, const NativeAdLoaderOptions& options)
        : Registered(net), unit_(options.adUnitId), forNativeAd_(options.forNativeAd) {}

    void loadAd(const AdRequest& request) override {
        ++outstanding_;
        net_.load(*this, "native", unit_, request);
    }
    bool isLoading() const override { return outstanding_ > 0; }
    void loadAnswered(bool filled, const AdError& error) override {
        // Counted down before any event, so a handler sees isLoading() false after the last answer
        // and may start a new load from there. Every path below has to come after this line, or
        // the loader would seem busy for ever.
        --outstanding_;
        // Checked ahead of the fill, so a loader made without the native format fails even when
        // the worker decided to fill, and this message replaces the one from the request.
        if (!forNativeAd_) {
            onAdFailedToLoad.raise(AdError{"The loader asks for no ad format."});
            return;
        }
        if (!filled) {
            onAdFailedToLoad.raise(error);
            return;
        }
        // A negative setting is raised to 0 before the cast: -1 turned straight into size_t would
        // ask for an enormous vector. 0 gives an ad without images, and 3 gives three equal
        // textures.
        std::vector<Texture> images(static_cast<std::size_t>(std::max(0, net_.nativeImages_)),
                                    Texture{"", kImageColour, 1200, 627});
        // The loader keeps no reference to the ad; it lives as long as a listener holds on to it.
        onNativeAdLoaded.raise(std::make_shared<SimulatedNativeAd>(std::move(images)));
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
    : SimulatedNetwork(settings.network, std::move(queue), headless),
      rewardType_(settings.rewardType),
      rewardAmount_(settings.rewardAmount),
      nativeImages_(settings.nativeImages),
      bannerText_("Test ad: " + std::string(sim::kTestAdvertiser) + " - " + kCallToAction) {}

// Members go in reverse order, so presenting_ is destroyed before live_. That order matters: an ad
// released with presenting_ calls forget(), which still needs live_.
SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() = default;

// Ids start at 1 and are not reused, so a late event cannot hit a newer object, and 0 stays free
// for pressBanner() to mean no banner. live_ does not own what it points to; the destructor of
// Registered takes the entry out.
std::uint64_t SimulatedPrimaryNetwork::enrol(Registered& r) {
    const std::uint64_t id = nextId_++;
    live_[id] = &r;
    return id;
}

// Null both for an id no longer enrolled and for one that belongs to another kind of ad. The
// pointer is good only until something releases the ad, so look it up again after calling into the
// app.
template <class T>
T* SimulatedPrimaryNetwork::find(std::uint64_t id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : dynamic_cast<T*>(it->second);
}

// `event` is a pointer to a member, applied to whichever object the id yields at delivery. The
// arguments are copied into the closure because the caller's own are gone by then; a reward is
// therefore the one in force when the ad closed.
template <class T, class Event, class... Args>
void SimulatedPrimaryNetwork::raiseSoon(const char* name, std::uint64_t id, Event event,
                                        Args... args) {
    soon(name, [this, id, event, args...] {
        if (T* a = find<T>(id)) (a->*event).raise(args...);
    });
}

// Size and position are ignored, as the simulated banner has one fixed box. The caller owns the
// banner, and destroying it takes its strip off the screen.
std::unique_ptr<BannerView> SimulatedPrimaryNetwork::createBanner(const std::string& adUnitId,
                                                                  BannerSize, BannerPosition) {
    return std::make_unique<Banner>(*this, adUnitId);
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

void SimulatedPrimaryNetwork::record(const char* kind, const std::string& adUnitId,
                                     const AdRequest& request) {
    if (keepRequests_) requests_.push_back({kind, adUnitId, now(), request});
}

void SimulatedPrimaryNetwork::load(Registered& r, const char* kind, const std::string& adUnitId,
                                   const AdRequest& request) {
    record(kind, adUnitId, request);
    // The fault is worked out now and travels with the answer, so turning requireChildDirected()
    // on or off during the wait does not affect this load. A faulty request still waits out the
    // latency and fails even if the worker says filled.
    answerLater(settings().latencySeconds, "primary ad load",
                [this, id = r.id(), fault = requestFault(adUnitId, request)](bool filled) {
                    // Registered is the common base, so one lookup serves banners, interstitials,
                    // rewarded ads and native loaders alike; loadAnswered() does the rest.
                    if (Registered* a = find<Registered>(id))
                        a->loadAnswered(filled && fault.empty(), failure(fault));
                });
}

void SimulatedPrimaryNetwork::loadRewardedInterstitial(const std::string& adUnitId,
                                                       const AdRequest& request,
                                                       RewardedInterstitialLoaded done) {
    record("rewarded interstitial", adUnitId, request);
    // Drawn from the same counter as the ad ids, so a token never equals one. The closure carries
    // only the token, while the app's callback stays in waiting_.
    const std::uint64_t token = nextId_++;
    waiting_[token] = std::move(done);
    answerLater(settings().latencySeconds, "rewarded interstitial load",
                [this, token, fault = requestFault(adUnitId, request)](bool filled) {
                    answerRewardedInterstitial(token, filled, fault);
                });
}

void SimulatedPrimaryNetwork::answerRewardedInterstitial(std::uint64_t token, bool filled,
                                                         const std::string& fault) {
    auto it = waiting_.find(token);
    if (it == waiting_.end()) return;
    // The callback is taken out of the map before it runs, so it may ask for the next ad at once
    // and cannot be called twice for one load.
    const RewardedInterstitialLoaded done = std::move(it->second);
    waiting_.erase(it);
    if (filled && fault.empty()) {
        // Building the ad enrols it. If the callback keeps no copy of the pointer, the ad is
        // destroyed and forgotten as soon as the call ends.
        done(std::make_shared<RewardedInterstitial>(*this), nullptr);
    } else {
        const AdError error = failure(fault);
        // The error lives on this stack frame, so the callback must copy what it wants to keep and
        // not store the pointer.
        done(nullptr, &error);
    }
}

std::string SimulatedPrimaryNetwork::requestFault(const std::string& adUnitId,
                                                  const AdRequest& request) const {
    // An empty unit is refused whether or not child-directed ads are required, and hides any
    // missing flags from the message.
    if (adUnitId.empty()) return "Invalid request: the ad unit id is empty.";
    if (!childDirectedRequired()) return {};
    std::string lacks;
    // Joins what is missing with commas. A request that lacks only the under-age tag and has the
    // rating "PG" ends in: lacks the under-age-of-consent tag, the maximum content rating "G".
    auto lack = [&](bool missing, const char* what) {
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

AdError SimulatedPrimaryNetwork::failure(const std::string& fault) const {
    // An empty fault means the request was in order and simply got no fill, so the message from
    // the settings is used.
    return {fault.empty() ? settings().failureMessage : fault};
}

// ---- Banners on the screen ---------------------------------------------------------------

int SimulatedPrimaryNetwork::liveBanners() const {
    int n = 0;
    for (const auto& [id, r] : live_) n += dynamic_cast<const Banner*>(r) != nullptr ? 1 : 0;
    return n;
}

int SimulatedPrimaryNetwork::bannersOnScreen() const {
    int n = 0;
    // Counted afresh from live_ on every call, so loads, reloads and destroyed banners show up
    // without a separate counter to keep in step.
    for (const auto& [id, r] : live_)
        if (const auto* b = dynamic_cast<const Banner*>(r); b != nullptr && b->loaded()) ++n;
    return n;
}

void SimulatedPrimaryNetwork::drawBanners(DrawList& out) const {
    // One strip per loaded banner, each drawn with the same text.
    for (int i = bannersOnScreen(); i > 0; --i) sim::drawBanner(out, bannerText_);
}

std::uint64_t SimulatedPrimaryNetwork::pressBanner(Vec2 p) {
    if (!sim::bannerBox().contains(p)) return 0;
    // Walks from the highest id down, so the newest loaded banner takes the touch: with 2 and 5
    // loaded, 5 is returned.
    for (auto it = live_.rbegin(); it != live_.rend(); ++it)
        if (const auto* b = dynamic_cast<const Banner*>(it->second); b != nullptr && b->loaded())
            return it->first;
    return 0;
}

void SimulatedPrimaryNetwork::releaseBanner(std::uint64_t id, Vec2 p) {
    // Only a release inside the strip counts as a tap, and a banner destroyed while the finger was
    // down gets no events.
    if (find<Banner>(id) == nullptr || !sim::bannerBox().contains(p)) return;
    // A tap on a banner would open the advertiser's page; the simulation only reports it.
    raiseSoon<Banner>("banner opened", id, &Banner::onAdOpening);
    raiseSoon<Banner>("banner leaving application", id, &Banner::onAdLeavingApplication);
    // No page opens, so nothing would ever report the return to the game; the closing event is
    // posted along with the other two.
    raiseSoon<Banner>("banner closed", id, &Banner::onAdClosed);
}

}  // namespace al
