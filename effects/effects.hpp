// Every attachable feedback effect, for code that attaches them by type.
#pragma once

#include "effects/blink_effect.hpp"
#include "effects/bob_effects.hpp"
#include "effects/control_glow.hpp"
#include "effects/pulse_effects.hpp"
#include "effects/slide_effect.hpp"
#include "effects/turn_effects.hpp"
