// Where the 1920x1080 design screen sits in a window of any shape (letterboxed: the largest
// 16:9 rectangle, centred), and the pointer filter that merges mouse and touch into one
// stream. Pure arithmetic, shared by every windowed backend and tested without a window.
#pragma once

#include <algorithm>
#include <optional>

namespace al {

struct Letterbox {
    float x = 0, y = 0;  // top-left of the design screen in window pixels
    float scale = 1;     // window pixels per design pixel
};

inline constexpr float kDesignW = 1920, kDesignH = 1080;
// The main camera is 10 world units high: design pixels per world unit.
inline constexpr float kPixelsPerUnit = kDesignH / 10;

struct WindowPoint {
    float x = 0, y = 0;
};

// A world point (camera centred on 0,0, y up) in window pixels through the letterbox.
inline WindowPoint worldToWindow(const Letterbox& box, float wx, float wy) {
    return {box.x + (wx * kPixelsPerUnit + kDesignW / 2) * box.scale,
            box.y + (kDesignH / 2 - wy * kPixelsPerUnit) * box.scale};
}

inline Letterbox fitDesignScreen(float windowW, float windowH) {
    if (windowW <= 0 || windowH <= 0) return {};
    const float scale =
        windowW / windowH > kDesignW / kDesignH ? windowH / kDesignH : windowW / kDesignW;
    return {(windowW - kDesignW * scale) / 2, (windowH - kDesignH * scale) / 2, scale};
}

struct DesignPoint {
    float x = 0, y = 0;
};

// A window pixel in design pixels, or nothing when it falls in a letterbox bar.
inline std::optional<DesignPoint> windowToDesign(const Letterbox& box, float px, float py) {
    const DesignPoint p{(px - box.x) / box.scale, (py - box.y) / box.scale};
    if (p.x < 0 || p.y < 0 || p.x > kDesignW || p.y > kDesignH) return std::nullopt;
    return p;
}

// One pointer sample after filtering, in design pixels.
struct PointerSample {
    enum class Op { Down, Move, Up } op = Op::Down;
    DesignPoint at;
    int finger = 0;  // 0 for the mouse; touches count from 1
};

// Mouse and touch arrive twice on most systems (each synthesised from the other). Keep the
// real ones, drop the copies. A press that starts in a letterbox bar is not followed, and
// its move and release are dropped too; a press inside keeps its finger to the end even if
// the finger strays into a bar (its position is then clamped to the design screen).
class PointerFilter {
   public:
    struct Raw {
        enum class Source { Mouse, Touch } source = Source::Mouse;
        bool synthesized = false;  // made by the system from the other source
        PointerSample::Op op = PointerSample::Op::Down;
        float windowX = 0, windowY = 0;
        long long touchId = 0;  // finger id of a touch
    };

    std::optional<PointerSample> accept(const Raw& raw, const Letterbox& box);

   private:
    static constexpr int kMaxFingers = 10;
    long long fingers_[kMaxFingers] = {};  // touch id per finger slot (slot + 1 = finger)
    bool used_[kMaxFingers] = {};
    bool mouseDown_ = false;
};

inline std::optional<PointerSample> PointerFilter::accept(const Raw& raw, const Letterbox& box) {
    using Op = PointerSample::Op;
    if (raw.synthesized) return std::nullopt;
    auto inside = windowToDesign(box, raw.windowX, raw.windowY);
    const DesignPoint clamped{
        std::min(std::max((raw.windowX - box.x) / box.scale, 0.0f), kDesignW),
        std::min(std::max((raw.windowY - box.y) / box.scale, 0.0f), kDesignH)};
    if (raw.source == Raw::Source::Mouse) {
        if (raw.op == Op::Down) {
            if (!inside || mouseDown_) return std::nullopt;
            mouseDown_ = true;
            return PointerSample{Op::Down, *inside, 0};
        }
        if (!mouseDown_) return std::nullopt;  // hover or a press that began in a bar
        if (raw.op == Op::Up) mouseDown_ = false;
        return PointerSample{raw.op, clamped, 0};
    }
    int slot = -1;
    for (int i = 0; i < kMaxFingers; ++i)
        if (used_[i] && fingers_[i] == raw.touchId) slot = i;
    if (raw.op == Op::Down) {
        if (!inside || slot >= 0) return std::nullopt;
        for (int i = 0; i < kMaxFingers && slot < 0; ++i)
            if (!used_[i]) slot = i;
        if (slot < 0) return std::nullopt;  // more fingers than anyone needs
        used_[slot] = true;
        fingers_[slot] = raw.touchId;
        return PointerSample{Op::Down, *inside, slot + 1};
    }
    if (slot < 0) return std::nullopt;
    if (raw.op == Op::Up) used_[slot] = false;
    return PointerSample{raw.op, clamped, slot + 1};
}

}  // namespace al
