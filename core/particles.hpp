// The particle emitters of a world: emission on play (a burst, then a steady rate), motion
// with gravity, and ageing. Stop ends emission; live particles finish their lives.
#pragma once

#include <random>

namespace al {

class World;
struct ParticleEmitter;
struct Vec3;

class ParticleSystem {
public:
    // Particles draw their own random stream so that effects never shift the game's.
    explicit ParticleSystem(unsigned seed = 12345) : engine_(seed) {}

    void play(ParticleEmitter& e);
    // Advances every emitter of the world by `dtSeconds`.
    void update(World& world, float dtSeconds);

private:
    void spawn(ParticleEmitter& e, const Vec3& at, int count);
    float uniform(float lo, float hi);
    std::minstd_rand engine_;
};

}  // namespace al
