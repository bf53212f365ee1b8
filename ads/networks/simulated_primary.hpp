// A simulated primary network that behaves like a phone SDK: requests are answered after a
// latency with a fill decision and a failure message from the settings, decided on the
// network's own thread (SimWorker); every event reaches the game through the GameThreadQueue.
// A loaded banner draws itself as a strip across the screen; a full-screen ad covers the
// screen with its own close button and, headless, closes itself after the set time, which
// goes on while it holds the game (the app's switch on and `pausesGame`).
// Nothing ever leaves the game: a tap on an ad only reports the events.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/ad_settings.hpp"
#include "ads/networks/game_thread_queue.hpp"
#include "ads/networks/primary_sdk.hpp"
#include "ads/networks/sim_screen.hpp"
#include "ads/networks/sim_worker.hpp"

namespace al {

// The native ad the simulated network hands out; tests read what was registered on it.
class SimulatedNativeAd final : public NativeAd {
   public:
    // The views registered, in order: which part ("icon", "adChoices", "headline",
    // "callToAction", "advertiser", "image") and the object.
    using Registration = std::pair<std::string, ObjectId>;

    SimulatedNativeAd(std::vector<Texture> images, std::string headline, std::string advertiser,
                      std::string callToAction);

    Texture iconTexture() const override;
    Texture adChoicesLogoTexture() const override;
    std::vector<Texture> imageTextures() const override { return images_; }
    std::string headlineText() const override { return headline_; }
    std::string callToActionText() const override { return callToAction_; }
    std::string advertiserText() const override { return advertiser_; }

    bool registerIconImageObject(ObjectId o) override { return take("icon", o); }
    bool registerAdChoicesLogoObject(ObjectId o) override { return take("adChoices", o); }
    bool registerHeadlineTextObject(ObjectId o) override { return take("headline", o); }
    bool registerCallToActionTextObject(ObjectId o) override { return take("callToAction", o); }
    bool registerAdvertiserTextObject(ObjectId o) override { return take("advertiser", o); }
    int registerImageObjects(const std::vector<ObjectId>& objects) override;

    const std::vector<Registration>& registrations() const { return registrations_; }

   private:
    bool take(const char* part, ObjectId o);
    std::vector<Texture> images_;
    std::string headline_, advertiser_, callToAction_;
    std::vector<Registration> registrations_;
};

class SimulatedPrimaryNetwork final : public PrimarySdk {
   public:
    // `headless`: full-screen ads close themselves after the set time.
    SimulatedPrimaryNetwork(const PrimaryNetworkSettings& settings,
                            std::shared_ptr<GameThreadQueue> queue, bool headless);
    ~SimulatedPrimaryNetwork() override;
    SimulatedPrimaryNetwork(const SimulatedPrimaryNetwork&) = delete;
    SimulatedPrimaryNetwork& operator=(const SimulatedPrimaryNetwork&) = delete;

    // ---- PrimarySdk ---------------------------------------------------------------------
    void initialize(const std::string& appId) override { appId_ = appId; }
    void setAppPauseOnFullScreenAds(bool on) override { appPause_ = on; }
    void setRequestConfiguration(const RequestConfiguration& c) override { configuration_ = c; }
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;
    void loadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  RewardedInterstitialLoaded done) override;
    std::unique_ptr<NativeAdLoader> createNativeAdLoader(
        const NativeAdLoaderOptions& options) override;

    // ---- The frame (SimulatedAdNetworks calls these, on the game thread) -----------------
    // The networks' time (game time plus the time held by an ad); headless, a full-screen ad
    // whose time is up closes itself.
    void tick(double nowSeconds);
    // A full-screen ad is up, the app asked to be paused for it and the settings let it.
    bool holdsGame() const {
        return showing_.has_value() && appPause_ && settings_.network.pausesGame;
    }
    // The worker answers everything due by now (into the queue).
    void runDue(double nowSeconds) { worker_.runDue(nowSeconds); }
    void draw(DrawList& out) const;
    std::string_view takePointer(const PointerInput& e);
    void cancelPointers() { fingers_.releaseAll(); }

    // ---- What it was asked and what it shows (tests, diagnostics) ------------------------
    struct Request {
        std::string
            kind;  // "banner", "interstitial", "rewarded", "rewarded interstitial", "native"
        std::string adUnitId;
        std::vector<std::string> testDevices;
        double atSeconds = 0;
        AdRequest request;  // the whole request, its audience flags included
    };
    const std::vector<Request>& requests() const { return requests_; }
    // Off: requests() stays empty (a long run would otherwise grow by every request). On by
    // default.
    void keepRequests(bool on) { keepRequests_ = on; }
    const std::string& appId() const { return appId_; }
    bool appPauseOnFullScreenAds() const { return appPause_; }
    const RequestConfiguration& requestConfiguration() const { return configuration_; }
    int liveBanners() const;      // made and neither destroyed nor released
    int bannersOnScreen() const;  // loaded and live
    bool fullScreenShowing() const { return showing_.has_value(); }
    // The share of requests filled from now on (the settings give the first value).
    void setFillRate(double rate) { fillRate_ = rate; }
    // While on, a request without every child-directed flag (child-directed treatment, under
    // the age of consent, content rating "G", non-personalised ads) fails to load with a
    // message naming what it lacks, as a network does for an app registered as child-directed.
    void requireChildDirected(bool on) { requireChildDirected_ = on; }

   private:
    class Registered;
    class Banner;
    class Interstitial;
    class Rewarded;
    class RewardedInterstitial;
    class Loader;
    friend class Registered;

    enum class FullScreenKind { Interstitial, Rewarded, RewardedInterstitial };
    struct Showing {
        std::uint64_t id = 0;
        FullScreenKind kind = FullScreenKind::Interstitial;
        double shownAtSeconds = 0;
        std::string title;
    };

    std::uint64_t enrol(Registered& r);
    void forget(std::uint64_t id) { live_.erase(id); }
    template <class T>
    T* find(std::uint64_t id) const;
    void record(const char* kind, const std::string& adUnitId, const AdRequest& request);
    // Why the network refuses a request (an empty unit, a missing child-directed flag), or "".
    std::string requestFault(const std::string& adUnitId, const AdRequest& request) const;
    // Answers a load of object `id` after the latency: refused for `fault`, else filled or not
    // as the worker decides.
    void answerLoadLater(std::uint64_t id, std::string fault);
    void answerLoad(std::uint64_t id, bool filled, const std::string& fault);
    void answerRewardedInterstitial(std::uint64_t token, bool filled, const std::string& fault);
    AdError failure(const std::string& fault) const;
    // Hands `event` to the game thread by way of the worker, as an SDK callback comes.
    void soon(const char* name, std::function<void()> event);
    bool present(std::uint64_t id, FullScreenKind kind, std::string title);
    void closeFullScreen(bool closedItself);
    void clickBanner(std::uint64_t id);

    const PrimaryNetworkSettings settings_;
    const std::shared_ptr<GameThreadQueue> queue_;
    const bool headless_;
    double fillRate_;
    bool requireChildDirected_ = false;
    double now_ = 0;
    std::string appId_;
    bool appPause_ = false;
    RequestConfiguration configuration_;
    std::vector<Request> requests_;
    bool keepRequests_ = true;
    std::string bannerText_, subtitle_;

    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Registered*> live_;  // game thread; by id, so in creation order
    std::map<std::uint64_t, RewardedInterstitialLoaded>
        waiting_;  // loads of rewarded interstitials
    // A rewarded interstitial on the screen stays alive until its dismissal is delivered.
    std::map<std::uint64_t, std::shared_ptr<RewardedInterstitialAd>> presenting_;
    std::optional<Showing> showing_;
    sim::Fingers fingers_;
    SimWorker worker_;  // last: its thread stops first
};

}  // namespace al
