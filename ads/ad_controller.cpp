/*
 * Works two ad networks for the scenes: it requests ads, shows them, and turns what the networks
 * report into log lines. Settings and network pointers are copied in when the controller wakes;
 * the start step then joins the secondary network and requests the first four primary ads, so
 * waking must come first. Primary events come back through callbacks that look the controller up
 * by id, while secondary events arrive through a listener registration that lasts until
 * destruction. Both routes trace the event before its handler runs. The rewarded shows and the
 * reward events share one pending tag, set just before a show and cleared by the reward rule.
 */
#include "ads/ad_controller.hpp"

#include <typeinfo>

#include "ads/ad_events.hpp"
#include "ads/ad_networks.hpp"
#include "ads/child_directed.hpp"
#include "core/decimal.hpp"
#include "core/world.hpp"

namespace al {
namespace {

// The only reward tag the controller acts on.
constexpr std::string_view kHundredCoins = "100 coins";

// These overloads turn an event's arguments into trace fields. `handler` calls detailsOf(args...),
// so this empty one serves events without arguments, and an event with a new argument type needs
// its own overload before it compiles.
TraceFields detailsOf() {
    return {};
}
TraceFields detailsOf(const AdError& e) {
    return {{"message", e.message}};
}
TraceFields detailsOf(const Reward& r) {
    return {{"type", r.type}, {"amount", r.amount}};
}
TraceFields detailsOf(const AdValue& v) {
    return {
        {"valueMicros", v.valueMicros}, {"currency", v.currencyCode}, {"precision", v.precision}};
}

}  // namespace

AdController& AdController::Instance(World& world) {
    if (AdController* c = world.singleInstance<AdController>()) return *c;
    throw NullReference("no AdController (scene 0 brings it)");
}

// The body runs before the members are destroyed, so the `secondarySdk` pointer set in awake still
// holds the network while the listener is removed. That removal matters because the network was
// given a plain reference to this object.
AdController::~AdController() {
    if (listeningTo_ != nullptr) listeningTo_->removeListener(*this);
    // The comparison keeps a copy that lost the claim in awake from withdrawing the surviving
    // controller's service.
    if (placed() && service<SceneAds>() == this) provide<SceneAds>(nullptr);
}

// ---- Lifecycle ---------------------------------------------------------------------------

void AdController::awake() {
    // A copy brought by a later load of scene 0 removes its object and does nothing else.
    if (!claimSingleInstance(typeid(AdController))) return;
    provide<SceneAds>(this);
    // Without an AdServices the ids keep their defaults and both network pointers stay null; the
    // first use of a network then throws NullReference from primary() or secondary().
    if (const AdServices* s = service<AdServices>()) {
        BannerId = s->ids.BannerId;
        InterstitiaId = s->ids.InterstitiaId;
        RewardedId = s->ids.RewardedId;
        RewardedInterstitialId = s->ids.RewardedInterstitialId;
        TestingDeviceId = s->ids.TestingDeviceId;
        SecondaryGameId = s->ids.SecondaryGameId;
        SecondaryRewardedId = s->ids.SecondaryRewardedId;
        SecondaryTestMode = s->ids.SecondaryTestMode;
        childDirected = s->childDirected;
        // Sharing ownership keeps both networks alive for as long as this controller holds them,
        // even if the provider goes first.
        primarySdk = s->primary;
        secondarySdk = s->secondary;
    }
}

void AdController::start() {
    // Both flags follow the one setting: childDirected true gives true and true. The values are
    // traced either way, but go to the network only when the setting is on.
    const SecondaryMetaData audience{.childDirected = childDirected,
                                     .nonBehavioral = childDirected};
    traceCall("start", {{"secondaryChildDirected", audience.childDirected},
                        {"secondaryNonBehavioral", audience.nonBehavioral}});
    // Both networks are fetched before either is touched, so a missing one throws with no listener
    // added and nothing half started.
    PrimarySdk& p = primary();
    SecondarySdk& s = secondary();
    // 1. Pause the app while a full-screen ad is up (core/pause.hpp, cause "ad").
    p.setAppPauseOnFullScreenAds(true);
    // 2. The secondary network: this controller listens, then the network starts, told first
    //    that the game is for children.
    s.addListener(*this);
    // Remembered so that the destructor knows a registration exists; it stays null when start
    // never got this far.
    listeningTo_ = &s;
    if (childDirected) s.setMetaData(audience);
    s.initialize(SecondaryGameId, SecondaryTestMode);
    // 3. The primary network's test devices, in this order.
    p.setRequestConfiguration({.testDeviceIds = {"SIMULATOR", TestingDeviceId}});
    // 4.
    LoadAllAds();
}

// The check is made on each use rather than in awake, so a controller can exist in a world without
// networks and fails only when asked for an ad.
PrimarySdk& AdController::primary() {
    if (!primarySdk)
        throw NullReference("AdController has no primary ad network (none was installed)");
    return *primarySdk;
}

SecondarySdk& AdController::secondary() {
    if (!secondarySdk)
        throw NullReference("AdController has no secondary ad network (none was installed)");
    return *secondarySdk;
}

InterstitialAd& AdController::interstitial() {
    if (!interstitialAd) throw NullReference("AdController.interstitialAd was never created");
    return *interstitialAd;
}

void AdController::showInterstitialOrRequest() {
    // interstitial() throws if no interstitial was ever created, which is why the next line can
    // use the field without its own check. One that exists but is not loaded is replaced by a
    // fresh request, and nothing is shown in this call.
    if (interstitial().isLoaded())
        interstitialAd->show();
    else
        RequestAndLoadInterstitialAd();
}

// ---- Trace -------------------------------------------------------------------------------

void AdController::traceCall(std::string_view name, TraceFields details) {
    traceAdCall(world(), name, std::move(details));
}

// Builds the std::function that is added to an ad's event. The three names are captured as bare
// pointers, so they must outlive the ad; string literals do. The template is defined in this
// source file, so it can be instantiated only from here.
template <class... A>
std::function<void(A...)> AdController::handler(const char* event, const char* ad, const char* name,
                                                void (AdController::*fn)(A...)) {
    return callbackTo<A...>(world(), *this, [event, ad, name, fn](AdController& self, A... args) {
        // The inner lambda captures the arguments by reference, which holds because deliverAdEvent
        // passes it straight to the guard during this call.
        deliverAdEvent(self.world(), self, event, ad, name, detailsOf(args...),
                       [&] { (self.*fn)(args...); });
    });
}

// ---- Loads -------------------------------------------------------------------------------

void AdController::LoadAllAds() {
    traceCall("LoadAllAds");
    // The banner request is the first to need the primary network, so when that is missing it
    // throws here and the three requests below are not made.
    RequestBannerAd();
    RequestAndLoadInterstitialAd();
    RequestAndLoadRewardedAd();
    RequestAndLoadRewardedInterstitialAd();
}

AdRequest AdController::CreateAdRequest() {
    AdRequest request{.testDevices = {"SIMULATOR", TestingDeviceId}};
    // Tagging comes before the trace, so the traced audience fields are those the network will
    // receive.
    if (childDirected) tagForChildren(request);
    // The field list copies the device list, so it is built only when someone is tracing.
    if (world().tracing()) {
        TraceFields details{{"testDevices", request.testDevices}};
        addAudience(details, request);
        traceCall("CreateAdRequest", std::move(details));
    }
    return request;
}

// Handlers are added with +=, so calling this twice on one ad would run each handler twice per
// event. The callers pass a newly created ad, once, before its loadAd, so that no answer can come
// without a handler. `kind` is kept by pointer and must be a literal.
void AdController::registerLifecycleEvents(AdLifecycleEvents& ad, const char* kind) {
    ad.onAdLoaded += handler("loaded", kind, "HandleOnAdLoaded", &AdController::HandleOnAdLoaded);
    ad.onAdFailedToLoad += handler("failedToLoad", kind, "HandleOnAdFailedToLoad",
                                   &AdController::HandleOnAdFailedToLoad);
    ad.onAdOpening += handler("opening", kind, "HandleOnAdOpened", &AdController::HandleOnAdOpened);
    ad.onAdClosed += handler("closed", kind, "HandleOnAdClosed", &AdController::HandleOnAdClosed);
    ad.onAdLeavingApplication += handler("leavingApplication", kind, "HandleOnAdLeavingApplication",
                                         &AdController::HandleOnAdLeavingApplication);
}

void AdController::RequestBannerAd() {
    traceCall("RequestBannerAd", {{"unit", BannerId}});
    // Fetched before the old banner is destroyed: if the network is missing, the throw leaves the
    // current banner as it was.
    PrimarySdk& p = primary();
    if (bannerView) bannerView->destroy();
    bannerView = p.createBanner(BannerId, BannerSize::Smart, BannerPosition::Top);
    registerLifecycleEvents(*bannerView, "banner");
    bannerView->loadAd(CreateAdRequest());  // shows itself once loaded
}

void AdController::RequestAndLoadInterstitialAd() {
    traceCall("RequestAndLoadInterstitialAd", {{"unit", InterstitiaId}});
    PrimarySdk& p = primary();
    // Each request makes a new ad object with its own handlers instead of loading the old one
    // again, so the old one is destroyed first.
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd = p.createInterstitial(InterstitiaId);
    registerLifecycleEvents(*interstitialAd, "interstitial");
    interstitialAd->loadAd(CreateAdRequest());
}

void AdController::RequestAndLoadRewardedAd() {
    traceCall("RequestAndLoadRewardedAd", {{"unit", RewardedId}});
    // The previous rewarded ad is let go without a destroy call.
    rewardedAd = primary().createRewarded(RewardedId);
    // The rewarded ad has its own set of handlers, with log lines distinct from the shared
    // lifecycle ones, plus the failed-to-show and earned-reward events.
    RewardedAd& ad = *rewardedAd;
    ad.onAdLoaded += handler("loaded", "rewarded", "HandleRewardedAdLoaded",
                             &AdController::HandleRewardedAdLoaded);
    ad.onAdFailedToLoad += handler("failedToLoad", "rewarded", "HandleRewardedAdFailedToLoad",
                                   &AdController::HandleRewardedAdFailedToLoad);
    ad.onAdOpening += handler("opening", "rewarded", "HandleRewardedAdOpening",
                              &AdController::HandleRewardedAdOpening);
    ad.onAdFailedToShow += handler("failedToShow", "rewarded", "HandleRewardedAdFailedToShow",
                                   &AdController::HandleRewardedAdFailedToShow);
    ad.onUserEarnedReward += handler("userEarnedReward", "rewarded", "HandleUserEarnedReward",
                                     &AdController::HandleUserEarnedReward);
    ad.onAdClosed += handler("closed", "rewarded", "HandleRewardedAdClosed",
                             &AdController::HandleRewardedAdClosed);
    ad.loadAd(CreateAdRequest());
}

void AdController::RequestAndLoadRewardedInterstitialAd() {
    traceCall("RequestAndLoadRewardedInterstitialAd", {{"unit", RewardedInterstitialId}});
    PrimarySdk& p = primary();
    // Unlike the other kinds, this ad has no object until the network answers. The field is
    // untouched meanwhile, so an earlier ad can still be shown, and with two requests under way
    // the last successful answer wins.
    p.loadRewardedInterstitial(
        RewardedInterstitialId, CreateAdRequest(),
        callbackTo<std::shared_ptr<RewardedInterstitialAd>, const AdError*>(
            world(), *this,
            [](AdController& self, std::shared_ptr<RewardedInterstitialAd> ad,
               const AdError* error) {
                // A null error means success. It selects the event name and also guards the
                // dereference two lines below.
                deliverAdEvent(self.world(), self, error != nullptr ? "failedToLoad" : "loaded",
                               "rewarded interstitial", "adLoadCallback",
                               error != nullptr ? detailsOf(*error) : detailsOf(),
                               [&] { self.adLoadCallback(ad, error); });
            }));
}

void AdController::adLoadCallback(std::shared_ptr<RewardedInterstitialAd> ad,
                                  const AdError* error) {
    if (error != nullptr) return;  // the field keeps what it had
    // With no error an ad must have been passed, since it is dereferenced next. The events are
    // attached here because this is the first moment the object is available.
    rewardedInterstitialAd = std::move(ad);
    RewardedInterstitialAd& r = *rewardedInterstitialAd;
    r.onAdFailedToPresent +=
        handler("failedToPresent", "rewarded interstitial", "HandleAdFailedToPresent",
                &AdController::HandleAdFailedToPresent);
    r.onAdDidPresent += handler("didPresent", "rewarded interstitial", "HandleAdDidPresent",
                                &AdController::HandleAdDidPresent);
    r.onAdDidDismiss += handler("didDismiss", "rewarded interstitial", "HandleAdDidDismiss",
                                &AdController::HandleAdDidDismiss);
    r.onPaidEvent +=
        handler("paid", "rewarded interstitial", "HandlePaidEvent", &AdController::HandlePaidEvent);
}

// ---- What the scenes call ----------------------------------------------------------------

void AdController::DestroyBannerAd() {
    traceCall("DestroyBannerAd");
    // The field keeps the destroyed banner; the next request destroys it again (a no-op).
    if (bannerView) bannerView->destroy();
}

void AdController::ShowInterstitialAd() {
    traceCall("ShowInterstitialAd");
    // Nothing loads after a show: a shown interstitial is used up until the next call here
    // finds none loaded and asks for one.
    showInterstitialOrRequest();
}

void AdController::ShowSecondaryInterstitial() {
    traceCall("ShowSecondaryInterstitial");
    secondary().show();  // the default placement, unchecked: a placement not ready fails
}

void AdController::DestroyInterstitialAd() {
    traceCall("DestroyInterstitialAd");
    // The field stays set, so a later ShowInterstitialAd does not throw for want of an object.
    if (interstitialAd) interstitialAd->destroy();
}

// ---- Offered, not called by any scene ----------------------------------------------------

void AdController::ShowRewardedAd(const std::string& userreward) {
    traceCall("ShowRewardedAd", {{"reward", userreward}});
    if (rewardedAd) {
        // The tag is stored before the show so that the reward handler finds it. When there is no
        // ad the call only requests one, and both the new tag and the wish to show are dropped.
        reward = userreward;
        rewardedAd->show();
    } else {
        RequestAndLoadRewardedAd();
    }
}

void AdController::ShowRewardedInterstitialAd(const std::string& userreward) {
    traceCall("ShowRewardedInterstitialAd", {{"reward", userreward}});
    if (rewardedInterstitialAd) {
        reward = userreward;
        // The earned-reward callback is handed over with each show, while the ad's other events
        // were attached once when it loaded.
        rewardedInterstitialAd->show(handler("userEarnedReward", "rewarded interstitial",
                                             "userEarnedRewardCallback",
                                             &AdController::userEarnedRewardCallback));
    }
    // Runs whether or not an ad was shown, to have the next one coming. The ad just shown stays in
    // the field until a new one loads successfully.
    RequestAndLoadRewardedInterstitialAd();
}

// Leaves the pending tag alone: for a rewarded interstitial the reward rule runs in
// HandlePaidEvent.
void AdController::userEarnedRewardCallback(const Reward& earned) {
    (void)earned;
}

void AdController::ShowInterstitialSecondaryFirst() {
    traceCall("ShowInterstitialSecondaryFirst");
    SecondarySdk& s = secondary();
    // A ready secondary ad ends the matter without looking at the primary interstitial, so no new
    // primary load is requested in that case.
    if (s.isReady())
        s.show();
    else
        showInterstitialOrRequest();
}

void AdController::ShowInterstitialPrimaryFirst() {
    traceCall("ShowInterstitialPrimaryFirst");
    if (interstitial().isLoaded()) {
        log("interstitial loaded");
        interstitialAd->show();
        return;
    }
    // Reached only when the primary interstitial is not loaded, so a missing secondary network
    // goes unnoticed while the primary one can serve.
    SecondarySdk& s = secondary();
    if (s.isReady())
        s.show();
    else
        log("interstitial not loaded");
    // Requested whether or not the secondary network stepped in, because the primary interstitial
    // was found unloaded above.
    RequestAndLoadInterstitialAd();
}

void AdController::ShowSecondaryRewarded(const std::string& userreward) {
    traceCall("ShowSecondaryRewarded",
              {{"reward", userreward}, {"placement", SecondaryRewardedId}});
    SecondarySdk& s = secondary();
    // The tag changes only when the placement is ready; otherwise a tag pending from an earlier
    // show is kept.
    if (s.isReady(SecondaryRewardedId)) {
        reward = userreward;
        s.show(SecondaryRewardedId);
    } else {
        log("Secondary rewarded placement is not ready");
    }
}

// ---- Event handlers ----------------------------------------------------------------------

void AdController::applyRewardRule() {
    // The match is exact and the tag is cleared either way: "100 coins" logs the line, "50 coins"
    // logs nothing, and both leave the tag empty. A second reward event for the same show
    // therefore finds nothing to grant.
    if (reward == kHundredCoins) log(" give 100 coins to player");
    reward.clear();
}

void AdController::HandleUserEarnedReward(const Reward& earned) {
    // Runs before the event's own line, so with the tag "100 coins" the coins line comes first in
    // the log. The amount in the second line is the network's and plays no part in the rule.
    applyRewardRule();
    log("HandleRewardedAdRewarded event received for " + shortestDecimal(earned.amount) + " " +
        earned.type);
}

void AdController::HandlePaidEvent(const AdValue&) {
    applyRewardRule();
    log("Rewarded interstitial ad has received a paid event.");
}

// The placement id is ignored, so a finished show of a placement without a reward also runs the
// rule; with no tag pending that logs nothing. A failed show, like a skipped one, leaves the tag
// as it is.
void AdController::OnSecondaryAdFinished(const std::string&, ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            log("The ad did not finish due to an error.");
            return;
        case ShowResult::Finished:
            applyRewardRule();
            return;
        case ShowResult::Skipped:
            return;  // the tag stays pending
    }
}

// The secondary network calls these four overrides on the object itself, with no lookup by id.
// Here it is the destructor's removeListener that stops events from reaching a dead controller.
void AdController::onReady(const std::string& placementId) {
    deliverAdEvent(world(), *this, "ready", "secondary", "OnSecondaryAdReady",
                   {{"placement", placementId}}, [&] { OnSecondaryAdReady(placementId); });
}

void AdController::onError(const std::string& message) {
    deliverAdEvent(world(), *this, "error", "secondary", "OnSecondaryAdError",
                   {{"message", message}}, [&] { OnSecondaryAdError(message); });
}

void AdController::onStarted(const std::string& placementId) {
    deliverAdEvent(world(), *this, "started", "secondary", "OnSecondaryAdStarted",
                   {{"placement", placementId}}, [&] { OnSecondaryAdStarted(placementId); });
}

void AdController::onFinished(const std::string& placementId, ShowResult result) {
    // The result is traced by name for each outcome, so a skipped show, which logs nothing, can
    // still be seen in the trace.
    deliverAdEvent(world(), *this, "finished", "secondary", "OnSecondaryAdFinished",
                   {{"placement", placementId}, {"result", showResultName(result)}},
                   [&] { OnSecondaryAdFinished(placementId, result); });
}

MethodTable AdController::methods() const {
    // Static, so the table is built once and shared by all calls. Its entries take no arguments;
    // the shows that need a reward tag are not in it.
    static const Method table[] = {
        AL_METHOD(AdController, LoadAllAds),
        AL_METHOD(AdController, RequestBannerAd),
        AL_METHOD(AdController, RequestAndLoadInterstitialAd),
        AL_METHOD(AdController, RequestAndLoadRewardedAd),
        AL_METHOD(AdController, RequestAndLoadRewardedInterstitialAd),
        AL_METHOD(AdController, DestroyBannerAd),
        AL_METHOD(AdController, ShowInterstitialAd),
        AL_METHOD(AdController, ShowSecondaryInterstitial),
        AL_METHOD(AdController, DestroyInterstitialAd),
        AL_METHOD(AdController, ShowInterstitialSecondaryFirst),
        AL_METHOD(AdController, ShowInterstitialPrimaryFirst),
    };
    return table;
}

}  // namespace al
