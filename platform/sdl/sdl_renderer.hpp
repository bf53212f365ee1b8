// Draws a frame's draw list with an SDL_Renderer: a window's, or a software renderer on a
// surface for offscreen frames. Pictures are SVG files rasterised at the size they are drawn
// on screen (in size steps, so a scale tween does not rasterise every frame) and cached.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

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
    std::size_t cachedTextures() const { return rasterCount_; }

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
    // One SVG text per picture name, rasterised once per size step it is drawn at.
    struct Raster {
        int w, h;
        SDL_Texture* texture;  // nullptr: the picture failed at this size
    };
    struct Picture {
        std::string svg;  // empty: no such file
        std::vector<Raster> rasters;
    };
    std::map<std::string, Picture, std::less<>> pictures_;
    std::size_t rasterCount_ = 0;
    struct Label {
        int pixelHeight;
        SDL_Texture* texture;
        int w, h;
    };
    std::map<std::string, std::vector<Label>, std::less<>> labels_;
    std::size_t labelCount_ = 0;
    std::map<int, TTF_Font*> fonts_;
    std::set<std::string> reported_;
};

}  // namespace al
