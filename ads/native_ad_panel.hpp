// NativeAdPanel: fills a panel of the screen with a native ad of the primary network (an
// icon, a main image, the network's ad-choices logo, a headline, an advertiser line and a
// call to action), laid out by the scene data and filled here. It asks for an ad every two
// seconds, from half a second after its start, until one arrives; shows the panel when it
// does; and hides the panel, with the failure message in the headline, when a request fails.
// It also hands the primary network its app identifier.
//
// The views are objects of the scene named by the panel's fields: image views (objects with
// an "imageView") and text views (objects with a "text"). They are found when the panel is
// created, active or not, and kept by id. Handlers run on the game thread (the networks
// deliver through the queue drained at the start of a frame).
//
// Trace: `ad` {"call": name} for each operation, `ad` {"event": ...} for each load answer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/networks/primary_sdk.hpp"
#include "core/behaviour.hpp"

namespace al {

class NativeAdPanel final : public Behaviour {
   public:
    static constexpr std::string_view kType = "NativeAdPanel";

    // The last panel created in `world` (not read by the game), or nullptr.
    static NativeAdPanel* Instance(const World& world);

    // Settings: from the ad settings when the panel is created.
    std::string AppId;
    std::string NativeAdId;
    bool childDirected = true;  // its requests carry the child-directed flags

    // The views, by object name (scene data).
    std::string NativePanelChild;  // the panel itself: active while an ad is shown
    std::string adIcon;            // image view: the icon
    std::string BodyImage;         // image view: the first image, if the ad has any
    std::string adChoices;         // image view: the ad-choices logo
    std::string adHeadline;        // text view: the headline, or the failure message
    std::string adAdvertiser;      // text view
    std::string adCallToAction;    // text view

    // The network first: the loaders and the ad must go before it.
    std::shared_ptr<PrimarySdk> primarySdk;
    std::shared_ptr<NativeAd> adNative;  // the ad now shown

    ~NativeAdPanel() override;

    void fields(FieldVisitor& v) override;
    void awake() override;
    void start() override;

    void Requestnative();
    AdRequest AdRequestBuild();
    void HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<NativeAd>& ad);
    void DisplayAd(NativeAd& ad);
    void HandleNativeAdFailedToLoad(const AdError& error);

    MethodTable methods() const override;

   private:
    struct Views {
        ObjectId child, icon, body, choices, headline, advertiser, callToAction;
    };
    // The object of a view field; throws NullReference when it names no object.
    SceneObject& view(ObjectId id, const std::string& field, const char* fieldName) const;
    PrimarySdk& primary();
    void traceCall(std::string_view name);

    Views views_;
    // Loaders whose requests are still out (several may be, one every 2 s); answered ones
    // are let go on the next request, never inside their own answer.
    std::vector<std::unique_ptr<NativeAdLoader>> loaders_;
};

}  // namespace al
