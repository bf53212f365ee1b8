// AdController: the one behaviour through which the scenes ask for advertising. It lives on
// an object of scene 0 that survives every scene load (a copy brought by a later load of
// scene 0 removes itself when created), works the primary and the secondary network through
// their interfaces, and answers every network event with one fixed log line. It never retries
// a failed load by itself.
//
// Threads: everything here runs on the game thread. The networks deliver their events through
// the queue drained at the start of a frame, so the handlers that change `reward` (the reward
// rule) and the logging ones alike run on the game thread.
//
// Trace (ads/ad_events.hpp): every operation writes `ad` {"call": name, ...} and every
// network event it receives writes `ad` {"event": name, "ad": kind, "handler": name, ...},
// before the handler runs. The requests' audience flags are in the `CreateAdRequest` calls,
// the secondary network's metadata in `start`.
#pragma once

#include <memory>
#include <string>

#include "ads/networks/primary_sdk.hpp"
#include "ads/networks/secondary_sdk.hpp"
#include "ads/scene_ads.hpp"
#include "core/behaviour.hpp"

namespace al {

class AdController final : public Behaviour, public SceneAds, private SecondaryListener {
   public:
    static constexpr std::string_view kType = "AdController";

    // The single instance of the world; throws NullReference when there is none. Scenes do
    // not call it: they reach the four calls they make through ads(*this) (scene_ads.hpp).
    static AdController& Instance(World& world);

    // ---- Settings: from the ad settings when the controller is created -------------------
    std::string BannerId;
    std::string InterstitiaId;
    std::string RewardedId;
    std::string RewardedInterstitialId;
    std::string TestingDeviceId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    std::string SecondaryGameId = "1234567";
    std::string SecondaryRewardedId = "rewarded";
    bool SecondaryTestMode = true;
    // The game is for young children (AdSettings::childDirected): every request carries the
    // child-directed flags and the secondary network starts with its child-directed metadata.
    bool childDirected = true;

    // ---- State ----------------------------------------------------------------------------
    // The networks come first: the ad objects below must go before them.
    std::shared_ptr<PrimarySdk> primarySdk;
    std::shared_ptr<SecondarySdk> secondarySdk;
    // The reward tag of the rewarded show now pending; empty once a reward was handled.
    std::string reward;
    std::unique_ptr<BannerView> bannerView;  // replaced by each RequestBannerAd
    std::unique_ptr<InterstitialAd>
        interstitialAd;                      // replaced by each RequestAndLoadInterstitialAd
    std::unique_ptr<RewardedAd> rewardedAd;  // the current rewarded ad
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;  // the last one that loaded

    ~AdController() override;

    void awake() override;
    void start() override;

    // ---- Loads ----------------------------------------------------------------------------
    void LoadAllAds();
    AdRequest CreateAdRequest();
    void RequestBannerAd() override;
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadRewardedAd();
    void RequestAndLoadRewardedInterstitialAd();
    void adLoadCallback(std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error);

    // ---- What the scenes call (SceneAds) --------------------------------------------------
    void DestroyBannerAd() override;
    void ShowInterstitialAd() override;
    void ShowSecondaryInterstitial() override;
    void DestroyInterstitialAd();

    // ---- Offered, not called by any scene of the game ---------------------------------------
    void ShowRewardedAd(const std::string& userreward);
    void ShowRewardedInterstitialAd(const std::string& userreward);
    void userEarnedRewardCallback(const Reward& earned);
    void ShowInterstitialSecondaryFirst();
    void ShowInterstitialPrimaryFirst();
    void ShowSecondaryRewarded(const std::string& userreward);

    // ---- Event handlers: each writes its one log line -------------------------------------
    void HandleOnAdLoaded() { log("HandleAdLoaded event received"); }
    void HandleOnAdFailedToLoad(const AdError& error) {
        log("HandleFailedToReceiveAd event received with message: " + error.message);
    }
    void HandleOnAdOpened() { log("HandleAdOpened event received"); }
    void HandleOnAdClosed() { log("HandleAdClosed event received"); }
    void HandleOnAdLeavingApplication() { log("HandleAdLeavingApplication event received"); }
    void HandleRewardedAdLoaded() { log("HandleRewardedAdLoaded event received"); }
    void HandleRewardedAdFailedToLoad(const AdError& error) {
        log("HandleRewardedAdFailedToLoad event received with message: " + error.message);
    }
    void HandleRewardedAdOpening() { log("HandleRewardedAdOpening event received"); }
    void HandleRewardedAdFailedToShow(const AdError& error) {
        log("HandleRewardedAdFailedToShow event received with message: " + error.message);
    }
    void HandleRewardedAdClosed() { log("HandleRewardedAdClosed event received"); }
    void HandleUserEarnedReward(const Reward& earned);  // the reward rule first
    void HandleAdFailedToPresent(const AdError&) {
        log("Rewarded interstitial ad has failed to present.");
    }
    void HandleAdDidPresent() { log("Rewarded interstitial ad has presented."); }
    void HandleAdDidDismiss() { log("Rewarded interstitial ad has dismissed presentation."); }
    void HandlePaidEvent(const AdValue& value);  // the reward rule first
    // The secondary network's notices: only a finished show does something (no line).
    void OnSecondaryAdReady(const std::string&) {}
    void OnSecondaryAdError(const std::string&) {}
    void OnSecondaryAdStarted(const std::string&) {}
    void OnSecondaryAdFinished(const std::string& placementId, ShowResult result);

    MethodTable methods() const override;

   private:
    // SecondaryListener: traced, then the handler above through the guard.
    void onReady(const std::string& placementId) override;
    void onError(const std::string& message) override;
    void onStarted(const std::string& placementId) override;
    void onFinished(const std::string& placementId, ShowResult result) override;

    PrimarySdk& primary();
    SecondarySdk& secondary();
    InterstitialAd& interstitial();  // throws NullReference when none was ever created
    // The loaded interstitial, or a request for one.
    void showInterstitialOrRequest();
    void applyRewardRule();
    void traceCall(std::string_view name, TraceFields details = {});
    // The function an ad event calls: it finds this controller again by id (an event that
    // outlives it does nothing), traces the event and runs `fn` through the guard.
    template <class... A>
    std::function<void(A...)> handler(const char* event, const char* ad, const char* name,
                                      void (AdController::*fn)(A...));
    // The banner's and the interstitial's five events, to the same five handlers; `kind`
    // names the ad in the trace.
    void registerLifecycleEvents(AdLifecycleEvents& ad, const char* kind);

    SecondarySdk* listeningTo_ = nullptr;
};

}  // namespace al
