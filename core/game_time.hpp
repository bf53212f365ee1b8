// Game time is a sum of frame steps, so a due time is never hit exactly: a wait of 0.3 s at
// 60 fps must end on frame 18, not 19. Every "has this time come" test on game seconds
// allows this much.
#pragma once

namespace al {

inline constexpr double kTimeEpsilon = 1e-6;  // seconds

}  // namespace al
