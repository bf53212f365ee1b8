// What the simulated networks show, in world units of the main camera (the design screen is
// 16:9 and 10 units high, centred on 0,0): a banner strip the full width of the screen at its
// top, and a full-screen ad that covers everything, with its own close button in the top
// right corner.
#pragma once

#include <string_view>

#include "core/input.hpp"
#include "core/math.hpp"
#include "platform/draw_list.hpp"

namespace al::sim {

inline constexpr float kHalfWidth = Camera::kDesignWidth / Camera::kPixelsPerUnit / 2;
inline constexpr float kHalfHeight = Camera::kWorldHeight / 2;
inline constexpr float kBannerHeight = 0.9f;  // ~97 design pixels, a landscape phone banner
// The advertiser of the test creative every simulated ad shows.
inline constexpr std::string_view kTestAdvertiser = "Example Toys";

struct Box {
    Vec2 centre, size;
    bool contains(Vec2 p) const {
        return p.x >= centre.x - size.x / 2 && p.x <= centre.x + size.x / 2 &&
               p.y >= centre.y - size.y / 2 && p.y <= centre.y + size.y / 2;
    }
};

Box bannerBox();
Box closeButtonBox();
Box cardBox();  // the ad itself, inside the full-screen backdrop

// The texts must stay valid until the next frame runs (DrawItem::image).
void drawBanner(DrawList& out, std::string_view text);

struct FullScreenLook {
    std::string_view title;     // big line on the card
    std::string_view subtitle;  // smaller line under it
    Color card{1, 1, 1, 1};
};
void drawFullScreen(DrawList& out, const FullScreenLook& look);

}  // namespace al::sim
