// Small value types of the scene model: vectors in world units, RGBA colours in 0..1,
// and the 2D affine transform that a parent chain composes to.
#pragma once

#include <cmath>

namespace al {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend bool operator==(const Vec3&, const Vec3&) = default;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Component-wise a + (b - a) * t.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kShown{1, 1, 1, 1};
inline constexpr Color kHidden{0, 0, 0, 0};

// An angle in degrees brought into [0, 360), the way the engine reports Euler angles.
inline float normalizeDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d = 0;  // fmod of a tiny negative number rounds up to 360
    return d;
}

// A 2D affine map: rotation about z by `rotationDeg`, then a scale, then a translation.
// x/y Euler angles are kept as data on the object and ignored by drawing and hit tests.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // [a c; b d] linear part
    float tx = 0, ty = 0;

    static Affine2 fromTRS(Vec3 position, float rotationDeg, Vec3 scale) {
        const float r = rotationDeg * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
    }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Inverse map of a point; a degenerate (zero scale) map sends everything to its origin.
    Vec2 applyInverse(Vec2 p) const {
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {0, 0};
        const float x = p.x - tx, y = p.y - ty;
        return {(d * x - c * y) / det, (-b * x + a * y) / det};
    }
};

// An axis-aligned box in world units.
struct Bounds {
    Vec2 min, max;
};

}  // namespace al
