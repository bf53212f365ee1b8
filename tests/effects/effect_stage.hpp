// A world without scene files for the effect tests: code-made objects, effects attached by
// type between frames as a controller would, and the frame in which they start.
#pragma once

#include <memory>
#include <string>

#include "support/test_world.hpp"

namespace al::test {

struct EffectStage {
    TestWorld tw;
    World& world = tw.make();

    SceneObject& object(std::string name, Vec3 position = {}, Vec3 scale = {1, 1, 1},
                        bool withSprite = true) {
        SceneObject& o = world.createObject(std::move(name));
        o.transform.localPosition = position;
        o.transform.localScale = scale;
        if (withSprite) o.sprite = Sprite{.image = "x"};
        return o;
    }
    // Attaches between frames; the effect starts at the beginning of the next frame.
    template <class E>
    E& attach(SceneObject& o) {
        return ObjectRef(world, o).attach<E>();
    }
    // Attaches and runs the frame in which the effect starts; returns that frame's time,
    // from which the effect's tween counts.
    template <class E>
    double start(SceneObject& o) {
        attach<E>(o);
        tw.frames(1);
        return world.time();
    }
};

}  // namespace al::test
