// The component kinds a scene object may carry. Each is plain data here; the verbs that
// change them (and write the trace) are ObjectRef's, the drawing and sound the platform's.
// AL_COMPONENT_KINDS at the end lists them once for the objects and the scene loader.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/handle.hpp"
#include "core/math.hpp"

namespace al {

struct Method;

struct Sprite {
    std::string image;  // name of a picture under assets/sprites, without extension
    Color tint = kShown;
};

// The drawing part of an object: visibility, draw order and size in world units at scale 1.
struct Renderer {
    bool visible = true;
    int sortingOrder = 0;
    Vec2 size{1, 1};
};

// A picture handed to the game at run time (an ad's icon or image) rather than named by the
// scene data: a picture under assets/sprites, or a plain swatch of `colour` when `image` is
// empty. `colour` tints a picture as a sprite's tint does.
struct Texture {
    std::string image;
    Color colour{1, 1, 1, 1};
    int widthPixels = 0, heightPixels = 0;  // the source's own size; the view scales to fit
    friend bool operator==(const Texture&, const Texture&) = default;
};

// The user-interface layer's image view: shows its texture stretched over `size` world units
// at the object's place, drawn in the renderer's sorting order; nothing until it has one.
// (The UI layer's text view is the TextLabel.)
struct ImageView {
    std::optional<Texture> texture;
    Vec2 size{1, 1};
};

struct AnimationClip {
    std::vector<std::string> frames;  // sprite images shown in turn
    float framesPerSecond = 10;
    bool loop = true;
};

struct SpriteAnimator {
    std::map<std::string, AnimationClip, std::less<>> clips;
    std::string defaultClip;
    std::string currentClip;  // empty when stopped
    double clipStartSeconds = 0;
};

struct TextLabel {
    std::string text;
    float heightUnits = 0.5f;  // glyph height in world units
    Color color{0, 0, 0, 1};
};

// Pressed on release over the button. `handler` names a no-argument method of a behaviour
// on `target` (by default the scene's controller object); both are checked at load.
struct PushButton {
    bool enabled = true;
    std::string handler;
    std::string target;
    // Resolved once when the scene is made (World::instantiate): the first behaviour of the
    // scene's `target` whose method table has `handler`, and that entry. A press calls it
    // while it is still that behaviour of the object the target names; otherwise (it was
    // removed, or the name finds another object) the press looks `handler` up as it is then.
    BehaviourId resolvedBehaviour;
    const Method* resolvedMethod = nullptr;
};

struct SoundSource {
    std::string clip;  // sound under assets/sounds, without extension
    bool loop = false;
    // Starts by itself once its scene's objects exist and have registered (after the awake
    // handlers, so an object removed there is never heard).
    bool playOnAwake = false;
    bool music = false;  // plays on the music path (one track), not on a channel of its own
    bool playing = false;
};

struct BoxCollider2D {
    bool enabled = true;
    bool isTrigger = false;
    Vec2 size{1, 1};  // world units at scale 1
    Vec2 offset{0, 0};
};

// Emitter settings with their defaults; units are world units and seconds.
struct EmitterSettings {
    std::string image = "spark";  // picture of one particle
    float durationSeconds = 0;    // emission stops by itself after this; 0: until stopped
    float ratePerSecond = 20;
    int burst = 0;  // particles released at once on play
    float lifetimeSeconds = 1;
    float speed = 2;
    float spreadDegrees = 360;    // cone around `directionDegrees`
    float directionDegrees = 90;  // 90 = up
    float gravity = 0;            // units per second squared, downwards
    float sizeUnits = 0.15f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool playOnStart = false;
};

// The bounds of an emitter: scene data is held to them (--validate) and the particle system
// keeps to them whatever code sets, so that no emitter can eat the memory or the frame.
struct EmitterLimits {
    static constexpr float kMaxDurationSeconds = 600;
    static constexpr float kMaxRatePerSecond = 1000;
    static constexpr int kMaxBurst = 1000;
    static constexpr float kMaxLifetimeSeconds = 30;
    static constexpr float kMaxSpeed = 100;  // units per second
    static constexpr float kMaxSpreadDegrees = 360;
    static constexpr float kMaxDirectionDegrees = 360;  // either way round
    static constexpr float kMaxGravity = 1000;          // either way, units per second squared
    static constexpr float kMaxSizeUnits = 10;
    static constexpr std::size_t kMaxLive = 2000;        // live particles of one emitter
    static constexpr std::size_t kMaxLiveTotal = 10000;  // live particles of all emitters
};

struct Particle {
    Vec2 position, velocity;  // world units, units per second
    float ageSeconds = 0, lifeSeconds = 1;
};

struct ParticleEmitter {
    EmitterSettings settings;
    bool emitting = false;
    // Live particles and emission state, advanced once a frame; stop ends emission only.
    std::vector<Particle> live;
    float emittedSeconds = 0;  // since play
    float spawnCarry = 0;      // fraction of a particle owed to the next frame
};

// Every component kind, once: X(Type, member, key, reader). From this list come the members of
// Components (held by SceneObject and ObjectData alike, so `o.sprite` on both and one copy at
// instantiation), the keys an object of the scene data may carry, and the loader's reading.
//   Type    the component's data, above
//   member  its name on SceneObject and ObjectData
//   key     its key in an object of the scene data, or nullptr when it has none of its own
//           (the renderer is made by the kinds that draw)
//   reader  its reader in core/scene_data.cpp (nullptr with no key):
//           void readX(const Reader&, const json& value, const std::string& path, ObjectData&)
//           fails with the JSON path of any fault and sets `member` (and may set the renderer)
// The loader reads the kinds in this order, so a reader sees those above it (the collider
// takes the sprite's size; text, particles and an image view make a renderer if none is there).
// To add a kind: its struct above, one line here, its reader in core/scene_data.cpp.
#define AL_COMPONENT_KINDS(X)                                 \
    X(Sprite, sprite, "sprite", readSprite)                   \
    X(Renderer, renderer, nullptr, nullptr)                   \
    X(SpriteAnimator, animator, "animator", readAnimator)     \
    X(TextLabel, label, "text", readText)                     \
    X(PushButton, button, "button", readButton)               \
    X(SoundSource, sound, "sound", readSound)                 \
    X(BoxCollider2D, collider, "collider", readCollider)      \
    X(ParticleEmitter, particles, "particles", readParticles) \
    X(ImageView, imageView, "imageView", readImageView)

// The components of one object, each present or not.
struct Components {
#define AL_COMPONENT_MEMBER(Type, member, key, reader) std::optional<Type> member;
    AL_COMPONENT_KINDS(AL_COMPONENT_MEMBER)
#undef AL_COMPONENT_MEMBER
};

}  // namespace al
