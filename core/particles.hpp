// The particle emitters of a world: emission on play (a burst, then a steady rate), motion
// with gravity, and ageing. Stop ends emission; live particles finish their lives.
#pragma once

#include <random>
#include <vector>

#include "core/handle.hpp"

namespace al {

class World;
class SceneObject;
struct ParticleEmitter;
struct Vec3;

class ParticleSystem {
   public:
    // Particles draw their own random stream so that effects never shift the game's.
    explicit ParticleSystem(unsigned seed = 12345) : engine_(seed) {}

    // Starts emission of the object's emitter (which it must have). Emission starts here
    // only: the update walks the emitters played so far, not every object.
    void play(SceneObject& o);
    // Advances every emitter that emits or has live particles by `dtSeconds`, in scene order.
    void update(World& world, float dtSeconds);

   private:
    void spawn(ParticleEmitter& e, const Vec3& at, int count);
    float uniform(float lo, float hi);
    std::minstd_rand engine_;
    std::vector<ObjectId> emitters_;  // played and not yet idle
    bool unsorted_ = false;           // a play since the last update
};

}  // namespace al
