/*
 * Drives a native ad from timed request to filled scene views. awake() copies the shared ad
 * settings and turns view names into ids; start() initialises the network and, if the panel is
 * hidden, begins a repeating Requestnative(). Each request gets its own loader, whose answer goes
 * to HandleOnUnifiedNativeAdLoaded() and on to DisplayAd(), or to HandleNativeAdFailedToLoad().
 * The panel object's active flag ties these together: display sets it, failure clears it, and
 * Requestnative() sends nothing while it is set.
 */
#include "ads/native_ad_panel.hpp"

#include "ads/ad_events.hpp"
#include "ads/ad_networks.hpp"
#include "ads/child_directed.hpp"
#include "core/world.hpp"
#include "game/run_state.hpp"

namespace al {

NativeAdPanel* NativeAdPanel::Instance(const World& world) {
    return world.service<NativeAdPanel>();
}

NativeAdPanel::~NativeAdPanel() {
    // A panel created later may have taken over the service entry in awake(); only the one still
    // registered clears it, so the newer panel stays reachable.
    if (placed() && service<NativeAdPanel>() == this) provide<NativeAdPanel>(nullptr);
}

void NativeAdPanel::fields(FieldVisitor& v) {
    v.field("NativePanelChild", NativePanelChild);
    v.field("adIcon", adIcon);
    v.field("BodyImage", BodyImage);
    v.field("adChoices", adChoices);
    v.field("adHeadline", adHeadline);
    v.field("adAdvertiser", adAdvertiser);
    v.field("adCallToAction", adCallToAction);
}

void NativeAdPanel::awake() {
    provide<NativeAdPanel>(this);
    // Without AdServices the fields keep what they had: childDirected defaults to true, and a
    // primarySdk still null makes primary() throw in start().
    if (const AdServices* s = service<AdServices>()) {
        AppId = s->ids.AppId;
        NativeAdId = s->ids.NativeAdId;
        childDirected = s->childDirected;
        primarySdk = s->primary;
    }
    // The references, as the scene data made them: the objects exist now, active or not.
    auto resolve = [&](const std::string& name) {
        if (name.empty()) return ObjectId{};
        // When two live objects share a name, the first in the world's order is taken.
        for (const auto& o : world().objects())
            if (!o->gone && o->name == name) return o->id;
        return ObjectId{};
    };
    // These initialisers are positional and must follow the member order of Views, where icon
    // comes before body and choices before headline.
    views_ = {resolve(NativePanelChild), resolve(adIcon),     resolve(BodyImage),
              resolve(adChoices),        resolve(adHeadline), resolve(adAdvertiser),
              resolve(adCallToAction)};
}

void NativeAdPanel::start() {
    traceCall("start");
    primary().initialize(AppId);
    // Nothing here stops the repeat once an ad arrives: later ticks return early while the panel
    // is active, and requests resume by themselves when it is hidden again.
    if (!view(views_.child, NativePanelChild, "NativePanelChild").active)
        CallRepeating<&NativeAdPanel::Requestnative>(0.5, 2.0);
    // A panel shown by the scene data never asks for an ad.
}

SceneObject& NativeAdPanel::view(ObjectId id, const std::string& field,
                                 const char* fieldName) const {
    // Looked up afresh on each call, so an object removed since awake() is reported here. With
    // adIcon set to "Ico" and no such object, the message reads: NativeAdPanel.adIcon names no
    // object "Ico".
    if (SceneObject* o = world().object(id)) return *o;
    throw NullReference(std::string("NativeAdPanel.") + fieldName +
                        (field.empty() ? " is not set" : " names no object \"" + field + "\""));
}

PrimarySdk& NativeAdPanel::primary() {
    if (!primarySdk)
        throw NullReference("NativeAdPanel has no primary ad network (none was installed)");
    return *primarySdk;
}

void NativeAdPanel::traceCall(std::string_view name) {
    traceAdCall(world(), name);
}

void NativeAdPanel::Requestnative() {
    traceCall("Requestnative");
    if (view(views_.child, NativePanelChild, "NativePanelChild").active) return;
    std::erase_if(loaders_,
                  [](const std::unique_ptr<NativeAdLoader>& l) { return !l->isLoading(); });
    std::unique_ptr<NativeAdLoader> loader =
        primary().createNativeAdLoader({.adUnitId = NativeAdId, .forNativeAd = true});
    loader->onNativeAdLoaded += callbackTo<const std::shared_ptr<NativeAd>&>(
        world(), *this, [](NativeAdPanel& self, const std::shared_ptr<NativeAd>& ad) {
            deliverAdEvent(self.world(), self, "nativeAdLoaded", "native",
                           "HandleOnUnifiedNativeAdLoaded", {},
                           [&] { self.HandleOnUnifiedNativeAdLoaded(ad); });
        });
    loader->onAdFailedToLoad +=
        callbackTo<const AdError&>(world(), *this, [](NativeAdPanel& self, const AdError& error) {
            deliverAdEvent(self.world(), self, "failedToLoad", "native",
                           "HandleNativeAdFailedToLoad", {{"message", error.message}},
                           [&] { self.HandleNativeAdFailedToLoad(error); });
        });
    // Both handlers are attached before the request goes out; moving the unique_ptr afterwards
    // does not move the loader itself.
    loader->loadAd(AdRequestBuild());
    loaders_.push_back(std::move(loader));
}

AdRequest NativeAdPanel::AdRequestBuild() {
    AdRequest request;  // no test devices
    if (childDirected) tagForChildren(request);
    if (world().tracing()) {
        TraceFields audience;
        // Read back from the finished request, so the trace shows the flags it really carries,
        // including the defaults when childDirected is off.
        addAudience(audience, request);
        traceAdCall(world(), "AdRequestBuild", std::move(audience));
    }
    return request;
}

void NativeAdPanel::HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<NativeAd>& ad) {
    // Stored before display, so the panel shares ownership of the ad beyond this event; the
    // panel's hold on the previous ad ends here.
    adNative = ad;
    DisplayAd(*adNative);
}

void NativeAdPanel::DisplayAd(NativeAd& ad) {
    traceCall("DisplayAd");
    // 1. The panel shows.
    obj(view(views_.child, NativePanelChild, "NativePanelChild")).active(true);
    // 2. The pictures of the ad.
    const Texture icon = ad.iconTexture();
    const Texture logo = ad.adChoicesLogoTexture();
    const std::vector<Texture> images = ad.imageTextures();
    // 3. The first image, if any; without one the body view keeps what it showed.
    if (!images.empty()) {
        SceneObject& body = view(views_.body, BodyImage, "BodyImage");
        obj(body).showTexture(images.front());
        ad.registerImageObjects({body.id});
    }
    // 4. Its texts.
    const std::string headline = ad.headlineText();
    const std::string callToAction = ad.callToActionText();
    const std::string advertiser = ad.advertiserText();
    // 5.
    SceneObject& iconView = view(views_.icon, adIcon, "adIcon");
    SceneObject& choicesView = view(views_.choices, adChoices, "adChoices");
    // Both views are looked up before either is drawn, so a missing one throws with neither
    // picture changed. The three texts below follow the same pattern.
    obj(iconView).showTexture(icon);
    obj(choicesView).showTexture(logo);
    // 6.
    SceneObject& headlineView = view(views_.headline, adHeadline, "adHeadline");
    SceneObject& advertiserView = view(views_.advertiser, adAdvertiser, "adAdvertiser");
    SceneObject& callToActionView = view(views_.callToAction, adCallToAction, "adCallToAction");
    obj(headlineView).text(headline);
    obj(advertiserView).text(advertiser);
    obj(callToActionView).text(callToAction);
    // 7. The views the network watches for the impression and for taps, in this order.
    ad.registerIconImageObject(iconView.id);
    ad.registerAdChoicesLogoObject(choicesView.id);
    ad.registerHeadlineTextObject(headlineView.id);
    ad.registerCallToActionTextObject(callToActionView.id);
    ad.registerAdvertiserTextObject(advertiserView.id);
}

void NativeAdPanel::HandleNativeAdFailedToLoad(const AdError& error) {
    const std::string text = "Native ad failed to load: " + error.message;
    log(text);
    obj(view(views_.headline, adHeadline, "adHeadline")).text(text);
    // Hiding the panel also lets the next repeat of Requestnative() pass its active check and try
    // again; a later DisplayAd() replaces the message with the ad's headline.
    obj(view(views_.child, NativePanelChild, "NativePanelChild")).active(false);
}

MethodTable NativeAdPanel::methods() const {
    static const Method table[] = {AL_METHOD(NativeAdPanel, Requestnative)};
    return table;
}

}  // namespace al
