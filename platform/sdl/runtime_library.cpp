/*
 * Loads a shared library through dlopen on Linux, Android aside, and elsewhere always returns null
 * with a message.
 */
#include "platform/sdl/runtime_library.hpp"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <mutex>
#endif

namespace al {

void* openRuntimeLibrary(const char* name, std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    static std::mutex loading;
    const std::lock_guard lock(loading);
    void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    // Copied at once, since a later dl call may overwrite dlerror()'s text; on success `error`
    // keeps what it held.
    if (lib == nullptr) error = dlerror();
    return lib;
#else
    error = std::string(name) + " is not opened at run time here";
    return nullptr;
#endif
}

}  // namespace al
