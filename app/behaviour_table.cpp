#include "app/behaviour_table.hpp"

#include "ads/ad_controller.hpp"
#include "ads/native_ad_panel.hpp"
#include "core/registry.hpp"
#include "effects/effects.hpp"

namespace al {

// Every behaviour that scene data may place is listed here, and only here. The scene
// controllers, effects, the drag behaviour and the ad objects join as they are written.
void addGameBehaviours(BehaviourRegistry& registry) {
    // Advertising.
    registry.add<AdController>();
    registry.add<NativeAdPanel>();
    // Feedback effects.
    registry.add<BlinkEffect>();
    registry.add<SlideEffect>();
    registry.add<ScaleBtnEffect>();
    registry.add<ButtonEffect>();
    registry.add<LeftArrowEffect>();
    registry.add<PlayButtonTween>();
    registry.add<Rotation>();
    registry.add<ArrowEffect>();
    registry.add<DownArrowEffect>();
}

}  // namespace al
