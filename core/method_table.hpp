// Per-class tables of no-argument methods by name. Push-button bindings, CallLater, tween
// completions and other behaviours call game code through these tables, so every name used
// in scene data can be checked at load.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "core/step_routine.hpp"

namespace al {

class Behaviour;

struct Method {
    std::string_view name;
    void (*call)(Behaviour&) = nullptr;            // a plain method
    StepRoutine (*routine)(Behaviour&) = nullptr;  // a step routine: calling it starts it
};

using MethodTable = std::span<const Method>;

const Method* findMethod(MethodTable table, std::string_view name);

namespace detail {
template <class T>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Result = R;
};
}  // namespace detail

template <auto Fn>
constexpr Method makeMethod(std::string_view name) {
    using Traits = detail::MemberTraits<decltype(Fn)>;
    using C = typename Traits::Class;
    if constexpr (std::is_same_v<typename Traits::Result, StepRoutine>) {
        return {name, nullptr, [](Behaviour& b) { return (static_cast<C&>(b).*Fn)(); }};
    } else {
        return {name, [](Behaviour& b) { (static_cast<C&>(b).*Fn)(); }, nullptr};
    }
}

}  // namespace al

// One entry of a method table: AL_METHOD(script1, onFunction).
#define AL_METHOD(Class, fn) ::al::makeMethod<&Class::fn>(#fn)
