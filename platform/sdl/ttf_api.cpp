/*
 * Builds a table of font library functions, from symbols looked up at run time or from linked
 * addresses, and hands it out only when complete. The outcome is kept in a static, so a failed
 * load is not retried and later callers get the same reason.
 */
#include "platform/sdl/ttf_api.hpp"

#include <optional>
#include <type_traits>

#include "platform/sdl/runtime_library.hpp"

#if AL_TTF_AT_RUNTIME
#include <dlfcn.h>
#endif

namespace al {
namespace {

struct LoadedTtf {
    std::optional<TtfApi> api;
    std::string error;  // why there is none
};

LoadedTtf loadTtf() {
    LoadedTtf out;
    TtfApi api{};
    bool whole = true;
#if AL_TTF_AT_RUNTIME
    std::string why;
    void* lib = openRuntimeLibrary("libSDL2_ttf-2.0.so.0", why);
    if (lib == nullptr) {
        out.error = "the font library cannot be loaded: " + why;
        return out;
    }
    // The cast takes its type from the field being filled. One missing symbol leaves `whole`
    // false, whatever the later lookups find.
    auto take = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        whole = whole && fn != nullptr;
    };
// Init, for example, fills api.Init from the symbol "TTF_Init".
#define AL_TTF_TAKE(name) take(api.name, "TTF_" #name)
#else
#define AL_TTF_TAKE(name) api.name = &TTF_##name
#endif
    AL_TTF_TAKE(Init);
    AL_TTF_TAKE(WasInit);
    AL_TTF_TAKE(Quit);
    AL_TTF_TAKE(OpenFont);
    AL_TTF_TAKE(CloseFont);
    AL_TTF_TAKE(SizeUTF8);
    AL_TTF_TAKE(RenderUTF8_Blended);
    AL_TTF_TAKE(GlyphIsProvided32);
#undef AL_TTF_TAKE
    if (!whole) {
        out.error = "the font library lacks a function the game calls";
        return out;
    }
    out.api = api;
    return out;
}

}  // namespace

const TtfApi* ttfApi(std::string* why) {
    static const LoadedTtf loaded = loadTtf();
    if (!loaded.api && why != nullptr) *why = loaded.error;
    // Points into the static, so callers must not free it.
    return loaded.api ? &*loaded.api : nullptr;
}

}  // namespace al
