// Draws a frame's draw list with an SDL_Renderer: a window's, or a software renderer on a
// surface for offscreen frames. Pictures are SVG files rasterised at the size they are drawn
// on screen (in size steps, so a scale tween does not rasterise every frame) and cached.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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
    std::filesystem::path spritesDir;                      // <image>.svg
    std::filesystem::path fontFile;                        // TrueType font for labels
    float clearR = 0.80f, clearG = 0.91f, clearB = 0.98f;  // behind the scene, inside the box
};

// Rasterises pictures on a worker thread before there is a renderer (while the window
// opens), so that the first frame finds them ready. Needs SDL_image only, no video.
class PicturePrefetch {
   public:
    // Starts at once. `outW` x `outH` is the expected size of the renderer's output.
    PicturePrefetch(std::filesystem::path spritesDir, std::vector<PictureRequest> wanted, int outW,
                    int outH);
    ~PicturePrefetch();  // waits for the worker, frees what was not taken
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    struct Result {
        std::string image;
        std::string svg;  // the file's text; empty when there is no such file
        int w = 0, h = 0;
        SDL_Surface* surface = nullptr;  // nullptr: the picture failed at this size
    };
    // Waits for the worker and hands over its results (the caller owns the surfaces).
    std::vector<Result> take();

   private:
    std::vector<Result> results_;
    std::thread worker_;
};

class SdlFrameRenderer final : public FrameRenderer {
   public:
    // `renderer` stays owned by the caller and must outlive this object.
    SdlFrameRenderer(SDL_Renderer* renderer, SdlRendererSettings settings, LogSink* log);
    ~SdlFrameRenderer() override;
    SdlFrameRenderer(const SdlFrameRenderer&) = delete;
    SdlFrameRenderer& operator=(const SdlFrameRenderer&) = delete;

    void draw(const DrawList& list) override;
    // Takes over what a prefetch rasterised; sizes this renderer never asks for cost nothing.
    void adopt(PicturePrefetch& prefetch);
    bool savePng(const std::string& path, std::string& error) override;
    // Drops what is cached of picture `image` (its SVG text and every raster): the next frame
    // that draws it reads the file again, and a fault in the new text is told once again.
    void forgetPicture(std::string_view image);
    // The last drawn frame as RGBA pixels.
    bool readPixels(struct RgbaImage& out, std::string& error);

    const Letterbox& letterbox() const { return box_; }
    std::size_t cachedTextures() const { return rasterCount_; }

    // Rasterisation step for an on-screen size in pixels: sizes within ~19% share a texture.
    static int sizeStep(float pixels);
    // The raster size of `units` world units drawn through `box`.
    static int rasterSize(float units, const Letterbox& box) {
        return sizeStep(units * kPixelsPerUnit * box.scale);
    }

   private:
    SDL_Texture* picture(std::string_view image, int w, int h);
    SDL_Texture* standIn(int w, int h);   // a control's shape where its picture failed; cached
    void fillQuad(const DrawItem& item);  // a Rect item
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
        std::string svg;    // empty: no such file
        std::string fault;  // why the text cannot be drawn (svgTextFault); empty: none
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
    std::map<std::pair<int, int>, SDL_Texture*> standIns_;  // by w x h
};

}  // namespace al
