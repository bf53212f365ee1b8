// The game's reasons to pause a run (core/pause.hpp), each traced by its name.
#pragma once

#include "core/pause.hpp"

namespace al {

// The window lost the focus or was hidden, or the app went to the background.
inline constexpr PauseCause kPauseAway{"away"};
// The page's screen is taller than wide: the page asks, without words, for the phone to be
// turned (a phone's app is held in landscape; a desktop window never pauses so).
inline constexpr PauseCause kPausePortrait{"portrait"};
// A full-screen ad covers the game: the cover cause of the run's PauseControl, which the ad
// networks' frame service holds (FrameService::holdsGame).
inline constexpr PauseCause kPauseAd{"ad"};
// `T pause` of scripted input (app/input_script.hpp).
inline constexpr PauseCause kPauseScript{"script"};
// The monkey's app-away moments (app/monkey.hpp).
inline constexpr PauseCause kPauseMonkey{"monkey"};

}  // namespace al
