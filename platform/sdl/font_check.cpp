#include "platform/sdl/font_check.hpp"

#include <SDL_ttf.h>

namespace al {

bool glyphsLacking(const std::filesystem::path& file, const std::set<char32_t>& characters,
                   std::vector<char32_t>& lacking, std::string& error) {
    if (TTF_Init() != 0) {  // counted: the renderer's own use is left as it was
        error = TTF_GetError();
        return false;
    }
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), 16);
    if (font == nullptr) {
        error = file.string() + ": " + TTF_GetError();
        TTF_Quit();
        return false;
    }
    for (char32_t c : characters)
        if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) == 0) lacking.push_back(c);
    TTF_CloseFont(font);
    TTF_Quit();
    return true;
}

}  // namespace al
