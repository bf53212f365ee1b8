// The baseline of bench_launch: the least an SDL2 program does to show a frame. It opens a
// window and a renderer, clears, presents one frame and quits.
#include <SDL.h>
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
    SDL_SetRenderDrawColor(renderer, 204, 232, 250, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (const char* fd = std::getenv("AL_FIRST_FRAME_FD")) (void)!write(std::atoi(fd), "!", 1);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
