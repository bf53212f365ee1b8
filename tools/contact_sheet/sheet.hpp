// The pictures of one loop in a grid: each frame at a fifth of its size with its caption
// (scene, visit, time and moment) under it, six to a row.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sdl/png_io.hpp"
#include "tools/contact_sheet/composition.hpp"

namespace al {

class SdlFrameRenderer;

class ContactSheet {
   public:
    static constexpr int kShrink = 5;  // 1920 x 1080 becomes 384 x 216
    static constexpr int kColumns = 6;
    static constexpr int kCaptionHeight = 48;  // px under each picture
    static constexpr int kGap = 8;

    // The frame `renderer` drew last, captioned with `moment`. Draws the caption with the same
    // renderer, so the frame is read first. False: the pixels could not be read (`error`).
    bool add(SdlFrameRenderer& renderer, const KeyMoment& moment, std::string& error);
    bool write(const std::string& path, std::string& error) const;
    bool empty() const { return cells_.empty(); }
    std::size_t size() const { return cells_.size(); }
    void clear() { cells_.clear(); }

   private:
    std::vector<RgbaImage> cells_;  // picture and caption, each kShrink times smaller
};

}  // namespace al
