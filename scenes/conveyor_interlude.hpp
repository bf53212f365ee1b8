// script1_1: the conveyor interlude (scene 2), passed twice in a run. Three dots light one
// after another for three cycles; then adCount goes up and the run goes on to scene 3 (the
// first half of the line) or scene 12 (the second half).
#pragma once

#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class script1_1 final : public Behaviour {
   public:
    static constexpr std::string_view kType = "script1_1";

    // The interstitial, the dots cleared, `main`, then the banner removed.
    void start() override;
    // The dots' timeline: 0.3 s, then a dot every 0.5 s; the next scene at 4.8 s.
    StepRoutine main();

    MethodTable methods() const override;
    void sceneNames(SceneNames& names) const override;

   private:
    void light(int k);
    void clearDots();
};

}  // namespace al
