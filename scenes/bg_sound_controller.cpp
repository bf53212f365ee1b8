#include "scenes/bg_sound_controller.hpp"

#include <typeinfo>

#include "core/world.hpp"

namespace al {

BgSoundController* BgSoundController::Instance(const World& world) {
    return world.singleInstance<BgSoundController>();
}

void BgSoundController::awake() {
    // The world's single-instance hook removes a later copy's object in this frame (its
    // play-on-awake sound is started only after the awake handlers, so it is never heard).
    if (!claimSingleInstance(typeid(BgSoundController))) return;
    self().keepAcrossLoads();
}

}  // namespace al
