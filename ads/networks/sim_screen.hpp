// What the simulated networks show, in world units of the main camera (the design screen is
// 16:9 and 10 units high, centred on 0,0): a banner strip the full width of the screen at its
// top (or bottom), and a full-screen ad that covers everything, with its own close button in
// the top right corner. Also which fingers an ad holds: a finger that went down on an ad
// keeps sending its moves and its release there.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ads/networks/primary_sdk.hpp"
#include "core/input.hpp"
#include "core/math.hpp"
#include "platform/draw_list.hpp"

namespace al::sim {

inline constexpr float kHalfWidth = Camera::kDesignWidth / Camera::kPixelsPerUnit / 2;
inline constexpr float kHalfHeight = Camera::kWorldHeight / 2;
inline constexpr float kBannerHeight = 0.9f;  // ~97 design pixels, a landscape phone banner

struct Box {
    Vec2 centre, size;
    bool contains(Vec2 p) const {
        return p.x >= centre.x - size.x / 2 && p.x <= centre.x + size.x / 2 &&
               p.y >= centre.y - size.y / 2 && p.y <= centre.y + size.y / 2;
    }
};

Box bannerBox(BannerPosition position);
Box closeButtonBox();
Box cardBox();  // the ad itself, inside the full-screen backdrop

void drawRect(DrawList& out, const Box& box, Color colour);
// `text` must stay valid until the next frame runs (DrawItem::image).
void drawText(DrawList& out, std::string_view text, Vec2 centre, float heightUnits, Color colour);

void drawBanner(DrawList& out, BannerPosition position, std::string_view text);

struct FullScreenLook {
    std::string_view title;     // big line on the card
    std::string_view subtitle;  // smaller line under it
    Color card{1, 1, 1, 1};
};
void drawFullScreen(DrawList& out, const FullScreenLook& look);

// The fingers an ad holds, from their press to their release.
class Fingers {
   public:
    struct Held {
        int finger = 0;
        int what = 0;          // the caller's code for what was pressed
        std::uint64_t id = 0;  // the caller's object, if any
    };
    void hold(const Held& h);
    const Held* find(int finger) const;
    std::optional<Held> release(int finger);
    void releaseAll() { held_.clear(); }

   private:
    std::vector<Held> held_;
};

}  // namespace al::sim
