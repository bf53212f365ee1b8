// The label font library's functions the game calls (SDL2_ttf). With AL_TTF_AT_RUNTIME (the
// Linux desktop) the library is opened at run time, and FreeType, HarfBuzz and GLib with it:
// linked, they stand in the scope every library loaded later looks its symbols up in, and the
// GL driver the window loads (LLVM's tens of thousands of symbols) looks past them for each,
// about a millisecond of the launch. Elsewhere it is linked.
#pragma once

#include <SDL_ttf.h>

#include <string>

namespace al {

struct TtfApi {
    decltype(&TTF_Init) Init;
    decltype(&TTF_WasInit) WasInit;
    decltype(&TTF_Quit) Quit;
    decltype(&TTF_OpenFont) OpenFont;
    decltype(&TTF_CloseFont) CloseFont;
    decltype(&TTF_SizeUTF8) SizeUTF8;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended;
    decltype(&TTF_GlyphIsProvided32) GlyphIsProvided32;
};

// The library's functions, loaded once by whichever thread asks first (the others wait for
// it); null when it cannot be loaded, `why` then saying why.
const TtfApi* ttfApi(std::string* why = nullptr);

}  // namespace al
