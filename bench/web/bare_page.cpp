// The baseline of bench/web/bench_web.mjs: the least a page built as the game's is built does
// to show the game's first picture. It opens its canvas (a window and a renderer, as the game
// opens them), rasterises the title's background picture with SDL_image at the canvas's
// size, draws it, presents that one frame and tells its page. The window stays, as the
// game's does.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return 1;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
    SDL_RWops* file = SDL_RWFromFile("/title_background.svg", "rb");
    SDL_Surface* surface = file != nullptr ? IMG_LoadSizedSVG_RW(file, w, h) : nullptr;
    if (file != nullptr) SDL_RWclose(file);
    if (surface == nullptr) return 1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) return 1;
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    EM_ASM({
        if (Module.onFirstFrame) Module.onFirstFrame();
    });
    return 0;
}
