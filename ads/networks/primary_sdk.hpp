// The primary advertising network as the game uses it: banners, interstitials, rewarded ads,
// rewarded interstitials and native ads. The ad controller and the native-ad panel know the
// network only through this interface, so an adapter over a phone SDK takes the simulated
// network's place without a change to either (ads/README.md).
//
// Threads: every call is made on the game thread. Every event and completion callback is
// invoked on the game thread, from the GameThreadQueue drained at the start of a frame; an
// implementation whose SDK answers on its own threads posts each answer to that queue. No
// event of an ad object is delivered after the object was destroyed or released.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/networks/ad_event.hpp"
#include "core/components.hpp"
#include "core/handle.hpp"

namespace al {

struct AdError {
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// The revenue of one impression (the paid event).
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
    int precision = 0;  // 0 unknown, 1 estimated, 2 publisher provided, 3 precise
};

// One ad request. `testDevices`: devices that get test ads for this request. The audience
// flags of a game for young children: treat the request as child-directed, its user as under
// the age of consent, serve nothing above the content rating given ("G": general audiences;
// empty: the network's own ceiling), and no personalised ads.
struct AdRequest {
    std::vector<std::string> testDevices;
    bool tagForChildDirectedTreatment = false;
    bool tagForUnderAgeOfConsent = false;
    std::string maxAdContentRating;
    bool nonPersonalizedAds = false;
};

// Settings of the network for every request from now on.
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

// Smart: the full width of the screen, with the height the network picks for the screen.
enum class BannerSize { Smart };
enum class BannerPosition { Top };

// The five events a banner and an interstitial both raise.
struct AdLifecycleEvents {
    AdEvent<> onAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;
};

class BannerView : public AdLifecycleEvents {
   public:
    virtual ~BannerView() = default;  // a release: off the screen, no more events
    // Requests an ad; the banner shows itself at its position once one has loaded.
    virtual void loadAd(const AdRequest& request) = 0;
    // Off the screen for good, no more events. Again on a destroyed banner: nothing.
    virtual void destroy() = 0;
};

class InterstitialAd : public AdLifecycleEvents {
   public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Covers the screen until the player closes it; an ad shows once, then it is used up
    // (isLoaded() is false). Does nothing when not loaded.
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class RewardedAd {
   public:
    virtual ~RewardedAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows once; when not loaded (or used up) onAdFailedToShow answers instead.
    virtual void show() = 0;

    AdEvent<> onAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<const AdError&> onAdFailedToShow;
    AdEvent<const Reward&> onUserEarnedReward;  // before onAdClosed, when watched
    AdEvent<> onAdClosed;
};

// Handed over loaded, by loadRewardedInterstitial. Shared: the network keeps the ad alive
// while it is on the screen, so its events arrive even if the game let it go meanwhile.
class RewardedInterstitialAd {
   public:
    virtual ~RewardedInterstitialAd() = default;
    // Shows once; `userEarnedReward` is called when the player has watched it. A second
    // show answers with onAdFailedToPresent.
    virtual void show(std::function<void(const Reward&)> userEarnedReward) = 0;

    AdEvent<const AdError&> onAdFailedToPresent;
    AdEvent<> onAdDidPresent;
    AdEvent<> onAdDidDismiss;
    AdEvent<const AdValue&> onPaidEvent;
};

// A native ad: the parts the game lays out itself.
class NativeAd {
   public:
    virtual ~NativeAd() = default;
    virtual Texture iconTexture() const = 0;
    virtual Texture adChoicesLogoTexture() const = 0;
    virtual std::vector<Texture> imageTextures() const = 0;  // may be empty
    virtual std::string headlineText() const = 0;
    virtual std::string callToActionText() const = 0;
    virtual std::string advertiserText() const = 0;

    // The scene objects that show each part, so that the network can count the impression
    // and take taps on them. False when the network refuses the object.
    virtual bool registerIconImageObject(ObjectId object) = 0;
    virtual bool registerAdChoicesLogoObject(ObjectId object) = 0;
    virtual bool registerHeadlineTextObject(ObjectId object) = 0;
    virtual bool registerCallToActionTextObject(ObjectId object) = 0;
    virtual bool registerAdvertiserTextObject(ObjectId object) = 0;
    virtual int registerImageObjects(const std::vector<ObjectId>& objects) = 0;  // how many taken
};

struct NativeAdLoaderOptions {
    std::string adUnitId;
    bool forNativeAd = false;  // ask for native ads (a loader that asks for nothing gets nothing)
};

// Loads native ads for one ad unit; each loadAd is answered once, by one of the two events.
// Keep the loader until it has answered: a released loader answers nothing.
class NativeAdLoader {
   public:
    virtual ~NativeAdLoader() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoading() const = 0;  // a request of this loader is still unanswered

    AdEvent<const std::shared_ptr<NativeAd>&> onNativeAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;
};

// The answer of loadRewardedInterstitial: the ad, or null with the error.
using RewardedInterstitialLoaded =
    std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error)>;

class PrimarySdk {
   public:
    virtual ~PrimarySdk() = default;

    // Starts the network for the app with this identifier. Requests work before it too.
    virtual void initialize(const std::string& appId) = 0;
    // The switch that pauses the app while a full-screen ad is shown: the phone SDK honours it
    // on iOS; the simulated network where its `pausesGame` is on.
    virtual void setAppPauseOnFullScreenAds(bool on) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;

    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, BannerSize size,
                                                     BannerPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) = 0;
    // Loads a rewarded interstitial and answers once through `done`.
    virtual void loadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                          RewardedInterstitialLoaded done) = 0;
    virtual std::unique_ptr<NativeAdLoader> createNativeAdLoader(
        const NativeAdLoaderOptions& options) = 0;
};

}  // namespace al
