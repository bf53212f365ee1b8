// script13: the finish scene (scene 14). The loaded truck drives off with its tyres turning,
// then home, replay and rate drop in; from 5.7 s home leads to the title, replay to the
// first station and rate opens the store page. Opens with the secondary network's
// interstitial and removes the banner.
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class script13 final : public Behaviour {
   public:
    static constexpr std::string_view kType = "script13";

    void start() override;
    // The drive-off and the buttons' arrival; ends with all three buttons on at 5.7 s.
    StepRoutine finish();

    void homeFunction();  // "homeBtn": its sound, scene 0 half a second later
    void loadHome();
    void replayFunction();  // "replayBtn": its sound, scene 1 half a second later
    void loadReplay();
    void rateFunction();  // "rateButton": its sound, the store page, "rate" in the log

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;
};

}  // namespace al
