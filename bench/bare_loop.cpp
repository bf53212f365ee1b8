// The anchors of bench_frames: the least an SDL2 program does in a loop, as the game's window
// does it (a vsynced renderer, pictures rasterised once as blended textures).
//
//   bare_loop still|sprites|wait SECONDS [WIDTH HEIGHT]
//
// still: redraws one still picture every frame; sprites: every frame a full-screen background
// and ten sprites; wait: waits on events, drawing once. Prints its longest frame (the time
// between the starts of two frames) in ms on stdout.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

SDL_Texture* picture(SDL_Renderer* renderer, const char* file, int w, int h) {
    SDL_RWops* in = SDL_RWFromFile(file, "rb");
    SDL_Surface* surface = in != nullptr ? IMG_LoadSizedSVG_RW(in, w, h) : nullptr;
    if (in != nullptr) SDL_RWclose(in);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_loop still|sprites|wait SECONDS [WIDTH HEIGHT]\n");
        return 2;
    }
    const char* mode = argv[1];
    const double seconds = std::atof(argv[2]);
    const int width = argc >= 5 ? std::atoi(argv[3]) : 1280;
    const int height = argc >= 5 ? std::atoi(argv[4]) : 720;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("baseline", 0, 0, width, height, 0);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return 1;
    SDL_Texture* background = picture(renderer, AL_BENCH_BACKGROUND, width, height);
    SDL_Texture* sprite = picture(renderer, AL_BENCH_PICTURE, height / 5, height / 5);
    if (background == nullptr || sprite == nullptr) return 1;
    const bool sprites = std::strcmp(mode, "sprites") == 0;
    const bool wait = std::strcmp(mode, "wait") == 0;
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 204, 232, 250, 255);
        SDL_RenderClear(renderer);
        if (sprites) {
            SDL_RenderCopy(renderer, background, nullptr, nullptr);
            for (int i = 0; i < 10; ++i) {
                const SDL_Rect at{(i % 5) * width / 5, (i / 5) * height / 2 + height / 8,
                                  height / 5, height / 5};
                SDL_RenderCopy(renderer, sprite, nullptr, &at);
            }
        } else {
            const SDL_Rect at{width / 2 - height / 10, height / 2 - height / 10, height / 5,
                              height / 5};
            SDL_RenderCopy(renderer, sprite, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
    };
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    double worstMs = 0;
    draw();
    for (;;) {
        const auto now = Clock::now();
        if (std::chrono::duration<double>(now - start).count() >= seconds) break;
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        SDL_Event e;
        if (wait) {
            if (SDL_WaitEventTimeout(&e, 250) != 0 && e.type == SDL_QUIT) break;
            continue;
        }
        bool quit = false;
        while (SDL_PollEvent(&e) != 0) quit = quit || e.type == SDL_QUIT;  // SIGTERM too
        if (quit) break;
        draw();
    }
    std::printf("%.2f\n", wait ? 0.0 : worstMs);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
