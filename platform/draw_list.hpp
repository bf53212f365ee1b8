// What one frame shows, in the order it is drawn: the game's model fills it, a renderer
// (SDL on screen or offscreen, or none when headless) draws it. Plain data: no game types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace al {

struct DrawItem {
    // Rect: the unit square filled with the tint (swatches, ad strips); `image` unused.
    enum class Kind : std::uint8_t { Sprite, Text, Particle, Rect };
    Kind kind = Kind::Sprite;
    // Picture name (Sprite, Particle) or the text to show (Text). Points into the scene (or
    // the service that drew it), valid until the next frame runs.
    std::string_view image;
    // Maps the unit square [-0.5, 0.5]^2 of the picture to world units: [a c; b d] + (tx, ty).
    // Includes the picture's size, so a negative scale (a flip) shows as a mirrored map.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float r = 1, g = 1, bl = 1, alpha = 1;  // tint
    // The object takes presses or drags (a collider that is not a trigger): where its picture
    // cannot be drawn, a renderer shows a plain stand-in, so the child still sees something to
    // press. Default false.
    bool control = false;
};

struct DrawList {
    std::vector<DrawItem> items;  // back to front
    void clear() { items.clear(); }
};

// A picture a frame is expected to draw, at its size on the design screen in world units:
// what a renderer may rasterise ahead of time.
struct PictureRequest {
    std::string image;
    float widthUnits = 0, heightUnits = 0;
};

// Draws frames and reads them back.
class FrameRenderer {
   public:
    virtual ~FrameRenderer() = default;
    virtual void draw(const DrawList& list) = 0;
    // Writes the last drawn frame as a PNG; false with a message in `error` on failure.
    virtual bool savePng(const std::string& path, std::string& error) = 0;
};

}  // namespace al
