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
        const float life = std::min(s.lifetimeSeconds, EmitterLimits::kMaxLifetimeSeconds);
        e.live.push_back({{at.x, at.y},
                          {std::cos(rad) * speed, std::sin(rad) * speed},
                          0,
                          life * uniform(0.8f, 1.0f)});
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
        return o == nullptr || !o->particles ||
               (!o->particles->emitting && o->particles->live.empty());
    });
    // The caps of EmitterLimits hold whatever the settings say: emission stops at a full
    // emitter or a full world, and resumes as particles die.
    using L = EmitterLimits;
    std::size_t total = 0;
    for (const ObjectId id : emitters_) total += world.object(id)->particles->live.size();
    World::PlacementPass places(world);  // nothing here moves an object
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
        total -= e.live.size();
        std::erase_if(e.live, [](const Particle& p) { return p.ageSeconds >= p.lifeSeconds; });
        total += e.live.size();
        if (!e.emitting || o.gone || !world.activeInHierarchy(o)) continue;
        auto room = [&] {
            return std::min(L::kMaxLive - std::min(L::kMaxLive, e.live.size()),
                            L::kMaxLiveTotal - std::min(L::kMaxLiveTotal, total));
        };
        const Affine2& m = places.matrix(o);
        const Vec3 at{m.tx, m.ty, places.z(o)};
        auto emit = [&](int count) {
            const std::size_t before = e.live.size();
            const std::size_t n = std::min(static_cast<std::size_t>(count), room());
            spawn(e, at, static_cast<int>(n));
            total += e.live.size() - before;
        };
        // Emit: the burst in the first frame after play, then the steady rate.
        const int burst = std::clamp(e.settings.burst, 0, L::kMaxBurst);
        if (e.emittedSeconds == 0 && burst > 0) emit(burst);
        e.emittedSeconds += dt;
        const float rate = e.settings.ratePerSecond > 0
                               ? std::min(e.settings.ratePerSecond, L::kMaxRatePerSecond)
                               : 0.0f;
        e.spawnCarry += rate * dt;
        // Checked before it becomes an int: a frame of any length, or a broken clock, cannot
        // make a count out of range.
        const float whole = std::floor(e.spawnCarry);
        if (!(whole >= 0)) {
            e.spawnCarry = 0;
        } else {
            e.spawnCarry -= whole;
            const float most = static_cast<float>(room());
            emit(whole < most ? static_cast<int>(whole) : static_cast<int>(room()));
        }
        if (e.settings.durationSeconds > 0 && e.emittedSeconds >= e.settings.durationSeconds)
            e.emitting = false;
    }
}

}  // namespace al
