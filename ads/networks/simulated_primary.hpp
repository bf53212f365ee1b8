// The simulated primary network: PrimarySdk over the simulated life cycle
// (simulated_network.hpp). Requests are answered after the latency with a fill decision and
// the failure message from the settings; a loaded banner draws itself as a strip across the
// top of the screen; an interstitial, a rewarded ad and a rewarded interstitial are
// full-screen ads, which hold the game only once the app turned on its switch for them.
// While child-directed ads are required (requireChildDirected), a request without every
// child-directed flag (child-directed treatment, under the age of consent, content rating
// "G", non-personalised ads) fails to load with a message naming what it lacks, as a network
// does for an app registered as child-directed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_settings.hpp"
#include "ads/networks/primary_sdk.hpp"
#include "ads/networks/simulated_network.hpp"

namespace al {

// The native ad the simulated network hands out; tests read what was registered on it.
class SimulatedNativeAd final : public NativeAd {
   public:
    // The views registered, in order: which part ("icon", "adChoices", "headline",
    // "callToAction", "advertiser", "image") and the object.
    using Registration = std::pair<std::string, ObjectId>;

    explicit SimulatedNativeAd(std::vector<Texture> images);

    Texture iconTexture() const override;
    Texture adChoicesLogoTexture() const override;
    std::vector<Texture> imageTextures() const override { return images_; }
    std::string headlineText() const override;
    std::string callToActionText() const override;
    std::string advertiserText() const override;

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
    std::vector<Registration> registrations_;
};

class SimulatedPrimaryNetwork final : public PrimarySdk, public SimulatedNetwork {
   public:
    SimulatedPrimaryNetwork(const PrimaryNetworkSettings& settings,
                            std::shared_ptr<GameThreadQueue> queue, bool headless);
    ~SimulatedPrimaryNetwork() override;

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

    // ---- What it was asked and what it shows (tests, diagnostics) ------------------------
    struct Request {
        // "banner", "interstitial", "rewarded", "rewarded interstitial", "native"
        std::string kind;
        std::string adUnitId;
        double atSeconds = 0;
        AdRequest request;  // the whole request, its test devices and audience flags included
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

   private:
    class Registered;
    template <class Sdk>
    class Loadable;
    class Banner;
    class Interstitial;
    class Rewarded;
    class RewardedInterstitial;
    class Loader;

    std::uint64_t enrol(Registered& r);
    void forget(std::uint64_t id) { live_.erase(id); }
    template <class T>
    T* find(std::uint64_t id) const;
    // Raises `event` (a member of T or of a base of it) with `args` on the ad `id` soon, if
    // that ad is still there then.
    template <class T, class Event, class... Args>
    void raiseSoon(const char* name, std::uint64_t id, Event event, Args... args);
    // Records the request and answers the load of `r` after the latency: refused for what the
    // request lacks, else filled or not as the worker decides.
    void load(Registered& r, const char* kind, const std::string& adUnitId,
              const AdRequest& request);
    void record(const char* kind, const std::string& adUnitId, const AdRequest& request);
    // Why the network refuses a request (an empty unit, a missing child-directed flag), or "".
    std::string requestFault(const std::string& adUnitId, const AdRequest& request) const;
    AdError failure(const std::string& fault) const;
    void answerRewardedInterstitial(std::uint64_t token, bool filled, const std::string& fault);
    Reward reward() const { return {rewardType_, rewardAmount_}; }

    bool holdsWhileShowing() const override { return appPause_; }
    void drawBanners(DrawList& out) const override;
    std::uint64_t pressBanner(Vec2 p) override;
    void releaseBanner(std::uint64_t id, Vec2 p) override;

    const std::string rewardType_;
    const double rewardAmount_;
    const int nativeImages_;
    std::string appId_;
    bool appPause_ = false;
    RequestConfiguration configuration_;
    std::vector<Request> requests_;
    bool keepRequests_ = true;
    std::string bannerText_;

    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Registered*> live_;  // game thread; by id, so in creation order
    std::map<std::uint64_t, RewardedInterstitialLoaded>
        waiting_;  // loads of rewarded interstitials
    // A rewarded interstitial on the screen stays alive until its dismissal is delivered.
    std::map<std::uint64_t, std::shared_ptr<RewardedInterstitialAd>> presenting_;
};

}  // namespace al
