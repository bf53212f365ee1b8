// ControlGlow: shows its own sprite (a glow behind a control) only while that control can be
// pressed: its push button enabled and its sprite not hidden. Placed by scene data with the
// control's name in "control"; a pulse effect on the same object makes the glow breathe.
// It changes nothing but its own tint, and only when the control's state changes, so the
// stations' choreography is untouched. A control that is not there (destroyed, or not in the
// scene) counts as not pressable.
#pragma once

#include <string>
#include <string_view>

#include "core/behaviour.hpp"

namespace al {

class ControlGlow : public Behaviour {
   public:
    static constexpr std::string_view kType = "ControlGlow";

    std::string control;  // name of the control object

    void fields(FieldVisitor& v) override { v.field("control", control); }
    void start() override;
    void update() override;
    bool wantsUpdate() const override { return true; }

   private:
    bool pressable() const;
    void show(bool on);
    bool shown_ = true;  // as the scene data draws it, until the first look at the control
};

}  // namespace al
