#include "scenes/bg_sound_controller.hpp"

#include <typeinfo>

#include "core/world.hpp"

namespace al {

BgSoundController* BgSoundController::instance = nullptr;

void BgSoundController::awake() {
    // The world's single-instance hook removes a later copy's object in this frame (its
    // play-on-awake sound is started only after the awake handlers, so it is never heard).
    if (!world().claimSingleInstance(*this, typeid(BgSoundController))) return;
    instance = this;
    keepAcrossLoads();
}

BgSoundController::~BgSoundController() {
    // The keeper lives until the process ends; a world torn down (tests, shutdown) takes it
    // along, and a pointer to it must not outlive it.
    if (instance == this) instance = nullptr;
}

}  // namespace al
