#include "core/registry.hpp"

#include <cstdlib>
#include <stdexcept>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace al {
namespace {

// The class's name as written in the source, where the compiler can tell it.
std::string readableName(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

}  // namespace

void BehaviourRegistry::refuseTwice(const BehaviourType& first, const BehaviourType& second) {
    throw std::logic_error("behaviour type \"" + std::string(first.name) + "\" registered twice (" +
                           readableName(*first.cppType) + " and " + readableName(*second.cppType) +
                           "): give each class its own kType and list it once");
}

}  // namespace al
