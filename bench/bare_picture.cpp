// The second baseline of bench_launch: a bare window and renderer (as bare_window) whose first
// frame shows one picture, an SVG rasterised and drawn as a blended, tinted texture, the way
// the game draws its sprites. Against bare_window it shows what drawing a first picture costs
// at all (under Xvfb the GL driver compiles its texture shaders for it at the first present).
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return 1;
    SDL_RWops* file = SDL_RWFromFile(AL_BENCH_PICTURE, "rb");
    SDL_Surface* surface = file != nullptr ? IMG_LoadSizedSVG_RW(file, 256, 256) : nullptr;
    if (file != nullptr) SDL_RWclose(file);
    if (surface == nullptr) return 1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) return 1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, 255, 220, 200);
    SDL_SetRenderDrawColor(renderer, 204, 232, 250, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect place{512, 232, 256, 256};
    SDL_RenderCopyEx(renderer, texture, nullptr, &place, 15.0, nullptr, SDL_FLIP_NONE);
    SDL_RenderPresent(renderer);
    if (const char* fd = std::getenv("AL_FIRST_FRAME_FD")) (void)!write(std::atoi(fd), "!", 1);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
