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

// The unqualified name of member function `Fn`, read at compile time from the compiler's own
// spelling of this function's signature ("... [with auto Fn = &al::script1::main; ...]"), so
// a name used in C++ is always the name of a member that exists.
template <auto Fn>
constexpr std::string_view methodName() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::size_t from = signature.find("Fn = ") + 5;
    constexpr std::string_view qualified =
        signature.substr(from, signature.find_first_of(";]", from) - from);
    constexpr std::string_view name = qualified.substr(qualified.rfind("::") + 2);
    static_assert(!name.empty() && name.find_first_of(" &()<>") == std::string_view::npos,
                  "methodName<Fn>() needs a pointer to a member function, &Class::method");
    return name;
}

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

// The one Method of member function `Fn`: method tables list it, and startRoutine, CallLater
// and CallRepeating take it through a member pointer the compiler checks.
template <auto Fn>
inline constexpr Method kMethod = makeMethod<Fn>(methodName<Fn>());

// The class that declares member function `Fn`.
template <auto Fn>
using MethodClass = typename detail::MemberTraits<decltype(Fn)>::Class;

}  // namespace al

// One entry of a method table: AL_METHOD(script1, onFunction).
#define AL_METHOD(Class, fn) ::al::kMethod<&Class::fn>
