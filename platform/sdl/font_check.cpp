/*
 * Tests label fonts through the SDL_ttf function table that ttfApi hands out. One check asks a
 * font for each character's glyph; the other renders the same text from two fonts and compares the
 * surfaces byte by byte. Each public function pairs its own Init with a Quit on every path after
 * Init succeeds, and closes its fonts before that Quit.
 */
#include "platform/sdl/font_check.hpp"

#include <cstring>

#include "platform/sdl/ttf_api.hpp"

namespace al {

bool glyphsLacking(const std::filesystem::path& file, const std::set<char32_t>& characters,
                   std::vector<char32_t>& lacking, std::string& error) {
    const TtfApi* ttf = ttfApi(&error);
    if (ttf == nullptr) return false;
    if (ttf->Init() != 0) {  // counted: the renderer's own use is left as it was
        error = TTF_GetError();
        return false;
    }
    TTF_Font* font = ttf->OpenFont(file.string().c_str(), 16);
    if (font == nullptr) {
        error = file.string() + ": " + TTF_GetError();
        ttf->Quit();
        return false;
    }
    // Appends in ascending code point order without clearing, so entries already in the vector
    // stay.
    for (char32_t c : characters)
        if (ttf->GlyphIsProvided32(font, static_cast<Uint32>(c)) == 0) lacking.push_back(c);
    ttf->CloseFont(font);
    ttf->Quit();
    return true;
}

namespace {

// The label as the renderer makes it, converted to one pixel format; null with `error` set.
SDL_Surface* drawLabel(const TtfApi& ttf, const std::filesystem::path& file,
                       const std::string& text, int pixelHeight, std::string& error) {
    TTF_Font* font = ttf.OpenFont(file.string().c_str(), pixelHeight);
    if (font == nullptr) {
        error = file.string() + ": " + TTF_GetError();
        return nullptr;
    }
    SDL_Surface* drawn = ttf.RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    // The rendered surface does not depend on the font, so the font can be closed before the
    // result is checked.
    ttf.CloseFont(font);
    if (drawn == nullptr) {
        error = file.string() + ": " + TTF_GetError();
        return nullptr;
    }
    // One known format of four bytes per pixel lets samePixels compare raw memory.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (rgba == nullptr) error = SDL_GetError();
    return rgba;
}

bool samePixels(const SDL_Surface* x, const SDL_Surface* y) {
    if (x->w != y->w || x->h != y->h) return false;
    const auto rowBytes = static_cast<std::size_t>(x->w) * 4;
    // Rows are compared one at a time because pitch may exceed the pixel bytes: a row 3 pixels
    // wide compares 12 bytes and ignores any padding after them.
    for (int row = 0; row < x->h; ++row)
        if (std::memcmp(static_cast<const char*>(x->pixels) + row * x->pitch,
                        static_cast<const char*>(y->pixels) + row * y->pitch, rowBytes) != 0)
            return false;
    return true;
}

}  // namespace

bool drawsAlike(const std::filesystem::path& a, const std::filesystem::path& b,
                const std::string& text, int pixelHeight, std::string& error) {
    const TtfApi* ttf = ttfApi(&error);
    if (ttf == nullptr) return false;
    if (ttf->Init() != 0) {
        error = TTF_GetError();
        return false;
    }
    SDL_Surface* x = drawLabel(*ttf, a, text, pixelHeight, error);
    // The second font is tried only once the first has drawn, so the first failure's message is
    // kept.
    SDL_Surface* y = x == nullptr ? nullptr : drawLabel(*ttf, b, text, pixelHeight, error);
    const bool alike = y != nullptr && samePixels(x, y);
    // A non-null y implies a non-null x, so both sizes can be read; when y is null, drawLabel has
    // already set the error.
    if (y != nullptr && !alike)
        error = "\"" + text + "\" at " + std::to_string(pixelHeight) +
                " px differs: " + std::to_string(x->w) + "x" + std::to_string(x->h) + " against " +
                std::to_string(y->w) + "x" + std::to_string(y->h);
    if (x != nullptr) SDL_FreeSurface(x);
    if (y != nullptr) SDL_FreeSurface(y);
    ttf->Quit();
    return alike;
}

}  // namespace al
