// The letterbox mapping from window pixels to the design screen and world, and the filter
// that keeps one copy of every mouse or touch event.
#include "platform/screen_map.hpp"

#include <gtest/gtest.h>

#include "core/input.hpp"

namespace al {
namespace {

// Each row takes a window size and a pixel through the fit, the design screen and the camera in
// turn. On the 1080 x 1920 phone the 1920 x 1080 picture shrinks by 0.5625 to 607.5 rows, so its
// top edge lies 303.75 above the centre at 960 and must come out as world y 5, which is 540 / 108.
TEST(Letterbox, WindowPixelsMapToWorldPointsInAnyShape) {
    struct Case {
        const char* what;
        float winW, winH, px, py;
        bool inside;
        float worldX, worldY;
    } cases[] = {
        {"design size, centre", 1920, 1080, 960, 540, true, 0, 0},
        {"half size, top-left corner", 960, 540, 0, 0, true, -960.0f / 108, 5},
        {"tall phone, bar above", 1080, 1920, 540, 100, false, 0, 0},
        {"tall phone, centre", 1080, 1920, 540, 960, true, 0, 0},
        {"tall phone, top edge of the picture", 1080, 1920, 540, 960 - 303.75f, true, 0, 5},
        {"wide screen, bar at the left", 2560, 1080, 100, 540, false, 0, 0},
        {"wide screen, right edge of the picture", 2560, 1080, 320 + 1920, 540, true, 960.0f / 108,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Letterbox box = fitDesignScreen(c.winW, c.winH);
        const auto p = windowToDesign(box, c.px, c.py);
        ASSERT_EQ(p.has_value(), c.inside);
        // A pixel in a bar gives no point, so the zeros in those rows are placeholders that are
        // not compared.
        if (!p) continue;
        const Vec2 w = Camera::screenToWorld({p->x, p->y});
        EXPECT_NEAR(w.x, c.worldX, 1e-3);
        EXPECT_NEAR(w.y, c.worldY, 1e-3);
    }
}

using Raw = PointerFilter::Raw;
using Op = PointerSample::Op;

// One filter takes the whole sequence, so each answer depends on the presses before it. The window
// has the design size, which makes window and design pixels equal here.
TEST(PointerFilter, KeepsRealEventsAndDropsTheSystemsCopies) {
    const Letterbox box = fitDesignScreen(1920, 1080);
    PointerFilter f;
    // A finger: SDL sends the touch and a synthesised mouse copy of it.
    EXPECT_TRUE(f.accept({Raw::Source::Touch, false, Op::Down, 100, 100, 77}, box));
    EXPECT_FALSE(f.accept({Raw::Source::Mouse, true, Op::Down, 100, 100, 0}, box));
    auto moved = f.accept({Raw::Source::Touch, false, Op::Move, 150, 120, 77}, box);
    ASSERT_TRUE(moved);
    // Touches are numbered from 1, because 0 is the mouse's number, as the click below shows.
    EXPECT_EQ(moved->finger, 1);
    EXPECT_FLOAT_EQ(moved->at.x, 150);
    EXPECT_TRUE(f.accept({Raw::Source::Touch, false, Op::Up, 150, 120, 77}, box));
    EXPECT_FALSE(f.accept({Raw::Source::Mouse, true, Op::Up, 150, 120, 0}, box));
    // A mouse: the real clicks pass, the touch copies do not.
    EXPECT_FALSE(f.accept({Raw::Source::Touch, true, Op::Down, 10, 10, 1}, box));
    auto click = f.accept({Raw::Source::Mouse, false, Op::Down, 10, 10, 0}, box);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->finger, 0);
    // The first press is still held, so a second one is refused without ending it: the release
    // that follows still passes.
    EXPECT_FALSE(f.accept({Raw::Source::Mouse, false, Op::Down, 10, 10, 0}, box))
        << "no double down";
    EXPECT_TRUE(f.accept({Raw::Source::Mouse, false, Op::Up, 10, 10, 0}, box));
    EXPECT_FALSE(f.accept({Raw::Source::Mouse, false, Op::Move, 12, 10, 0}, box))
        << "hover is not a drag";
}

// The refused press decides for the whole gesture: the later move and release at (540, 960) are in
// the middle of the picture and are still dropped.
TEST(PointerFilter, APressInALetterboxBarHitsNothingToTheEnd) {
    const Letterbox box = fitDesignScreen(1080, 1920);  // bars above and below
    PointerFilter f;
    EXPECT_FALSE(f.accept({Raw::Source::Touch, false, Op::Down, 540, 50, 5}, box));
    EXPECT_FALSE(f.accept({Raw::Source::Touch, false, Op::Move, 540, 960, 5}, box));
    EXPECT_FALSE(f.accept({Raw::Source::Touch, false, Op::Up, 540, 960, 5}, box));
    // A press inside that strays into the bar is followed, clamped to the picture.
    ASSERT_TRUE(f.accept({Raw::Source::Touch, false, Op::Down, 540, 960, 6}, box));
    // The picture starts at row 656.25, so row 10 is in the upper bar and the release is reported
    // at design y 0. Dropping it would leave the press without an end.
    auto up = f.accept({Raw::Source::Touch, false, Op::Up, 540, 10, 6}, box);
    ASSERT_TRUE(up);
    EXPECT_FLOAT_EQ(up->at.y, 0);
}

// System ids such as 900 become small numbers, held from press to release.
TEST(PointerFilter, FingersKeepTheirNumbersWhileDown) {
    const Letterbox box = fitDesignScreen(1920, 1080);
    PointerFilter f;
    EXPECT_EQ(f.accept({Raw::Source::Touch, false, Op::Down, 1, 1, 900}, box)->finger, 1);
    EXPECT_EQ(f.accept({Raw::Source::Touch, false, Op::Down, 2, 2, 901}, box)->finger, 2);
    EXPECT_EQ(f.accept({Raw::Source::Touch, false, Op::Up, 1, 1, 900}, box)->finger, 1);
    // Finger 901 stays 2 although 1 is free by now; the next new finger, 902, takes that 1.
    EXPECT_EQ(f.accept({Raw::Source::Touch, false, Op::Move, 3, 3, 901}, box)->finger, 2);
    EXPECT_EQ(f.accept({Raw::Source::Touch, false, Op::Down, 4, 4, 902}, box)->finger, 1)
        << "slot reused";
}

}  // namespace
}  // namespace al
