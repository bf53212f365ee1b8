// The one explicit table of behaviour types by name. Scene data places behaviours by these
// names; there is no static self-registration (a linker may drop it without a word).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/behaviour.hpp"

namespace al {

struct BehaviourType {
    std::string_view name;
    std::unique_ptr<Behaviour> (*make)() = nullptr;
    const std::type_info* cppType = nullptr;  // the class registered under `name`
};

class BehaviourRegistry {
   public:
    // T must be default-constructible without side effects and name itself in T::kType.
    // A name is registered once: a second add under the same name (another class with the same
    // kType, or the same class listed twice) throws std::logic_error naming both classes, so
    // the mistake stops the game at start rather than placing the wrong behaviour.
    template <class T>
    BehaviourRegistry& add() {
        const BehaviourType type{T::kType, [] { return std::unique_ptr<Behaviour>(new T()); },
                                 &typeid(T)};
        if (auto [it, fresh] = types_.try_emplace(std::string(T::kType), type); !fresh)
            refuseTwice(it->second, type);
        return *this;
    }
    const BehaviourType* find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return types_.size(); }

   private:
    [[noreturn]] static void refuseTwice(const BehaviourType& first, const BehaviourType& second);
    std::map<std::string, BehaviourType, std::less<>> types_;
};

}  // namespace al
