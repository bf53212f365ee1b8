// The one explicit table of behaviour types by name. Scene data places behaviours by these
// names; there is no static self-registration (a linker may drop it without a word).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/behaviour.hpp"

namespace al {

struct BehaviourType {
    std::string_view name;
    std::unique_ptr<Behaviour> (*make)() = nullptr;
};

class BehaviourRegistry {
public:
    // T must be default-constructible without side effects and name itself in T::kType.
    template <class T>
    BehaviourRegistry& add() {
        types_[std::string(T::kType)] = {T::kType, [] { return std::unique_ptr<Behaviour>(new T()); }};
        return *this;
    }
    const BehaviourType* find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return types_.size(); }

private:
    std::map<std::string, BehaviourType, std::less<>> types_;
};

}  // namespace al
