// SceneAds: the ad calls the scenes make, and nothing else. The ad controller implements it
// and offers itself to its world when it takes its single-instance place; a scene reaches it
// through ads(*this), so a station can be played (and tested) with any stand-in and the ad
// subsystem can change without touching a scene.
#pragma once

#include "core/behaviour.hpp"
#include "core/failure.hpp"
#include "core/world.hpp"

namespace al {

class SceneAds {
   public:
    virtual ~SceneAds() = default;
    // A banner at the top of the screen (most scenes, at their start).
    virtual void RequestBannerAd() = 0;
    // Removes the banner (the interlude and the scenes that show a full-screen ad).
    virtual void DestroyBannerAd() = 0;
    // The primary network's interstitial, or a request for one when none is loaded.
    virtual void ShowInterstitialAd() = 0;
    // The secondary network's full-screen placement.
    virtual void ShowSecondaryInterstitial() = 0;
};

// The ad calls of the run `scene` plays in; throws NullReference when no ad controller has
// offered itself (scene 0 brings it), so the calling handler fails at that call.
inline SceneAds& ads(const Behaviour& scene) {
    if (SceneAds* a = scene.service<SceneAds>()) return *a;
    throw NullReference("no AdController (scene 0 brings it)");
}

}  // namespace al
