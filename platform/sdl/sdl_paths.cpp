/*
 * Asks SDL for the preferences folder, copies the path into a string and frees SDL's buffer.
 */
#include "platform/sdl/sdl_paths.hpp"

#include <SDL.h>

namespace al {

std::string userPrefsFolder(std::string& error) {
    char* path = SDL_GetPrefPath("assemblyline", "assemblyline");
    if (path == nullptr) {
        error = SDL_GetError();
        return {};
    }
    std::string folder(path);
    SDL_free(path);
    return folder;
}

}  // namespace al
