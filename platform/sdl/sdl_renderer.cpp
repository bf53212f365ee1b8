#include "platform/sdl/sdl_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/file_limits.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/svg_check.hpp"
#include "platform/sdl/svg_raster.hpp"

namespace al {
namespace {

// A tint channel in [0, 1] as a byte.
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// A picture's text, at most one byte past the limit of a picture file (svgTextFault refuses
// one that long); empty when there is no such file.
std::string readText(const std::filesystem::path& file) {
    return readFileHead(file, kMaxPictureFileBytes + 1).value_or(std::string());
}

// What a control shows where its picture cannot be drawn: a flat rounded rectangle in a
// quiet grey-blue with a darker rim, the size the picture would have been.
std::string standInSvg(int w, int h) {
    const int rim = std::max(1, std::min(w, h) / 24);
    const int radius = std::min(w, h) / 5;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"><rect x=\"" + std::to_string(rim) + "\" y=\"" +
           std::to_string(rim) + "\" width=\"" + std::to_string(w - 2 * rim) + "\" height=\"" +
           std::to_string(h - 2 * rim) + "\" rx=\"" + std::to_string(radius) +
           "\" fill=\"#C5CED8\" stroke=\"#7F8C9B\" stroke-width=\"" + std::to_string(rim) +
           "\"/></svg>";
}
constexpr std::size_t kMaxLabels = 256;
// The most pixels one label's picture may have (16 MB at four bytes a pixel).
constexpr long long kMaxLabelPixels = 4096LL * 1024;

}  // namespace

int SdlFrameRenderer::sizeStep(float pixels) {
    if (!(pixels > 16)) return 16;
    if (pixels >= 4096) return 4096;
    // Quarter-octave steps: 16, 19, 22, 26, 32, 38, ...
    const double steps = std::ceil(std::log2(static_cast<double>(pixels)) * 4 - 1e-9);
    return static_cast<int>(std::ceil(std::exp2(steps / 4)));
}

SdlFrameRenderer::SdlFrameRenderer(SDL_Renderer* renderer, SdlRendererSettings settings,
                                   LogSink* log)
    : renderer_(renderer), settings_(std::move(settings)), log_(log) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        logOnce("ttf", std::string("text is off: ") + TTF_GetError());
}

SdlFrameRenderer::~SdlFrameRenderer() {
    for (auto& [name, pic] : pictures_)
        for (Raster& r : pic.rasters)
            if (r.texture != nullptr) SDL_DestroyTexture(r.texture);
    for (auto& [text, sizes] : labels_)
        for (Label& l : sizes)
            if (l.texture != nullptr) SDL_DestroyTexture(l.texture);
    for (auto& [size, f] : fonts_)
        if (f != nullptr) TTF_CloseFont(f);
    for (auto& [size, texture] : standIns_)
        if (texture != nullptr) SDL_DestroyTexture(texture);
}

SDL_Texture* SdlFrameRenderer::standIn(int w, int h) {
    auto [it, made] = standIns_.try_emplace({w, h}, nullptr);
    if (!made) return it->second;
    SvgRaster raster = rasteriseSvg(standInSvg(w, h), w, h);
    if (raster.surface == nullptr) return nullptr;
    it->second = SDL_CreateTextureFromSurface(renderer_, raster.surface);
    SDL_FreeSurface(raster.surface);
    if (it->second != nullptr) SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
    return it->second;
}

void SdlFrameRenderer::logOnce(const std::string& key, const std::string& text) {
    if (!reported_.insert(key).second) return;
    if (log_ != nullptr) log_->line(LogLevel::Error, text);
}

SDL_Texture* SdlFrameRenderer::picture(std::string_view image, int w, int h) {
    // Found by name without making a string: this runs for every sprite of every frame.
    auto it = pictures_.find(image);
    if (it == pictures_.end()) {
        Picture made;
        made.svg = readText(settings_.spritesDir / (std::string(image) + ".svg"));
        if (!made.svg.empty()) made.fault = svgTextFault(made.svg);
        it = pictures_.emplace(std::string(image), std::move(made)).first;
    }
    Picture& pic = it->second;
    for (const Raster& r : pic.rasters)
        if (r.w == w && r.h == h) return r.texture;
    SDL_Texture* texture = nullptr;
    if (pic.svg.empty()) {
        logOnce("svg:" + it->first, "no picture \"" + it->first + "\" (" +
                                        (settings_.spritesDir / (it->first + ".svg")).string() +
                                        ")");
    } else {
        SvgRaster raster;
        if (pic.fault.empty()) raster = rasteriseSvg(pic.svg, w, h);
        if (raster.surface == nullptr) {
            logOnce("svg:" + it->first,
                    "picture \"" + it->first + "\" (" +
                        (settings_.spritesDir / (it->first + ".svg")).string() +
                        ") cannot be drawn: " + (pic.fault.empty() ? raster.fault : pic.fault));
        } else {
            texture = SDL_CreateTextureFromSurface(renderer_, raster.surface);
            SDL_FreeSurface(raster.surface);
            if (texture != nullptr) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
    }
    pic.rasters.push_back({w, h, texture});  // a failure is remembered too
    ++rasterCount_;
    return texture;
}

void SdlFrameRenderer::forgetPicture(std::string_view image) {
    auto it = pictures_.find(image);
    if (it == pictures_.end()) return;
    for (Raster& r : it->second.rasters)
        if (r.texture != nullptr) SDL_DestroyTexture(r.texture);
    rasterCount_ -= it->second.rasters.size();
    reported_.erase("svg:" + it->first);
    pictures_.erase(it);
}

SDL_Texture* SdlFrameRenderer::label(std::string_view text, int pixelHeight, int& w, int& h) {
    auto it = labels_.find(text);
    if (it != labels_.end())
        for (const Label& l : it->second)
            if (l.pixelHeight == pixelHeight) {
                w = l.w;
                h = l.h;
                return l.texture;
            }
    if (labelCount_ >= kMaxLabels) {
        for (auto& [k, sizes] : labels_)
            for (Label& l : sizes)
                if (l.texture != nullptr) SDL_DestroyTexture(l.texture);
        labels_.clear();
        labelCount_ = 0;
        it = labels_.end();
    }
    TTF_Font*& font = fonts_[pixelHeight];
    if (font == nullptr && TTF_WasInit() != 0)
        font = TTF_OpenFont(settings_.fontFile.string().c_str(), pixelHeight);
    if (font == nullptr) {
        logOnce("font", "no font for labels (" + settings_.fontFile.string() + ")");
        return nullptr;
    }
    const std::string value(text);
    // Measured before it is drawn: a label too large for a texture would cost its whole
    // picture in memory and then not show.
    int measuredW = 0, measuredH = 0;
    const bool fits = TTF_SizeUTF8(font, value.c_str(), &measuredW, &measuredH) == 0 &&
                      static_cast<long long>(measuredW) * measuredH <= kMaxLabelPixels;
    SDL_Surface* surface =
        fits ? TTF_RenderUTF8_Blended(font, value.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface == nullptr)
        logOnce("label:" + value,
                "label \"" + value.substr(0, 40) + (value.size() > 40 ? "...\"" : "\"") +
                    " cannot be drawn: " +
                    (fits ? std::string(TTF_GetError())
                          : std::to_string(measuredW) + " x " + std::to_string(measuredH) +
                                " px at this size, more than " + std::to_string(kMaxLabelPixels) +
                                " px"));
    Label made{pixelHeight, nullptr, 0, 0};
    if (surface != nullptr) {
        made = {pixelHeight, SDL_CreateTextureFromSurface(renderer_, surface), surface->w,
                surface->h};
        SDL_FreeSurface(surface);
    }
    if (it == labels_.end()) it = labels_.emplace(value, std::vector<Label>{}).first;
    it->second.push_back(made);
    ++labelCount_;
    w = made.w;
    h = made.h;
    return made.texture;
}

PicturePrefetch::PicturePrefetch(std::filesystem::path spritesDir,
                                 std::vector<PictureRequest> wanted, int outW, int outH) {
    worker_ = std::thread([this, dir = std::move(spritesDir), wanted = std::move(wanted), outW,
                           outH] {
        const Letterbox box = fitDesignScreen(static_cast<float>(outW), static_cast<float>(outH));
        std::map<std::string, std::string, std::less<>> texts;
        for (const PictureRequest& r : wanted) {
            const int w = SdlFrameRenderer::rasterSize(r.widthUnits, box);
            const int h = SdlFrameRenderer::rasterSize(r.heightUnits, box);
            const bool done = std::any_of(results_.begin(), results_.end(), [&](const Result& x) {
                return x.image == r.image && x.w == w && x.h == h;
            });
            if (done) continue;
            auto text = texts.find(r.image);
            if (text == texts.end())
                text = texts.emplace(r.image, readText(dir / (r.image + ".svg"))).first;
            Result made{r.image, text->second, w, h, nullptr};
            if (!made.svg.empty() && svgTextFault(made.svg).empty())
                made.surface = rasteriseSvg(made.svg, w, h).surface;
            results_.push_back(std::move(made));
        }
    });
}

PicturePrefetch::~PicturePrefetch() {
    for (Result& r : take())
        if (r.surface != nullptr) SDL_FreeSurface(r.surface);
}

std::vector<PicturePrefetch::Result> PicturePrefetch::take() {
    if (worker_.joinable()) worker_.join();
    return std::move(results_);
}

void SdlFrameRenderer::adopt(PicturePrefetch& prefetch) {
    for (PicturePrefetch::Result& r : prefetch.take()) {
        auto it = pictures_.find(r.image);
        if (it == pictures_.end()) {
            std::string fault = r.svg.empty() ? std::string() : svgTextFault(r.svg);
            it = pictures_.emplace(r.image, Picture{std::move(r.svg), std::move(fault), {}}).first;
        }
        Picture& pic = it->second;
        const bool known = std::any_of(pic.rasters.begin(), pic.rasters.end(),
                                       [&](const Raster& x) { return x.w == r.w && x.h == r.h; });
        // Failures are left for draw(), which reports them once.
        if (known || r.surface == nullptr || !pic.fault.empty()) {
            if (r.surface != nullptr) SDL_FreeSurface(r.surface);
            continue;
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, r.surface);
        SDL_FreeSurface(r.surface);
        if (texture == nullptr) continue;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        pic.rasters.push_back({r.w, r.h, texture});
        ++rasterCount_;
    }
}

void SdlFrameRenderer::draw(const DrawList& list) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    box_ = fitDesignScreen(static_cast<float>(outW), static_cast<float>(outH));

    // 1. Letterbox bars, then the design screen's ground colour.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_FRect screen{box_.x, box_.y, kDesignW * box_.scale, kDesignH * box_.scale};
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(settings_.clearR * 255),
                           static_cast<Uint8>(settings_.clearG * 255),
                           static_cast<Uint8>(settings_.clearB * 255), 255);
    SDL_RenderFillRectF(renderer_, &screen);
    const SDL_Rect clip{
        static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)),
        static_cast<int>(std::ceil(screen.w)), static_cast<int>(std::ceil(screen.h))};
    SDL_RenderSetClipRect(renderer_, &clip);

    // 2. Every item back to front.
    const float pxPerUnit = kPixelsPerUnit * box_.scale;
    for (const DrawItem& item : list.items) {
        const float sx = std::hypot(item.a, item.b);
        if (sx <= 0) continue;
        const float sy = (item.a * item.d - item.b * item.c) / sx;  // signed: < 0 is a flip
        const float wPx = sx * pxPerUnit;
        const float hPx = std::fabs(sy) * pxPerUnit;
        if (wPx < 0.5f || hPx < 0.5f) continue;
        if (item.kind == DrawItem::Kind::Rect) {
            fillQuad(item);
            continue;
        }
        const WindowPoint centre = worldToWindow(box_, item.tx, item.ty);
        const float cx = centre.x, cy = centre.y;
        const double angle = -std::atan2(item.b, item.a) * 180.0 / 3.14159265358979;

        SDL_Texture* texture = nullptr;
        SDL_FRect dst{};
        if (item.kind == DrawItem::Kind::Text) {
            int tw = 0, th = 0;
            texture = label(item.image, sizeStep(hPx), tw, th);
            if (texture == nullptr || th == 0) continue;
            const float width = hPx * static_cast<float>(tw) / static_cast<float>(th);
            dst = {cx - width / 2, cy - hPx / 2, width, hPx};
        } else {
            const int w = rasterSize(sx, box_), h = rasterSize(std::fabs(sy), box_);
            texture = picture(item.image, w, h);
            if (texture == nullptr && item.control) texture = standIn(w, h);
            if (texture == nullptr) continue;
            dst = {cx - wPx / 2, cy - hPx / 2, wPx, hPx};
        }
        SDL_SetTextureColorMod(texture, toByte(item.r), toByte(item.g), toByte(item.bl));
        SDL_SetTextureAlphaMod(texture, toByte(item.alpha));
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, nullptr,
                          sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlFrameRenderer::fillQuad(const DrawItem& item) {
    // The unit square through the item's map, as two triangles in the tint.
    const SDL_Color c{toByte(item.r), toByte(item.g), toByte(item.bl), toByte(item.alpha)};
    SDL_Vertex v[4];
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float wx = item.a * corners[i][0] + item.c * corners[i][1] + item.tx;
        const float wy = item.b * corners[i][0] + item.d * corners[i][1] + item.ty;
        const WindowPoint p = worldToWindow(box_, wx, wy);
        v[i].position = {p.x, p.y};
        v[i].color = c;
        v[i].tex_coord = {0, 0};
    }
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, triangles, 6);
}

bool SdlFrameRenderer::savePng(const std::string& path, std::string& error) {
    RgbaImage shot;
    if (!readPixels(shot, error)) return false;
    return writePng(path, shot, error);
}

bool SdlFrameRenderer::readPixels(RgbaImage& out, std::string& error) {
    SDL_GetRendererOutputSize(renderer_, &out.width, &out.height);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                      4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                             out.width * 4) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace al
