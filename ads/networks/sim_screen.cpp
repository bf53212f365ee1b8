#include "ads/networks/sim_screen.hpp"

namespace al::sim {
namespace {

constexpr Color kBackdrop{0.10f, 0.12f, 0.20f, 1};
constexpr Color kBannerColour{1.0f, 0.98f, 0.90f, 1};
constexpr Color kInk{0.15f, 0.15f, 0.20f, 1};
constexpr Color kCloseColour{1, 1, 1, 0.95f};

// A filled rectangle or a line of text, `size` wide and high, centred on `centre`.
void drawItem(DrawList& out, DrawItem::Kind kind, Vec2 centre, Vec2 size, Color colour,
              std::string_view text = {}) {
    DrawItem d;
    d.kind = kind;
    d.image = text;
    d.a = size.x;
    d.d = size.y;
    d.tx = centre.x;
    d.ty = centre.y;
    d.r = colour.r;
    d.g = colour.g;
    d.bl = colour.b;
    d.alpha = colour.a;
    out.items.push_back(d);
}

void drawRect(DrawList& out, const Box& box, Color colour) {
    drawItem(out, DrawItem::Kind::Rect, box.centre, box.size, colour);
}

void drawText(DrawList& out, std::string_view text, Vec2 centre, float heightUnits, Color colour) {
    if (!text.empty())
        drawItem(out, DrawItem::Kind::Text, centre, {heightUnits, heightUnits}, colour, text);
}

}  // namespace

Box bannerBox() {
    return {{0, kHalfHeight - kBannerHeight / 2}, {2 * kHalfWidth, kBannerHeight}};
}

// 1.5 units square: 162 design pixels, above the game's smallest target for a child's finger
// (144, 48 dp on a landscape phone), in the corner clear of the card.
Box closeButtonBox() {
    constexpr float kSide = 1.5f, kMargin = 0.2f;
    return {{kHalfWidth - kMargin - kSide / 2, kHalfHeight - kMargin - kSide / 2}, {kSide, kSide}};
}

Box cardBox() {
    // Spans -3.8 to 3.2 in height, so it ends below the close button, whose lower edge is at 3.6.
    return {{0, -0.3f}, {12.0f, 7.0f}};
}

void drawBanner(DrawList& out, std::string_view text) {
    const Box strip = bannerBox();
    drawRect(out, strip, kBannerColour);
    drawText(out, text, strip.centre, kBannerHeight * 0.5f, kInk);
}

void drawFullScreen(DrawList& out, const FullScreenLook& look) {
    drawRect(out, {{0, 0}, {2 * kHalfWidth, 2 * kHalfHeight}}, kBackdrop);
    const Box card = cardBox();
    drawRect(out, card, look.card);
    drawText(out, look.title, {card.centre.x, card.centre.y + 1.2f}, 0.9f, kInk);
    drawText(out, look.subtitle, {card.centre.x, card.centre.y - 0.4f}, 0.5f, kInk);
    const Box close = closeButtonBox();
    drawRect(out, close, kCloseColour);
    drawText(out, "X", close.centre, 0.9f, kInk);
}

}  // namespace al::sim
