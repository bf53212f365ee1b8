#include "app/behaviour_table.hpp"

#include "ads/ad_controller.hpp"
#include "ads/native_ad_panel.hpp"
#include "core/registry.hpp"
#include "drag/drag.hpp"
#include "effects/effects.hpp"
#include "scenes/bg_sound_controller.hpp"
#include "scenes/board_picking.hpp"
#include "scenes/body_picking.hpp"
#include "scenes/cabling_station.hpp"
#include "scenes/circuit_collision.hpp"
#include "scenes/circuit_game.hpp"
#include "scenes/circuit_press.hpp"
#include "scenes/conveyor_interlude.hpp"
#include "scenes/finish_screen.hpp"
#include "scenes/laser_cutting.hpp"
#include "scenes/lever_press.hpp"
#include "scenes/packaging_station.hpp"
#include "scenes/parental_gate.hpp"
#include "scenes/parts_assembly.hpp"
#include "scenes/processor_fitting.hpp"
#include "scenes/screen_press.hpp"
#include "scenes/sheet_cutting.hpp"
#include "scenes/sound_button.hpp"
#include "scenes/title_screen.hpp"
#include "scenes/wheel_station.hpp"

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
    registry.add<ControlGlow>();
    registry.add<Drag>();
    // Scene controllers and the music keeper.
    registry.add<script0>();
    registry.add<script1>();
    registry.add<script1_1>();
    registry.add<script3>();
    registry.add<script5>();
    registry.add<script2>();
    registry.add<script4>();
    registry.add<script6>();
    registry.add<script9>();
    registry.add<script10>();
    registry.add<script8>();
    registry.add<script11>();
    registry.add<script7>();
    registry.add<script12>();
    registry.add<script13>();
    registry.add<BgSoundController>();
    registry.add<script4_1>();
    registry.add<circuitCollision>();
    // What a game for young children must have: the grown-ups' gate and the sound button.
    registry.add<ParentalGate>();
    registry.add<SoundButton>();
}

}  // namespace al
