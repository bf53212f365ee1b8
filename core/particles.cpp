#include "core/particles.hpp"

#include <algorithm>
#include <cmath>

#include "core/world.hpp"

namespace al {

float ParticleSystem::uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(engine_);
}

void ParticleSystem::play(SceneObject& o) {
    ParticleEmitter& e = *o.particles;
    if (std::find(emitters_.begin(), emitters_.end(), o.id) == emitters_.end()) {
        emitters_.push_back(o.id);
        unsorted_ = true;
    }
    e.emitting = true;
    e.emittedSeconds = 0;
    e.spawnCarry = 0;
}

void ParticleSystem::spawn(ParticleEmitter& e, const Vec3& at, int count) {
    const EmitterSettings& s = e.settings;
    for (int i = 0; i < count; ++i) {
        const float deg = s.directionDegrees + uniform(-s.spreadDegrees / 2, s.spreadDegrees / 2);
        const float rad = deg * 3.14159265f / 180.0f;
        const float speed = s.speed * uniform(0.6f, 1.0f);
        e.live.push_back({{at.x, at.y},
                          {std::cos(rad) * speed, std::sin(rad) * speed},
                          0,
                          s.lifetimeSeconds * uniform(0.8f, 1.0f)});
    }
}

void ParticleSystem::update(World& world, float dt) {
    // Scene order, as the random stream is drawn in it; ids of objects gone sort anywhere.
    if (unsorted_) {
        auto order = [&](ObjectId id) {
            const SceneObject* o = world.object(id);
            return o != nullptr ? o->sceneOrder : 0;
        };
        std::stable_sort(emitters_.begin(), emitters_.end(),
                         [&](ObjectId a, ObjectId b) { return order(a) < order(b); });
        unsorted_ = false;
    }
    std::erase_if(emitters_, [&](ObjectId id) {
        const SceneObject* o = world.object(id);
        return o == nullptr || !o->particles || (!o->particles->emitting && o->particles->live.empty());
    });
    for (const ObjectId id : emitters_) {
        SceneObject& o = *world.object(id);
        ParticleEmitter& e = *o.particles;
        // Age and move what lives.
        for (Particle& p : e.live) {
            p.ageSeconds += dt;
            p.velocity.y -= e.settings.gravity * dt;
            p.position.x += p.velocity.x * dt;
            p.position.y += p.velocity.y * dt;
        }
        std::erase_if(e.live, [](const Particle& p) { return p.ageSeconds >= p.lifeSeconds; });
        if (!e.emitting || o.gone || !world.activeInHierarchy(o)) continue;
        // Emit: the burst in the first frame after play, then the steady rate.
        const Vec3 at = world.worldPosition(o);
        if (e.emittedSeconds == 0 && e.settings.burst > 0) spawn(e, at, e.settings.burst);
        e.emittedSeconds += dt;
        e.spawnCarry += e.settings.ratePerSecond * dt;
        const int n = static_cast<int>(std::floor(e.spawnCarry));
        e.spawnCarry -= static_cast<float>(n);
        spawn(e, at, n);
        if (e.settings.durationSeconds > 0 && e.emittedSeconds >= e.settings.durationSeconds)
            e.emitting = false;
    }
}

}  // namespace al
