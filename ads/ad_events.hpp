// How an ad object of the game (the ad controller, the native-ad panel) meets the networks:
// what it asks is traced as `ad` {"call": name, ...}, and every network event it receives as
// `ad` {"event": name, "ad": kind, "handler": name, ...} before its handler runs, through
// the world's guard, on the game thread (the networks deliver through the queue drained at
// the start of a frame).
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "core/behaviour.hpp"
#include "core/world.hpp"

namespace al {

inline void traceAdCall(World& world, std::string_view name, TraceFields details = {}) {
    if (!world.tracing()) return;
    TraceFields f{{"call", name}};
    world.emit("ad", std::move(f.append(std::move(details))));
}

// Traces the event, then runs `handler` (of the behaviour given second, named `name`) through
// the guard of `w`, the behaviour's world.
template <class B, class F>
void deliverAdEvent(World& w, B& /*of*/, std::string_view event, std::string_view ad,
                    const char* name, TraceFields details, F&& handler) {
    if (w.tracing()) {
        TraceFields f{{"event", event}, {"ad", ad}, {"handler", name}};
        w.emit("ad", std::move(f.append(std::move(details))));
    }
    w.guard({B::kType, name}, std::forward<F>(handler));
}

// A callback for a network that finds `self` again by id when it is called: one that
// outlives the behaviour does nothing. `body(B&, A...)` runs otherwise.
template <class... A, class B, class F>
std::function<void(A...)> callbackTo(World& world, B& self, F body) {
    World* w = &world;
    const BehaviourId me = self.id();
    return [w, me, body = std::move(body)](A... args) {
        if (auto* found = dynamic_cast<B*>(w->behaviour(me))) body(*found, args...);
    };
}

}  // namespace al
