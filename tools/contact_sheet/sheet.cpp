/*
 * Shrinks rendered frames into captioned cells and lays the cells out as one PNG. add() reads back
 * what the renderer holds, averages it into a new cell, then draws the caption with the same
 * renderer and averages that into the rows below the picture. It must therefore run straight after
 * the frame is drawn, and the renderer holds the caption afterwards. write() copies the collected
 * cells into a grid and keeps them, so it can be called again.
 */
#include "tools/contact_sheet/sheet.hpp"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "platform/draw_list.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace al {
namespace {

// Every `shrink` x `shrink` block of `in` averaged into one pixel; rows [top, top + rows).
void shrinkInto(const RgbaImage& in, int shrink, int top, int rows, RgbaImage& out, int outTop) {
    const int w = in.width / shrink;
    for (int y = 0; y < rows / shrink; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < shrink; ++dy)
                    for (int dx = 0; dx < shrink; ++dx) {
                        const std::size_t i = (static_cast<std::size_t>(top + y * shrink + dy) *
                                                   static_cast<std::size_t>(in.width) +
                                               static_cast<std::size_t>(x * shrink + dx)) *
                                                  4 +
                                              static_cast<std::size_t>(c);
                        sum += in.pixels[i];
                    }
                const std::size_t o =
                    (static_cast<std::size_t>(outTop + y) * static_cast<std::size_t>(out.width) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    static_cast<std::size_t>(c);
                // The division rounds down; a 5 x 5 block of pure white sums to 25 * 255 = 6375
                // and still gives 255.
                out.pixels[o] = static_cast<std::uint8_t>(sum / (shrink * shrink));
            }
}

DrawItem textItem(std::string_view text, float y, float heightUnits) {
    DrawItem d;
    d.kind = DrawItem::Kind::Text;
    d.image = text;
    d.a = d.d = heightUnits;
    d.ty = y;
    d.r = 0.17f;
    d.g = 0.18f;
    d.bl = 0.26f;
    return d;
}

}  // namespace

bool ContactSheet::add(SdlFrameRenderer& renderer, const KeyMoment& moment, std::string& error) {
    RgbaImage frame;
    if (!renderer.readPixels(frame, error)) return false;
    RgbaImage cell;
    cell.width = frame.width / kShrink;
    cell.height = frame.height / kShrink + kCaptionHeight;
    cell.pixels.assign(
        static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height) * 4, 255);
    shrinkInto(frame, kShrink, 0, frame.height, cell, 0);

    // The caption: two lines drawn large in the middle of a white frame, then shrunk with it.
    std::ostringstream first;
    first.setf(std::ios::fixed);
    first.precision(1);
    first << "scene " << moment.scene << "  #" << moment.visit << "  " << moment.seconds << " s";
    const std::string top = first.str();
    DrawList caption;
    DrawItem white;
    white.kind = DrawItem::Kind::Rect;
    // Scaled well past the 10-unit height of the design screen, so that nothing of the frame shows
    // behind the caption.
    white.a = 40;
    white.d = 20;
    caption.items.push_back(white);
    caption.items.push_back(textItem(top, 1.15f, 0.95f));
    caption.items.push_back(textItem(moment.label, 0.05f, 0.95f));
    renderer.draw(caption);
    RgbaImage text;
    if (!renderer.readPixels(text, error)) return false;
    // Rows of the design screen from world y 1.75 down to y -0.47: both lines.
    const int rows = kCaptionHeight * kShrink;
    const int topRow = text.height / 2 - text.height * 175 / 1000;  // 1.75 units above the middle
    // For a 1080-row frame this reads rows 351 to 590 (540 - 189, then 48 * 5 rows) and fills cell
    // rows 216 to 263.
    shrinkInto(text, kShrink, topRow, rows, cell, frame.height / kShrink);
    // Stored only after both reads worked, so a failed add() leaves the sheet as it was.
    cells_.push_back(std::move(cell));
    return true;
}

bool ContactSheet::write(const std::string& path, std::string& error) const {
    if (cells_.empty()) {
        error = "no pictures";
        return false;
    }
    // The first cell sets the spacing of the grid; the copying below relies on every cell having
    // that size.
    const int cw = cells_[0].width, ch = cells_[0].height;
    const int count = static_cast<int>(cells_.size());
    const int columns = count < kColumns ? count : kColumns;
    // Rounded up: 8 cells give (8 + 5) / 6 = 2 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    RgbaImage grid;
    grid.width = kGap + columns * (cw + kGap);
    grid.height = kGap + rows * (ch + kGap);
    grid.pixels.assign(
        static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height) * 4, 0);
    // Only alpha is raised, so gaps and unused places come out opaque black.
    for (std::size_t i = 3; i < grid.pixels.size(); i += 4) grid.pixels[i] = 255;
    for (int n = 0; n < count; ++n) {
        // Cell 7, at 384 x 264 pixels, goes to column 1 of row 1: left 8 + 392 = 400, top 8 + 272
        // = 280.
        const int left = kGap + (n % kColumns) * (cw + kGap),
                  top = kGap + (n / kColumns) * (ch + kGap);
        const RgbaImage& cell = cells_[static_cast<std::size_t>(n)];
        for (int y = 0; y < ch; ++y)
            std::copy_n(&cell.pixels[static_cast<std::size_t>(y * cw) * 4],
                        static_cast<std::size_t>(cw) * 4,
                        &grid.pixels[(static_cast<std::size_t>(top + y) *
                                          static_cast<std::size_t>(grid.width) +
                                      static_cast<std::size_t>(left)) *
                                     4]);
    }
    return writePng(path, grid, error);
}

}  // namespace al
