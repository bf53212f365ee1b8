/*
 * Turns the JSON text of a scene into checked SceneData and keeps the scenes read under their
 * index. Control runs from SceneLibrary::get or reload through read to parseScene, where
 * readObject fills one ObjectData per entry; crossCheck then tests what needs the whole scene,
 * filling in field values and button targets. Reader methods carry a JSON path along and throw
 * SceneFault at the first fault; parseScene catches it, so a caller gets a message instead of a
 * half-read scene. The "fields" pointers gathered while reading point into the parsed document and
 * are used up by crossCheck in the same order. Afterwards applyFields puts the checked values on a
 * behaviour, and chainScales multiplies scales down the parent chains.
 */
#include "core/scene_data.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "core/json_text.hpp"
#include "core/registry.hpp"
#include "platform/file_limits.hpp"

namespace al {
namespace {

using nlohmann::json;

// Carries one finished message from any depth of the readers up to parseScene. It does not derive
// from std::exception, so parseScene needs a catch for it beside the one for the JSON library.
struct SceneFault {
    std::string message;
};

std::string typeOf(const json& j) {
    // The JSON library's type_name says "number" for whole and broken numbers alike. Telling them
    // apart here makes a refused 1.5 read as "expected an integer, got number", and not as if the
    // two were the same.
    if (j.is_number_integer()) return "integer";
    if (j.is_number()) return "number";
    return j.type_name();
}

// A bound for a message: "1000", "0.5".
std::string shortNumber(float v) {
    // %g keeps six significant digits and a short exponent, so the text of any float fits well
    // within the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Sorting orders, as wide as the layers of any scene need.
constexpr int kMinOrder = -32768;
constexpr int kMaxOrder = 32767;

// Reads one scene file, keeping the JSON path of every value for its messages.
class Reader {
   public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Never returns, so the checks below need no else: the code after a failed test runs only for
    // good values. An empty path stands for the document's root and is printed as "/".
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw SceneFault{file_ + ": " + (path.empty() ? "/" : path) + ": " + what};
    }

    // Checks that `j` is an object whose keys are all among `allowed` (null entries skipped).
    void object(const json& j, const std::string& path,
                std::span<const char* const> allowed) const {
        // The type is tested first because an array's items() would give its indices as keys, and
        // the message would then complain of an unknown key "0".
        if (!j.is_object()) fail(path, "expected an object, got " + typeOf(j));
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            // The null test comes first, as comparing a string with a null pointer is undefined.
            // Null entries do occur: kObjectKeys takes its entries from the component table, where
            // a kind without a JSON key has nullptr.
            for (const char* a : allowed) known |= a != nullptr && key == a;
            if (!known) fail(path + "/" + key, "unknown key \"" + key + "\"");
        }
    }
    void object(const json& j, const std::string& path,
                std::initializer_list<const char*> allowed) const {
        // The span only borrows the list's array. That is sound here because the array lives until
        // the caller's full call expression ends, and the span is not kept.
        object(j, path, std::span<const char* const>(allowed.begin(), allowed.size()));
    }

    std::string string(const json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string, got " + typeOf(j));
        const std::string& text = j.get_ref<const std::string&>();
        // The limit counts bytes and not characters, so a text with multi-byte UTF-8 letters
        // reaches it with fewer letters.
        if (text.size() > kMaxSceneTextBytes)
            fail(path, "a text of " + std::to_string(text.size()) + " bytes, more than the " +
                           std::to_string(kMaxSceneTextBytes) + " a scene's text may have");
        return text;
    }
    // The name of a file inside the folder `folder` (sprites/, sounds/), without extension:
    // not empty, not absolute, and no ".." that would climb out of it.
    std::string fileName(const json& j, const std::string& path, const char* what,
                         const char* folder) const {
        std::string name = string(j, path);
        if (name.empty()) fail(path, std::string("the ") + what + " name is empty");
        // Both kinds of slash and a drive prefix such as "C:" count as absolute on every platform,
        // so a scene refused on one system is refused on the others too.
        if (name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':'))
            fail(path, std::string("the ") + what + " name \"" + name +
                           "\" is absolute, not a name inside " + folder);
        // Walks the parts between slashes and compares each one whole. For "a/../b" the parts
        // start at 0, 2 and 5, and the second is "..", so it fails; "a..b" is one part and passes.
        // The bound is <= so that an empty part after a trailing slash is visited too; compare
        // accepts a start equal to the size.
        for (std::size_t at = 0; at <= name.size();) {
            const std::size_t end = std::min(name.find_first_of("/\\", at), name.size());
            if (name.compare(at, end - at, "..") == 0)
                fail(path,
                     std::string("the ") + what + " name \"" + name + "\" climbs out of " + folder);
            at = end + 1;
        }
        return name;
    }
    // An array of at most `most` entries; `what` names them in the message.
    void atMost(const json& j, const std::string& path, std::size_t most, const char* what) const {
        // Works for arrays and for objects, where size() counts the keys. The caller tests the
        // type first, because size() of a plain value such as a number is 1 and would pass.
        if (j.size() > most)
            fail(path, std::to_string(j.size()) + " " + what + ", more than the " +
                           std::to_string(most) + " allowed");
    }
    float number(const json& j, const std::string& path) const {
        if (!j.is_number()) fail(path, "expected a number, got " + typeOf(j));
        // Read as a double first and compared before the cast: 1e39 is a fine double but beyond a
        // float's largest value of about 3.4e38, and casting it would be undefined.
        const double v = j.get<double>();
        if (std::fabs(v) > std::numeric_limits<float>::max())
            fail(path, "the number " + j.dump() + " is beyond the range of a float");
        return static_cast<float>(v);
    }
    // A finite number from `lo` to `hi`.
    float number(const json& j, const std::string& path, float lo, float hi) const {
        // The bounds are tested on the value already rounded to float, which is the value the
        // scene keeps. Both ends are allowed; a range open at 0 needs a further test by the
        // caller, as "lifetime" and "size" of the particles have.
        const float v = number(j, path);
        if (!(v >= lo && v <= hi))
            fail(path, "expected a number from " + shortNumber(lo) + " to " + shortNumber(hi) +
                           ", got " + j.dump());
        return v;
    }
    // An integer from `lo` to `hi`; read whole, so that nothing out of range wraps first.
    int integer(const json& j, const std::string& path, int lo = std::numeric_limits<int>::min(),
                int hi = std::numeric_limits<int>::max()) const {
        // A number written with a fraction or an exponent is stored as floating point, so 3.0 is
        // refused here although its value is whole.
        if (!j.is_number_integer()) fail(path, "expected an integer, got " + typeOf(j));
        // The parser stores non-negative integers as unsigned, so both forms are compared at 64
        // bits. 4294967297 cast to int first could come out as 1; here it is seen to exceed
        // 2147483647 and refused. The unsigned branch tests only `hi`, which is enough as the
        // callers pass a `lo` of 0 or below. The test hi >= 0 keeps a negative bound from turning
        // into a huge unsigned one.
        const bool inside =
            j.is_number_unsigned()
                ? hi >= 0 && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                : j.get<std::int64_t>() >= lo && j.get<std::int64_t>() <= hi;
        if (!inside)
            fail(path, "expected an integer from " + std::to_string(lo) + " to " +
                           std::to_string(hi) + ", got " + j.dump());
        return static_cast<int>(j.get<std::int64_t>());
    }
    bool boolean(const json& j, const std::string& path) const {
        if (!j.is_boolean()) fail(path, "expected true or false, got " + typeOf(j));
        return j.get<bool>();
    }
    // Returns exactly `n` values or throws, which is why the vector and colour readers below index
    // the result without testing its size. A bad entry is reported under its own index, such as
    // "/objects/2/scale/1".
    std::vector<float> numbers(const json& j, const std::string& path, std::size_t n) const {
        const std::string want = "expected an array of " + std::to_string(n) + " numbers";
        if (!j.is_array()) fail(path, want + ", got " + typeOf(j));
        if (j.size() != n) fail(path, want + ", got " + std::to_string(j.size()) + " values");
        std::vector<float> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(number(j[i], path + "/" + std::to_string(i)));
        return out;
    }
    Vec3 vec3(const json& j, const std::string& path) const {
        const auto v = numbers(j, path, 3);
        return {v[0], v[1], v[2]};
    }
    // Zero is a valid size; only negative sides are refused.
    Vec2 size(const json& j, const std::string& path) const {
        const auto v = numbers(j, path, 2);
        if (v[0] < 0 || v[1] < 0) fail(path, "a size cannot be negative");
        return {v[0], v[1]};
    }
    Vec2 vec2(const json& j, const std::string& path) const {
        const auto v = numbers(j, path, 2);
        return {v[0], v[1]};
    }
    Color color(const json& j, const std::string& path) const {
        const auto v = numbers(j, path, 4);
        // Out of range values are refused rather than clamped, so a colour written as 0..255 is
        // reported at its first component above 1.
        for (std::size_t i = 0; i < 4; ++i)
            if (v[i] < 0 || v[i] > 1)
                fail(path + "/" + std::to_string(i), "a colour value must lie in 0..1");
        return {v[0], v[1], v[2], v[3]};
    }
    float positive(const json& j, const std::string& path) const {
        const float v = number(j, path);
        // Tested after the cast to float, so a positive number too small for one, such as 1e-50,
        // has become 0 and is refused as well.
        if (!(v > 0)) fail(path, "must be above 0");
        return v;
    }
    float nonNegative(const json& j, const std::string& path) const {
        const float v = number(j, path);
        if (!(v >= 0)) fail(path, "cannot be negative");
        return v;
    }

   private:
    // Held by reference: the string given to the constructor must outlive the Reader. In
    // parseScene it is the caller's argument, which does.
    const std::string& file_;
};

// Reads each key of `j` that is present with `read(value, path)`.
template <class F>
void each(const json& j, const std::string& path, const char* key, F&& read) {
    // An absent key leaves the caller's default alone. A key written with null is present, so its
    // reader runs and refuses the type.
    if (auto it = j.find(key); it != j.end()) read(*it, path + "/" + key);
}

void readSprite(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"image", "size", "tint", "order", "visible"});
    // Tested before j["image"] is used: on a const json the index operator may not be given a
    // missing key.
    if (!j.contains("image")) r.fail(path, "a sprite needs \"image\"");
    Sprite s;
    Renderer rd;
    s.image = r.fileName(j["image"], path + "/image", "image", "sprites/");
    each(j, path, "size", [&](const json& v, const std::string& p) { rd.size = r.size(v, p); });
    each(j, path, "tint", [&](const json& v, const std::string& p) { s.tint = r.color(v, p); });
    each(j, path, "order", [&](const json& v, const std::string& p) {
        rd.sortingOrder = r.integer(v, p, kMinOrder, kMaxOrder);
    });
    each(j, path, "visible",
         [&](const json& v, const std::string& p) { rd.visible = r.boolean(v, p); });
    // The sprite sets the renderer outright, while the text, image view and particle readers make
    // one only where there is none. A renderer set by a reader that ran before this one is
    // therefore replaced.
    o.sprite = s;
    o.renderer = rd;
}

void readAnimator(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"clips", "default"});
    SpriteAnimator a;
    if (!j.contains("clips")) r.fail(path, "an animator needs \"clips\"");
    const json& clips = j["clips"];
    // Empty is refused here because the default clip below is taken from the first entry, which
    // must exist.
    if (!clips.is_object() || clips.empty()) r.fail(path + "/clips", "expected an object of clips");
    r.atMost(clips, path + "/clips", kMaxAnimatorClips, "clips");
    for (const auto& [name, c] : clips.items()) {
        const std::string cp = path + "/clips/" + name;
        r.string(json(name), cp);  // a clip's name is a text of the scene too
        r.object(c, cp, {"frames", "fps", "loop"});
        AnimationClip clip;
        if (!c.contains("frames") || !c["frames"].is_array() || c["frames"].empty())
            r.fail(cp + "/frames", "expected a non-empty array of image names");
        r.atMost(c["frames"], cp + "/frames", kMaxClipFrames, "frames");
        for (std::size_t i = 0; i < c["frames"].size(); ++i)
            clip.frames.push_back(r.fileName(c["frames"][i], cp + "/frames/" + std::to_string(i),
                                             "image", "sprites/"));
        each(c, cp, "fps",
             [&](const json& v, const std::string& p) { clip.framesPerSecond = r.positive(v, p); });
        each(c, cp, "loop",
             [&](const json& v, const std::string& p) { clip.loop = r.boolean(v, p); });
        a.clips[name] = std::move(clip);
    }
    // Without a "default" the first clip in the order of the container is used, which need not be
    // the one written first in the file.
    a.defaultClip = a.clips.begin()->first;
    each(j, path, "default", [&](const json& v, const std::string& p) {
        a.defaultClip = r.string(v, p);
        // Tested once the clips are all in place, so "default" may name any of them wherever it
        // stands in the JSON.
        if (!a.clips.contains(a.defaultClip)) r.fail(p, "no clip named \"" + a.defaultClip + "\"");
    });
    o.animator = std::move(a);
}

void readText(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"value", "size", "colour", "order"});
    TextLabel t;
    each(j, path, "value", [&](const json& v, const std::string& p) { t.text = r.string(v, p); });
    each(j, path, "size",
         [&](const json& v, const std::string& p) { t.heightUnits = r.positive(v, p); });
    each(j, path, "colour", [&](const json& v, const std::string& p) { t.color = r.color(v, p); });
    // An object has a single renderer for all its drawn parts. With both a sprite and a text there
    // is one sorting order, and an "order" given here overwrites the one already set.
    if (!o.renderer) o.renderer = Renderer{};
    each(j, path, "order", [&](const json& v, const std::string& p) {
        o.renderer->sortingOrder = r.integer(v, p, kMinOrder, kMaxOrder);
    });
    o.label = std::move(t);
}

// An image view of the UI layer; "image" or "colour" give what it shows until code gives it a
// texture (a picture, or a plain swatch of that colour).
void readImageView(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"size", "order", "image", "colour"});
    ImageView v;
    each(j, path, "size", [&](const json& x, const std::string& p) { v.size = r.size(x, p); });
    // The texture stays unset when neither key is given; with only one of them, the other part of
    // the Texture keeps its default.
    if (j.contains("image") || j.contains("colour")) {
        Texture t;
        each(j, path, "image", [&](const json& x, const std::string& p) {
            t.image = r.fileName(x, p, "image", "sprites/");
        });
        each(j, path, "colour",
             [&](const json& x, const std::string& p) { t.colour = r.color(x, p); });
        v.texture = std::move(t);
    }
    // Done after "size" is read, so that a new renderer gets the view's size. A renderer already
    // there keeps its own size.
    if (!o.renderer) o.renderer = Renderer{.size = v.size};
    each(j, path, "order", [&](const json& x, const std::string& p) {
        o.renderer->sortingOrder = r.integer(x, p, kMinOrder, kMaxOrder);
    });
    o.imageView = std::move(v);
}

void readButton(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"handler", "target", "enabled"});
    PushButton b;
    if (!j.contains("handler")) r.fail(path, "a button needs \"handler\"");
    b.handler = r.string(j["handler"], path + "/handler");
    // A missing target stays empty for now. The owner of the handler may be an object further down
    // the file, so crossCheck fills it in when the scene is complete.
    each(j, path, "target",
         [&](const json& v, const std::string& p) { b.target = r.string(v, p); });
    each(j, path, "enabled",
         [&](const json& v, const std::string& p) { b.enabled = r.boolean(v, p); });
    o.button = std::move(b);
}

void readSound(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"clip", "loop", "playOnAwake", "music"});
    SoundSource s;
    if (!j.contains("clip")) r.fail(path, "a sound needs \"clip\"");
    s.clip = r.fileName(j["clip"], path + "/clip", "sound", "sounds/");
    each(j, path, "loop", [&](const json& v, const std::string& p) { s.loop = r.boolean(v, p); });
    each(j, path, "playOnAwake",
         [&](const json& v, const std::string& p) { s.playOnAwake = r.boolean(v, p); });
    each(j, path, "music", [&](const json& v, const std::string& p) { s.music = r.boolean(v, p); });
    o.sound = std::move(s);
}

void readCollider(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path, {"size", "offset", "trigger", "enabled"});
    BoxCollider2D c;
    // This sees only a renderer made by a kind read earlier, so the order of the component table
    // matters. A sprite of size [2, 3] with an empty collider object gives a 2 by 3 box; an
    // explicit "size" then overrides that.
    if (o.renderer) c.size = o.renderer->size;  // by default the collider fits the picture
    each(j, path, "size", [&](const json& v, const std::string& p) { c.size = r.size(v, p); });
    each(j, path, "offset", [&](const json& v, const std::string& p) { c.offset = r.vec2(v, p); });
    each(j, path, "trigger",
         [&](const json& v, const std::string& p) { c.isTrigger = r.boolean(v, p); });
    each(j, path, "enabled",
         [&](const json& v, const std::string& p) { c.enabled = r.boolean(v, p); });
    o.collider = c;
}

void readParticles(const Reader& r, const json& j, const std::string& path, ObjectData& o) {
    r.object(j, path,
             {"image", "duration", "rate", "burst", "lifetime", "speed", "spread", "direction",
              "gravity", "size", "startColour", "endColour", "playOnStart", "order"});
    EmitterSettings s;
    each(j, path, "image", [&](const json& v, const std::string& p) {
        // Read as a plain text first because fileName refuses an empty name, and here an empty one
        // is allowed.
        s.image = r.string(v, p);
        if (!s.image.empty()) r.fileName(v, p, "image", "sprites/");  // empty: no picture
    });
    using L = EmitterLimits;
    // Makes a reader for `each` that stores a ranged number straight into a setting. The reader
    // keeps a reference to that setting, so it must not outlive `s`; here each one is used up in
    // the statement that makes it. ParticleSystem caps burst, rate and lifetime again while it
    // runs.
    auto upTo = [&](float& out, float lo, float hi) {
        return [&out, &r, lo, hi](const json& v, const std::string& p) {
            out = r.number(v, p, lo, hi);
        };
    };
    each(j, path, "duration", upTo(s.durationSeconds, 0, L::kMaxDurationSeconds));
    each(j, path, "rate", upTo(s.ratePerSecond, 0, L::kMaxRatePerSecond));
    each(j, path, "burst",
         [&](const json& v, const std::string& p) { s.burst = r.integer(v, p, 0, L::kMaxBurst); });
    each(j, path, "lifetime", [&](const json& v, const std::string& p) {
        s.lifetimeSeconds = r.number(v, p, 0, L::kMaxLifetimeSeconds);
        // The range check above lets 0 through, so it is refused separately. 0 as a lifetime would
        // make each particle end in its first update.
        if (!(s.lifetimeSeconds > 0)) r.fail(p, "must be above 0");
    });
    each(j, path, "speed", upTo(s.speed, 0, L::kMaxSpeed));
    each(j, path, "spread", upTo(s.spreadDegrees, 0, L::kMaxSpreadDegrees));
    each(j, path, "direction",
         upTo(s.directionDegrees, -L::kMaxDirectionDegrees, L::kMaxDirectionDegrees));
    each(j, path, "gravity", upTo(s.gravity, -L::kMaxGravity, L::kMaxGravity));
    each(j, path, "size", [&](const json& v, const std::string& p) {
        s.sizeUnits = r.number(v, p, 0, L::kMaxSizeUnits);
        if (!(s.sizeUnits > 0)) r.fail(p, "must be above 0");
    });
    each(j, path, "startColour",
         [&](const json& v, const std::string& p) { s.startColor = r.color(v, p); });
    each(j, path, "endColour",
         [&](const json& v, const std::string& p) { s.endColor = r.color(v, p); });
    each(j, path, "playOnStart",
         [&](const json& v, const std::string& p) { s.playOnStart = r.boolean(v, p); });
    // With an existing renderer, such as a sprite's, the emitter shares it and its size stays as
    // it was.
    if (!o.renderer) o.renderer = Renderer{.size = {0, 0}};  // visible, order 0, no sprite box
    each(j, path, "order", [&](const json& v, const std::string& p) {
        o.renderer->sortingOrder = r.integer(v, p, kMinOrder, kMaxOrder);
    });
    o.particles = ParticleEmitter{};
    o.particles->settings = std::move(s);
}

// Checks behaviour fields against what the behaviour declares, by visiting its fields: sets
// them on the visited instance and keeps the checked values in `out`. No `fields`: none given.
class FieldChecker final : public FieldVisitor {
   public:
    // Keeps references to the Reader and to `out`, and a pointer into the JSON document, so all
    // three must outlive the checker. It is made for one behaviour and used once: the behaviour's
    // fields() runs first, then finish().
    FieldChecker(const Reader& r, const json* fields, std::string path,
                 std::vector<FieldSetting>& out)
        : r_(r), fields_(fields), path_(std::move(path)), out_(out) {}
    void field(std::string_view name, int& v) override {
        check(name, v, [&](const json& j, const std::string& p) { return r_.integer(j, p); });
    }
    void field(std::string_view name, float& v) override {
        check(name, v, [&](const json& j, const std::string& p) { return r_.number(j, p); });
    }
    void field(std::string_view name, bool& v) override {
        check(name, v, [&](const json& j, const std::string& p) { return r_.boolean(j, p); });
    }
    void field(std::string_view name, std::string& v) override {
        check(name, v, [&](const json& j, const std::string& p) { return r_.string(j, p); });
    }
    // Compares the keys written in the scene with the names noted during the visit. It must come
    // after the behaviour's fields() call; before it no name has been noted and each key would be
    // reported as unknown.
    void finish(std::string_view type) const {
        if (fields_ == nullptr) return;
        for (const auto& [key, value] : fields_->items())
            if (!seen_.contains(key))
                r_.fail(path_ + "/" + key, std::string(type) + " has no field \"" + key + "\"");
    }

   private:
    template <class T, class F>
    void check(std::string_view name, T& v, F&& read) {
        // Noted before the lookup and whether or not the scene gives a value, so `seen_` holds the
        // names the behaviour declares and not just those that were set.
        seen_.insert(std::string(name));
        if (fields_ == nullptr) return;
        if (auto it = fields_->find(name); it != fields_->end()) {
            // The declared type of `v` picks the reader and the alternative stored in the setting:
            // a float field written as 3 is kept as the float 3. FieldWriter relies on this, since
            // it looks for exactly the field's own type.
            v = read(*it, path_ + "/" + std::string(name));
            out_.push_back({std::string(name), v});
        }
    }
    const Reader& r_;
    const json* fields_;
    std::string path_;
    std::vector<FieldSetting>& out_;
    std::set<std::string, std::less<>> seen_;
};

// The "fields" of every behaviour of the scene, in scene order (nullptr where none are given),
// kept while the scene is read so that they are checked once the whole scene is known.
using RawFields = std::vector<const json*>;

// Adds one entry to `raw` for each behaviour it adds to the object. crossCheck takes them back by
// count alone, so the two must stay in step.
void readBehaviours(const Reader& r, const json& j, const std::string& path, ObjectData& o,
                    const BehaviourRegistry& registry, RawFields& raw) {
    if (!j.is_array()) r.fail(path, "expected an array of behaviours, got " + typeOf(j));
    r.atMost(j, path, kMaxObjectBehaviours, "behaviours");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string bp = path + "/" + std::to_string(i);
        r.object(j[i], bp, {"type", "fields"});
        if (!j[i].contains("type")) r.fail(bp, "a behaviour needs \"type\"");
        BehaviourData b;
        b.type = r.string(j[i]["type"], bp + "/type");
        b.path = bp;
        const BehaviourType* type = registry.find(b.type);
        // An unknown type stops the load here, which is what lets crossCheck use the result of
        // registry.find without testing it.
        if (type == nullptr) r.fail(bp + "/type", "unknown behaviour type \"" + b.type + "\"");
        const json* fields = nullptr;
        if (auto it = j[i].find("fields"); it != j[i].end()) {
            // Points into the parsed document and copies nothing. It stays valid because
            // parseScene keeps `root` alive and unchanged until crossCheck has ended.
            fields = &*it;
            // Its keys are checked against the class's own fields once the scene is read.
            if (!fields->is_object())
                r.fail(bp + "/fields", "expected an object, got " + typeOf(*fields));
        }
        // Pushed even when null. Skipping a behaviour without fields would hand its successor's
        // fields to it, and so on down the scene.
        raw.push_back(fields);
        o.behaviours.push_back(std::move(b));
    }
}

// Reads the value of a component kind's key, when the object has that key.
template <class Read>
void readKind(const Reader& r, const json& j, const std::string& path, const char* key, Read read,
              ObjectData& o) {
    // The path passed on already ends in the key, so each component reader reports its faults
    // under its own kind, such as "/objects/0/sprite/tint".
    each(j, path, key, [&](const json& v, const std::string& p) { read(r, v, p, o); });
}
// A kind with no key of its own (the renderer) is made by the readers of others.
void readKind(const Reader&, const json&, const std::string&, std::nullptr_t, std::nullptr_t,
              ObjectData&) {}

// The keys of an object: its own, one per component kind (see AL_COMPONENT_KINDS), behaviours.
// clang-format off
constexpr const char* kObjectKeys[] = {
    "name", "tag", "active", "position", "rotation", "scale", "parent",
#define AL_COMPONENT_KEY(Type, member, key, reader) key,
    AL_COMPONENT_KINDS(AL_COMPONENT_KEY)
#undef AL_COMPONENT_KEY
    "behaviours"};
// clang-format on

ObjectData readObject(const Reader& r, const json& j, const std::string& path,
                      const BehaviourRegistry& registry, RawFields& raw) {
    r.object(j, path, kObjectKeys);
    ObjectData o;
    if (!j.contains("name")) r.fail(path, "an object needs \"name\"");
    o.name = r.string(j["name"], path + "/name");
    if (o.name.empty()) r.fail(path + "/name", "the name is empty");
    each(j, path, "tag", [&](const json& v, const std::string& p) { o.tag = r.string(v, p); });
    each(j, path, "active",
         [&](const json& v, const std::string& p) { o.active = r.boolean(v, p); });
    each(j, path, "position",
         [&](const json& v, const std::string& p) { o.position = r.vec3(v, p); });
    each(j, path, "rotation",
         [&](const json& v, const std::string& p) { o.rotation = r.vec3(v, p); });
    each(j, path, "scale", [&](const json& v, const std::string& p) { o.scale = r.vec3(v, p); });
    each(j, path, "parent",
         [&](const json& v, const std::string& p) { o.parent = r.string(v, p); });
// Expands to one readKind call per component kind, in the order of the table and not of the JSON
// keys. A kind whose key and reader are nullptr picks the overload that does nothing.
#define AL_READ_COMPONENT(Type, member, key, reader) readKind(r, j, path, key, reader, o);
    AL_COMPONENT_KINDS(AL_READ_COMPONENT)
#undef AL_READ_COMPONENT
    each(j, path, "behaviours",
         [&](const json& v, const std::string& p) { readBehaviours(r, v, p, o, registry, raw); });
    // Tested after the whole object is read, so the order of the two keys, in the file or in the
    // component table, makes no difference.
    if (o.button && !o.collider)
        r.fail(path + "/button", "a button needs a \"collider\" to be pressed");
    return o;
}

// Makes a throwaway instance of each behaviour in turn just to ask for its methods, relying on the
// registry's rule that constructing one has no side effects. The result of findMethod is only
// compared with null while that instance still lives.
bool hasMethod(const ObjectData& o, const std::string& method, const BehaviourRegistry& registry) {
    for (const BehaviourData& b : o.behaviours)
        if (const BehaviourType* t = registry.find(b.type))
            if (findMethod(t->make()->methods(), method) != nullptr) return true;
    return false;
}

using NameIndex = std::map<std::string, std::size_t, std::less<>>;

// The objects of a scene whose behaviours have a method, by method name, in scene order. Built
// once, at the first question, so that finding a button's owner does not visit every object.
class MethodOwners {
   public:
    MethodOwners(const SceneData& scene, const BehaviourRegistry& registry)
        : scene_(scene), registry_(registry) {}

    // The reference stays valid as long as this object, or for good when it is the shared empty
    // list, because `owners_` is not changed after the build. The behaviours of the scene must be
    // complete before the first call, as later ones would not be seen.
    const std::vector<std::size_t>& of(std::string_view method) {
        if (!built_) build();
        static const std::vector<std::size_t> none;
        auto it = owners_.find(method);
        return it == owners_.end() ? none : it->second;
    }

   private:
    void build() {
        built_ = true;
        for (std::size_t i = 0; i < scene_.objects.size(); ++i)
            for (const BehaviourData& b : scene_.objects[i].behaviours) {
                const BehaviourType* type = registry_.find(b.type);
                if (type == nullptr) continue;
                const auto instance = type->make();
                for (const Method& m : instance->methods()) {
                    std::vector<std::size_t>& list = owners_[std::string(m.name)];
                    // Objects are visited in rising order, so comparing with the last entry is
                    // enough to list each one once. If object 4 has two behaviours with the
                    // method, the list gets 4 and not 4, 4, which crossCheck would take for two
                    // owners.
                    if (list.empty() || list.back() != i) list.push_back(i);
                }
            }
    }
    const SceneData& scene_;
    const BehaviourRegistry& registry_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> owners_;
    bool built_ = false;
};

// A call by name of `method` on the object named `target`: the object must be in this scene
// and have a behaviour with that method. Faults are reported where each name is written.
void checkCall(const Reader& r, const SceneData& scene, const NameIndex& index,
               const BehaviourRegistry& registry, const std::string& targetPath,
               const std::string& target, const std::string& methodPath,
               const std::string& method) {
    // The object is looked up first, since its place in the scene is needed to search its
    // behaviours. The two paths differ where target and method are written in different fields, so
    // each fault points at the name that is wrong.
    auto it = index.find(target);
    if (it == index.end()) r.fail(targetPath, "no object named \"" + target + "\" in this scene");
    if (!hasMethod(scene.objects[it->second], method, registry))
        r.fail(methodPath,
               "unknown handler \"" + method + "\": no behaviour of \"" + target + "\" has it");
}

// The checks that need the whole scene: unique names, parents, fields, calls by name (button
// bindings and those behaviours declare).
void crossCheck(const Reader& r, SceneData& scene, const BehaviourRegistry& registry,
                const RawFields& raw) {
    // Runs on across all objects and is never reset: readBehaviours filled `raw` in this same
    // order, so entry number nextRaw belongs to the behaviour now at hand.
    std::size_t nextRaw = 0;
    NameIndex index;
    MethodOwners methodOwners(scene, registry);
    // A loop of its own, because parents and targets may name objects that come later in the file.
    // The index has to be complete before the first of them is looked up.
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const std::string& name = scene.objects[i].name;
        if (auto [it, fresh] = index.emplace(name, i); !fresh)
            r.fail("/objects/" + std::to_string(i) + "/name", "another object is already named \"" +
                                                                  name + "\" (/objects/" +
                                                                  std::to_string(it->second) + ")");
    }
    // kOnWalk marks the objects of the present walk and kSound those proven to end at a root.
    // Meeting the first again means a loop; meeting the second ends the walk early, which keeps
    // the whole check in proportion to the number of objects.
    enum : unsigned char { kUnseen, kOnWalk, kSound };
    std::vector<unsigned char> chainState(scene.objects.size(), kUnseen);
    std::vector<std::size_t> walk;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const std::string path = "/objects/" + std::to_string(i);
        ObjectData& o = scene.objects[i];
        // Parents: known, and no cycle. Each object is walked over once in the whole scene:
        // a walk stops at an object whose chain is already known to be sound.
        walk.clear();
        // With 0 under 1 and 1 under 2, the walk from 0 visits 0, 1 and 2 and stops at the root;
        // the walks from 1 and 2 then end at once. With 0 under 1 and 1 under 0, the step from 1
        // finds 0 on the walk and fails. An object naming itself as parent fails in its first
        // step.
        for (std::size_t at = i; chainState[at] == kUnseen;) {
            chainState[at] = kOnWalk;
            walk.push_back(at);
            const ObjectData& p = scene.objects[at];
            if (p.parent.empty()) break;
            auto it = index.find(p.parent);
            if (it == index.end())  // reported where the missing name is written
                r.fail("/objects/" + std::to_string(at) + "/parent",
                       "no object named \"" + p.parent + "\" in this scene");
            at = it->second;
            if (chainState[at] == kOnWalk) r.fail(path + "/parent", "the parents form a loop");
        }
        // Without this the marks would stay at kOnWalk, and a second child of the same parent
        // would be reported as part of a loop.
        for (std::size_t w : walk) chainState[w] = kSound;
        // Fields: declared by the behaviour, of the declared type. The checker sets them on a
        // fresh instance, which then tells the calls by name those values make.
        for (BehaviourData& b : o.behaviours) {
            auto instance = registry.find(b.type)->make();
            FieldChecker checker(r, raw[nextRaw++], b.path + "/fields", b.fields);
            instance->fields(checker);
            checker.finish(b.type);
            NamedCallList calls;
            // Asked only after the values are set, because the calls depend on them. Fields the
            // scene leaves out keep the defaults of the class, so a name given by default is
            // checked too.
            instance->namedCalls(calls);
            // Gives the place to blame for a call: the field that holds the name, or the behaviour
            // itself when the name comes from no field.
            auto at = [&](const std::string& field) {
                return field.empty() ? b.path : b.path + "/fields/" + field;
            };
            for (const NamedCall& c : calls) {
                const std::string methodPath = at(c.methodField);
                const std::string targetPath =
                    c.targetField.empty() ? methodPath : at(c.targetField);
                checkCall(r, scene, index, registry, targetPath, c.target, methodPath, c.method);
            }
        }
        // Button binding: the target must have a behaviour with that method.
        if (o.button) {
            // Settles the target in three steps: the one written, else the button's own object if
            // it has the method, else the single owner in the scene. Object names are not empty,
            // so each button has a target once crossCheck returns.
            PushButton& bt = *o.button;
            if (!bt.target.empty()) {
                checkCall(r, scene, index, registry, path + "/button/target", bt.target,
                          path + "/button/handler", bt.handler);
            } else if (hasMethod(o, bt.handler, registry)) {
                bt.target = o.name;
            } else {
                // The button's own object was ruled out above, so these are other objects. If 3
                // and 7 both have the method, the choice would be a guess, and the scene is
                // refused with both names in the message.
                const std::vector<std::size_t>& owners = methodOwners.of(bt.handler);
                if (owners.empty())
                    r.fail(path + "/button/handler", "unknown handler \"" + bt.handler +
                                                         "\": no behaviour in this scene has it");
                const std::string& first = scene.objects[owners[0]].name;
                if (owners.size() > 1)
                    r.fail(path + "/button/handler",
                           "handler \"" + bt.handler + "\" is on \"" + first + "\" and \"" +
                               scene.objects[owners[1]].name + "\": name a \"target\"");
                bt.target = first;
            }
        }
    }
}

// Assigns checked field values.
class FieldWriter final : public FieldVisitor {
   public:
    explicit FieldWriter(const std::vector<FieldSetting>& fields) : fields_(fields) {}
    void field(std::string_view n, int& v) override { read(n, v); }
    void field(std::string_view n, float& v) override { read(n, v); }
    void field(std::string_view n, bool& v) override { read(n, v); }
    void field(std::string_view n, std::string& v) override { read(n, v); }

   private:
    template <class T>
    void read(std::string_view name, T& v) {
        // A field without a setting keeps its value, and so does one whose stored type differs
        // from T, as get_if then gives null. Nothing is converted or reported here; FieldChecker
        // did that when the scene was read.
        for (const FieldSetting& s : fields_)
            if (s.name == name)
                if (const T* value = std::get_if<T>(&s.value)) v = *value;
    }
    const std::vector<FieldSetting>& fields_;
};

}  // namespace

// Expects settings checked for this same behaviour class, as crossCheck leaves them in
// BehaviourData::fields. With no settings the behaviour's fields() is not called at all.
void applyFields(Behaviour& b, const std::vector<FieldSetting>& fields) {
    if (fields.empty()) return;
    FieldWriter writer(fields);
    b.fields(writer);
}

// Reports failures through the result and not by throwing its own faults: `data` is set only when
// all checks passed, and otherwise `error` holds a message that starts with the file's name.
SceneResult parseScene(std::string_view text, const std::string& file,
                       const BehaviourRegistry& registry) {
    SceneResult result;
    // The cheap test comes first, so an oversized text is neither scanned nor turned into a JSON
    // tree.
    if (text.size() > kMaxSceneFileBytes) {
        result.error = file + ": " + tooLargeFault(kMaxSceneFileBytes, kSceneFileKind);
        return result;
    }
    if (auto fault = jsonTextFault(text)) {
        result.error = file + ": " + fault->path + ": " + fault->what;
        return result;
    }
    // Declared outside both try blocks because the pointers in `raw` lead into it. It has to
    // outlive them and must not be changed while objects are read.
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Any failure of the JSON library refuses the file; a parse error carries the line
        // and column.
        std::string what = e.what();
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        result.error = file + ": not valid JSON: " + what;
        return result;
    }
    try {
        Reader r(file);
        r.object(root, "", {"name", "objects"});
        if (!root.contains("objects")) r.fail("", "a scene needs \"objects\"");
        const json& objects = root["objects"];
        if (!objects.is_array())
            r.fail("/objects", "expected an array of objects, got " + typeOf(objects));
        r.atMost(objects, "/objects", kMaxSceneObjects, "objects");
        SceneData scene;
        scene.file = file;
        RawFields raw;
        scene.objects.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i)
            scene.objects.push_back(
                readObject(r, objects[i], "/objects/" + std::to_string(i), registry, raw));
        crossCheck(r, scene, registry, raw);
        // The scene is built in a local and handed over last, so a fault thrown anywhere above
        // leaves `data` empty.
        result.data = std::move(scene);
    } catch (const SceneFault& f) {
        result.error = f.message;
    } catch (const json::exception& e) {
        result.error = file + ": " + e.what();
    }
    return result;
}

// Gives for each object the product of its own scale and those of its ancestors, x and y apart and
// without sign; rotation plays no part. It takes any SceneData, also one that did not pass
// crossCheck: an unknown parent counts as none, and a loop of parents ends the walk instead of
// going round.
std::vector<Vec2> chainScales(const SceneData& scene) {
    const std::size_t n = scene.objects.size();
    // The keys are views of the names inside `scene`, so no text is copied. Of two objects with
    // the same name the first one counts, as emplace keeps what is there.
    std::map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < n; ++i) byName.emplace(scene.objects[i].name, i);
    std::vector<Vec2> out(n);
    std::vector<unsigned char> state(n, 0);  // 0 unseen, 1 on the walk, 2 done
    std::vector<std::size_t> walk;
    for (std::size_t i = 0; i < n; ++i) {
        walk.clear();
        std::size_t at = i;
        bool fromParent = false;
        // Climbs until it meets a root, a parent already worked out, an unknown name or an object
        // on this same walk. Only the second case gives a starting scale; in the others
        // `fromParent` is still false and the topmost object starts from 1, 1.
        while (state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            const std::string& parent = scene.objects[at].parent;
            auto up = parent.empty() ? byName.end() : byName.find(parent);
            if (up == byName.end() || state[up->second] == 1) break;
            at = up->second;
            fromParent = state[at] == 2;
        }
        Vec2 s{1, 1};
        if (fromParent) s = out[at];
        // Goes back from the topmost object to the first, so a parent's product is ready before
        // its child needs it. With x scales of 2 at the root, -3 below it and 0.5 at the leaf, `s`
        // becomes 2, then 6, then 3. The decrement inside the test lets the unsigned index stop
        // after 0.
        for (std::size_t k = walk.size(); k-- > 0;) {
            const Vec3& scale = scene.objects[walk[k]].scale;
            // The absolute value makes a mirrored object, with a negative scale, count with its
            // full size.
            s = {std::fabs(scale.x) * s.x, std::fabs(scale.y) * s.y};
            out[walk[k]] = s;
            state[walk[k]] = 2;
        }
    }
    return out;
}

SceneLibrary::SceneLibrary(std::filesystem::path folder, const BehaviourRegistry& registry)
    : folder_(std::move(folder)), registry_(registry) {}

// At least two digits: 3 gives "scene03.json" and 120 gives "scene120.json". The longest int still
// fits in the buffer.
std::string SceneLibrary::fileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "scene%02d.json", index);
    return name;
}

void SceneLibrary::setText(int index, std::string text) {
    texts_[index] = std::move(text);
    // The cached scene came from the former source, so it is dropped and the next get() parses
    // this text. A pointer got earlier for this index ends here, unlike with reload.
    cache_.erase(index);
}

// Parses a scene on the first request and answers from the cache after that. The pointer leads
// into the cache and is owned by the library. A failure is not cached, so the next call tries
// again. `error` is written only on failure and not cleared on success; the returned pointer is
// what tells the two apart.
const SceneData* SceneLibrary::get(int index, std::string& error) {
    if (auto it = cache_.find(index); it != cache_.end()) return &it->second;
    std::optional<SceneData> data = read(index, error);
    if (!data) return nullptr;
    return &cache_.emplace(index, std::move(*data)).first->second;
}

bool SceneLibrary::reload(int index, std::string& error) {
    // Read in full before the cache is touched: if the new text is refused, the scene loaded
    // before stays in use.
    std::optional<SceneData> data = read(index, error);
    if (!data) return false;
    // Assigned, not re-emplaced: a pointer from get() keeps pointing at the scene's data.
    cache_[index] = std::move(*data);
    return true;
}

std::optional<SceneData> SceneLibrary::read(int index, std::string& error) const {
    const std::string file = fileName(index);
    std::string text;
    // A text given by setText wins over the file of the same index, and the folder is then not
    // looked at. Its size is still limited, by the test in parseScene.
    if (auto t = texts_.find(index); t != texts_.end()) {
        text = t->second;
    } else {
        const std::filesystem::path path = folder_ / file;
        switch (readFileUpTo(path, kMaxSceneFileBytes, text)) {
            case FileRead::Read:
                break;
            case FileRead::CannotRead:
                error = "scene " + std::to_string(index) + " has no scene data (" + path.string() +
                        " not found); staying in the current scene";
                return std::nullopt;
            case FileRead::TooLarge:
                error = file + ": " + tooLargeFault(kMaxSceneFileBytes, kSceneFileKind) +
                        "; scene " + std::to_string(index) + " refused";
                return std::nullopt;
        }
    }
    SceneResult result = parseScene(text, file, registry_);
    // The extra rule sees only scenes that parsed and passed the cross checks. An empty answer
    // accepts the scene; any other text refuses it although `data` is set, which is why the next
    // test looks at both.
    if (result.data && rule_ != nullptr) result.error = rule_(*result.data, index);
    if (!result.data || !result.error.empty()) {
        error = result.error + "; scene " + std::to_string(index) + " refused";
        return std::nullopt;
    }
    // The move is needed because `data` is a member of a local and would otherwise be copied, with
    // all the objects of the scene.
    return std::move(result.data);
}

}  // namespace al
