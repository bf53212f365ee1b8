// Draws a frame's draw list with an SDL_Renderer: a window's, or a software renderer on a
// surface for offscreen frames. Pictures are SVG files rasterised at the size they are drawn
// on screen (in size steps, so a scale tween does not rasterise every frame) and cached.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/draw_list.hpp"
#include "platform/platform.hpp"
#include "platform/screen_map.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace al {

struct SdlRendererSettings {
    std::filesystem::path spritesDir;  // <image>.svg
    std::filesystem::path fontFile;    // TrueType font for labels
    float clearR = 0.80f, clearG = 0.91f, clearB = 0.98f;  // behind the scene, inside the box
};

class SdlFrameRenderer final : public FrameRenderer {
public:
    // `renderer` stays owned by the caller and must outlive this object.
    SdlFrameRenderer(SDL_Renderer* renderer, SdlRendererSettings settings, LogSink* log);
    ~SdlFrameRenderer() override;
    SdlFrameRenderer(const SdlFrameRenderer&) = delete;
    SdlFrameRenderer& operator=(const SdlFrameRenderer&) = delete;

    void draw(const DrawList& list) override;
    bool savePng(const std::string& path, std::string& error) override;
    // The last drawn frame as RGBA pixels.
    bool readPixels(struct RgbaImage& out, std::string& error);

    const Letterbox& letterbox() const { return box_; }
    std::size_t cachedTextures() const { return textures_.size(); }

    // Rasterisation step for an on-screen size in pixels: sizes within ~19% share a texture.
    static int sizeStep(float pixels);

private:
    SDL_Texture* picture(std::string_view image, int w, int h);
    SDL_Texture* label(std::string_view text, int pixelHeight, int& w, int& h);
    void logOnce(const std::string& key, const std::string& text);

    SDL_Renderer* renderer_;
    SdlRendererSettings settings_;
    LogSink* log_;
    Letterbox box_;
    std::map<std::string, std::string, std::less<>> svgText_;  // file contents by image
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures_;
    struct Label {
        SDL_Texture* texture;
        int w, h;
    };
    std::map<std::pair<std::string, int>, Label> labels_;
    std::map<int, TTF_Font*> fonts_;
    std::set<std::string> reported_;
};

}  // namespace al
