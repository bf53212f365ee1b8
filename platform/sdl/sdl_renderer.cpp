#include "platform/sdl/sdl_renderer.hpp"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/file_limits.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/svg_check.hpp"
#include "platform/sdl/svg_raster.hpp"
#include "platform/sdl/ttf_api.hpp"

namespace al {
namespace {

// A tint channel in [0, 1] as a byte.
Uint8 toByte(float v) {
    // Rounds to nearest instead of truncating: 0.5 gives 127.5 and so 128.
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

// Whether the picture hides what is under it, and so may be drawn without blending. The
// rasteriser fits a picture into whole pixels, so its last column and row may be partly
// covered: an opaque picture is one whose pixels all have full alpha but for those, and
// `w` x `h` is its part that has (what is drawn of it, stretched over the place).
// `surface` is rasteriseSvg's: RGBA32, alpha the fourth byte of each pixel. That layout is
// taken as known rather than read from the surface's format, which SDL shares between
// threads: this runs on the picture worker too.
bool opaquePart(SDL_Surface* surface, int& w, int& h) {
    w = surface->w;
    h = surface->h;
    if (SDL_MUSTLOCK(surface) || w < 2 || h < 2) return false;
    auto at = [&](int x, int y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) +
                           static_cast<std::ptrdiff_t>(y) * surface->pitch;
        return row[static_cast<std::ptrdiff_t>(x) * 4 + 3] == 255;
    };
    bool lastColumn = true, lastRow = true;
    for (int y = 0; y < h; ++y) lastColumn = lastColumn && at(w - 1, y);
    for (int x = 0; x < w; ++x) lastRow = lastRow && at(x, h - 1);
    if (!lastColumn) --w;
    if (!lastRow) --h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!at(x, y)) return false;
    return true;
}

// Work between frames of one frame's budget, in seconds: what takeFromWorker spends making
// textures each frame.
constexpr double kTextureBudgetSeconds = 0.003;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int SdlFrameRenderer::sizeStep(float pixels) {
    // Written as a negated test so that NaN also ends here and never reaches log2.
    if (!(pixels > 16)) return 16;
    if (pixels >= 4096) return 4096;
    // Quarter-octave steps: 16, 19, 22, 26, 32, 38, ...
    const double steps = std::ceil(std::log2(static_cast<double>(pixels)) * 4 - 1e-9);
    // A size of 40 px has log2 of about 5.32, or 21.3 quarter steps; that goes up to 22, and 2^5.5
    // = 45.3 gives 46. The 1e-9 taken off above keeps an exact step in place if log2 lands a hair
    // over it: 32 stays 32.
    return static_cast<int>(std::ceil(std::exp2(steps / 4)));
}

SdlFrameRenderer::SdlFrameRenderer(SDL_Renderer* renderer, SdlRendererSettings settings,
                                   LogSink* log)
    : renderer_(renderer), settings_(std::move(settings)), log_(log) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
#if defined(__GLIBC__)
    // Pictures come and go with the scenes, each a block of megabytes (a surface, a texture).
    // The C library raises its threshold for giving such blocks their own mapping each time
    // one is freed, after which they come from the heap, fragment it and are never returned:
    // resident memory then grows loop after loop. A fixed threshold keeps them mapped, so
    // what a scene lets go goes back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void SdlFrameRenderer::preloadFonts() {
#if !defined(__EMSCRIPTEN__)
    if (!fontsLoading_.valid() && !ttfTried_)
        fontsLoading_ = std::async(std::launch::async, [] { ttfApi(); });
#endif
}

const TtfApi* SdlFrameRenderer::fonts() {
    if (!ttfTried_) {
        ttfTried_ = true;
        std::string why;
        ttf_ = ttfApi(&why);
        if (ttf_ == nullptr)
            logOnce("ttf", "text is off: " + why);
        else if (ttf_->WasInit() == 0 && ttf_->Init() != 0) {
            logOnce("ttf", std::string("text is off: ") + TTF_GetError());
            ttf_ = nullptr;
        }
    }
    return ttf_;
}

SdlFrameRenderer::~SdlFrameRenderer() {
    if (fontsLoading_.valid()) fontsLoading_.wait();
    worker_.reset();  // before the textures: it frees its own surfaces
    dropLayer();
    for (auto& [name, pic] : pictures_)
        for (Raster& r : pic.rasters) destroy(r);
    for (auto& [text, sizes] : labels_)
        for (Label& l : sizes)
            if (l.texture != nullptr) SDL_DestroyTexture(l.texture);
    for (auto& [size, f] : fonts_)
        if (f != nullptr) ttf_->CloseFont(f);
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

// The key is what is remembered, not the text: all font failures share "font", while each picture
// has its own "svg:" key, which forgetPicture() clears.
void SdlFrameRenderer::logOnce(const std::string& key, const std::string& text) {
    if (!reported_.insert(key).second) return;
    if (log_ != nullptr) log_->line(LogLevel::Error, text);
}

SdlFrameRenderer::PictureMap::iterator SdlFrameRenderer::entry(std::string_view image) {
    // Found by name without making a string: this runs for every sprite of every frame.
    auto it = pictures_.find(image);
    if (it != pictures_.end()) return it;
    Picture made;
    made.svg = readText(settings_.spritesDir / (std::string(image) + ".svg"));
    if (!made.svg.empty()) made.fault = svgTextFault(made.svg);
    return pictures_.emplace(std::string(image), std::move(made)).first;
}

const SdlFrameRenderer::Raster* SdlFrameRenderer::picture(std::string_view image, int w, int h,
                                                          bool now, int shownW, int shownH) {
    // Asked of the worker before it was this renderer's (the launch's prefetch): it comes with
    // its text, which is not read here meanwhile.
    if (!now && worker_ && pictures_.find(image) == pictures_.end() &&
        worker_->asked(image, w, h)) {
        incomplete_ = true;
        return nullptr;
    }
    auto it = entry(image);
    Picture& pic = it->second;
    for (Raster& r : pic.rasters)
        if (r.w == w && r.h == h) {
            r.lastFrame = frame_;
            return &r;
        }
    const bool drawable = !pic.svg.empty() && pic.fault.empty();
    // Wanted now and not yet begun on the worker: taken back, made below at the size it is
    // shown. Made already or under way (the launch's prefetch): taken from the worker.
    if (drawable && worker_ && now && worker_->cancel(image, w, h))
        std::erase(pic.queued, std::pair{w, h});
    else if (drawable && worker_ && now) {
        PictureWorker::Result r;
        bool onCaller = false;
        if (worker_->take(image, w, h, r, onCaller)) {
            if (onCaller) ++stats_.mainThreadRasters;
            if (r.svg == pic.svg) {
                addRaster(pic, it->first, r);
                pic.rasters.back().lastFrame = frame_;
                return &pic.rasters.back();
            }
            if (r.surface != nullptr) SDL_FreeSurface(r.surface);  // of a text since replaced
            std::erase(pic.queued, std::pair{w, h});
        }
    }
    // Under way on the worker (asked for by this renderer, or before it had the worker): it
    // comes soon.
    const bool waiting =
        std::find(pic.queued.begin(), pic.queued.end(), std::pair{w, h}) != pic.queued.end() ||
        (drawable && worker_ && !now && worker_->asked(image, w, h));
    if (drawable && worker_ && (!now || waiting)) {
        // Asked for once; meanwhile the nearest size of the same picture stands in.
        if (!waiting) {
            pic.queued.emplace_back(w, h);
            worker_->add(it->first, w, h, pic.svg);
        }
        incomplete_ = true;
        Raster* best = nullptr;
        for (Raster& r : pic.rasters)
            if (r.texture != nullptr &&
                (best == nullptr ||
                 std::abs(r.w * r.h - w * h) < std::abs(best->w * best->h - w * h)))
                best = &r;
        if (best != nullptr) best->lastFrame = frame_;
        return best;
    }
    PictureWorker::Result made{.image = it->first, .w = w, .h = h};
    if (drawable) {
        const bool shown = shownW > 0 && shownH > 0 && shownW <= w && shownH <= h;
        const SvgRaster raster = rasteriseSvg(pic.svg, shown ? shownW : w, shown ? shownH : h);
        made.surface = raster.surface;
        made.error = raster.fault;
        if (made.surface != nullptr)
            made.opaque = opaquePart(made.surface, made.opaqueW, made.opaqueH);
        ++stats_.mainThreadRasters;
    }
    addRaster(pic, it->first, made);
    pic.rasters.back().lastFrame = frame_;
    return &pic.rasters.back();
}

// Takes `r` (and its surface) into picture `pic`: a texture, or a failure told once.
void SdlFrameRenderer::addRaster(Picture& pic, const std::string& name, PictureWorker::Result& r) {
    std::erase(pic.queued, std::pair{r.w, r.h});
    SDL_Texture* texture = nullptr;
    if (pic.svg.empty()) {
        logOnce("svg:" + name, "no picture \"" + name + "\" (" +
                                   (settings_.spritesDir / (name + ".svg")).string() + ")");
    } else if (!pic.fault.empty() || r.surface == nullptr) {
        logOnce("svg:" + name,
                "picture \"" + name + "\" (" + (settings_.spritesDir / (name + ".svg")).string() +
                    ") cannot be drawn: " + (pic.fault.empty() ? r.error : pic.fault));
    } else {
        texture = SDL_CreateTextureFromSurface(renderer_, r.surface);
        if (texture != nullptr) ++stats_.texturesMade;
        stats_.pixelsRasterised +=
            static_cast<std::uint64_t>(r.surface->w) * static_cast<std::uint64_t>(r.surface->h);
    }
    if (r.surface != nullptr) SDL_FreeSurface(r.surface);
    r.surface = nullptr;
    const bool opaque = r.opaque && texture != nullptr;
    pic.rasters.push_back({r.w, r.h, texture, opaque, opaque ? r.opaqueW : 0,
                           opaque ? r.opaqueH : 0, 0});  // a failure too
    ++rasterCount_;
    cameSinceShown_ = true;
}

void SdlFrameRenderer::destroy(Raster& r) {
    if (r.texture != nullptr) {
        SDL_DestroyTexture(r.texture);
        ++stats_.texturesReleased;
        ++texturesGone_;
    }
    r.texture = nullptr;
}

void SdlFrameRenderer::forgetPicture(std::string_view image) {
    auto it = pictures_.find(image);
    if (it == pictures_.end()) return;
    for (Raster& r : it->second.rasters) destroy(r);
    rasterCount_ -= it->second.rasters.size();
    reported_.erase("svg:" + it->first);
    // A raster of the old text still under way is dropped when it comes (no entry queued it).
    pictures_.erase(it);
    stale_ = true;  // the frame on screen shows the old picture
}

void SdlFrameRenderer::forgetMissing() {
    std::vector<std::string> missing;
    for (const auto& [name, pic] : pictures_)
        if (pic.svg.empty()) missing.push_back(name);
    for (const std::string& name : missing) forgetPicture(name);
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
        ++texturesGone_;
        labelCount_ = 0;
        it = labels_.end();
    }
    const TtfApi* ttf = fonts();
    TTF_Font*& font = fonts_[pixelHeight];
    if (font == nullptr && ttf != nullptr)
        font = ttf->OpenFont(settings_.fontFile.string().c_str(), pixelHeight);
    if (font == nullptr) {
        logOnce("font", "no font for labels (" + settings_.fontFile.string() + ")");
        return nullptr;
    }
    const std::string value(text);
    // Measured before it is drawn: a label too large for a texture would cost its whole
    // picture in memory and then not show.
    int measuredW = 0, measuredH = 0;
    const bool fits = ttf->SizeUTF8(font, value.c_str(), &measuredW, &measuredH) == 0 &&
                      static_cast<long long>(measuredW) * measuredH <= kMaxLabelPixels;
    SDL_Surface* surface =
        fits ? ttf->RenderUTF8_Blended(font, value.c_str(), SDL_Color{255, 255, 255, 255})
             : nullptr;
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

PictureWorker::PictureWorker(std::filesystem::path spritesDir, Mode mode)
    : dir_(std::move(spritesDir)), mode_(mode) {
    if (mode_ == Mode::Thread) thread_ = std::thread([this] { loop(); });
}

PictureWorker::~PictureWorker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (Result& r : done_)
        if (r.surface != nullptr) SDL_FreeSurface(r.surface);
}

void PictureWorker::add(std::string image, int w, int h, std::optional<std::string> svg) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(image), w, h, std::move(svg)});
    }
    changed_.notify_all();
}

void PictureWorker::addAll(const std::vector<PictureRequest>& wanted, const Letterbox& box) {
    {
        const std::lock_guard lock(mutex_);
        for (const PictureRequest& r : wanted) {
            const int w = SdlFrameRenderer::rasterSize(r.widthUnits, box);
            const int h = SdlFrameRenderer::rasterSize(r.heightUnits, box);
            const bool queued = std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) {
                return j.image == r.image && j.w == w && j.h == h;
            });
            if (!queued) jobs_.push_back({r.image, w, h, std::nullopt});
        }
    }
    changed_.notify_all();
}

PictureWorker::Result PictureWorker::work(const Job& job) {
    Result made{.image = job.image,
                .svg = job.svg ? *job.svg : readText(dir_ / (job.image + ".svg")),
                .w = job.w,
                .h = job.h};
    if (!made.svg.empty()) {
        if (made.error = svgTextFault(made.svg); made.error.empty()) {
            const SvgRaster raster = rasteriseSvg(made.svg, job.w, job.h);
            made.surface = raster.surface;
            made.error = raster.fault;
        }
        if (made.surface != nullptr)
            made.opaque = opaquePart(made.surface, made.opaqueW, made.opaqueH);
    }
    return made;
}

void PictureWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        underWay_.push_back(job);
        lock.unlock();
        Result made = work(job);
        lock.lock();
        done_.push_back(std::move(made));
        std::erase_if(underWay_, [&](const Job& j) { return is(j, job.image, job.w, job.h); });
        --busy_;
        changed_.notify_all();
    }
}

bool PictureWorker::take(std::string_view image, int w, int h, Result& out, bool& onCaller) {
    onCaller = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto done = std::find_if(done_.begin(), done_.end(), [&](const Result& r) {
            return r.image == image && r.w == w && r.h == h;
        });
        if (done != done_.end()) {
            out = std::move(*done);
            done_.erase(done);
            return true;
        }
        const auto queued = std::find_if(jobs_.begin(), jobs_.end(),
                                         [&](const Job& j) { return is(j, image, w, h); });
        if (queued != jobs_.end()) {
            const Job job = std::move(*queued);
            jobs_.erase(queued);
            lock.unlock();
            out = work(job);
            onCaller = true;
            return true;
        }
        if (std::none_of(underWay_.begin(), underWay_.end(),
                         [&](const Job& j) { return is(j, image, w, h); }))
            return false;
        changed_.wait(lock);
    }
}

bool PictureWorker::cancel(std::string_view image, int w, int h) {
    const std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return is(j, image, w, h); });
    if (it == jobs_.end()) return false;
    jobs_.erase(it);
    return true;
}

bool PictureWorker::asked(std::string_view image, int w, int h) const {
    const std::lock_guard lock(mutex_);
    auto job = [&](const Job& j) { return is(j, image, w, h); };
    return std::any_of(jobs_.begin(), jobs_.end(), job) ||
           std::any_of(underWay_.begin(), underWay_.end(), job) ||
           std::any_of(done_.begin(), done_.end(),
                       [&](const Result& r) { return r.image == image && r.w == w && r.h == h; });
}

bool PictureWorker::takeOne(Result& out) {
    const std::lock_guard lock(mutex_);
    if (done_.empty()) return false;
    out = std::move(done_.front());
    done_.erase(done_.begin());
    return true;
}

void PictureWorker::finish() {
    if (mode_ == Mode::Inline) {
        runFor(1e9);
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void PictureWorker::runFor(double seconds) {
    if (mode_ != Mode::Inline) return;
    const auto start = std::chrono::steady_clock::now();
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        done_.push_back(work(job));
        if (secondsSince(start) >= seconds) break;
    }
}

bool PictureWorker::idle() const {
    const std::lock_guard lock(mutex_);
    return jobs_.empty() && busy_ == 0;
}

Letterbox SdlFrameRenderer::outputBox() const {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    return fitDesignScreen(static_cast<float>(outW), static_cast<float>(outH));
}

void SdlFrameRenderer::useWorker(std::unique_ptr<PictureWorker> worker) {
    worker_ = std::move(worker);
}

void SdlFrameRenderer::finishPictures() {
    if (!worker_) return;
    worker_->finish();
    while (takeFromWorker(1e9)) {
    }
}

void SdlFrameRenderer::rasteriseFor(double seconds) {
    if (std::exchange(groundShown_, false)) return;
    if (worker_) worker_->runFor(seconds);
}

bool SdlFrameRenderer::takeFromWorker(double budgetSeconds) {
    if (!worker_) return false;
    const auto start = std::chrono::steady_clock::now();
    bool came = false;
    PictureWorker::Result r;
    while (secondsSince(start) < budgetSeconds && worker_->takeOne(r)) {
        came = true;
        auto it = pictures_.find(r.image);
        if (it == pictures_.end()) {
            std::string fault = r.svg.empty() ? std::string() : svgTextFault(r.svg);
            it = pictures_.emplace(r.image, Picture{r.svg, std::move(fault), {}, {}}).first;
        }
        Picture& pic = it->second;
        const bool known = std::any_of(pic.rasters.begin(), pic.rasters.end(),
                                       [&](const Raster& x) { return x.w == r.w && x.h == r.h; });
        // A raster of a text since replaced (a live reload) is not this picture any more.
        if (known || r.svg != pic.svg) {
            std::erase(pic.queued, std::pair{r.w, r.h});  // may be asked for again
            if (r.surface != nullptr) SDL_FreeSurface(r.surface);
            r.surface = nullptr;
            continue;
        }
        addRaster(pic, it->first, r);
    }
    return came;
}

void SdlFrameRenderer::prepare(const std::vector<PictureRequest>& wanted) {
    if (!worker_) return;  // a frame without a worker rasterises what it lacks itself
    const Letterbox box = outputBox();
    for (const PictureRequest& r : wanted) {
        const int w = rasterSize(r.widthUnits, box), h = rasterSize(r.heightUnits, box);
        // Asked of the worker before it was this renderer's (the launch's prefetch): coming.
        if (pictures_.find(r.image) == pictures_.end() && worker_->asked(r.image, w, h)) continue;
        auto it = entry(r.image);
        Picture& pic = it->second;
        const bool known = std::any_of(pic.rasters.begin(), pic.rasters.end(),
                                       [&](const Raster& x) { return x.w == w && x.h == h; });
        const bool queued =
            std::find(pic.queued.begin(), pic.queued.end(), std::pair{w, h}) != pic.queued.end();
        if (known || queued || pic.svg.empty() || !pic.fault.empty() ||
            worker_->asked(r.image, w, h))
            continue;
        pic.queued.emplace_back(w, h);
        worker_->add(it->first, w, h, pic.svg);
    }
}

void SdlFrameRenderer::release(const std::vector<PictureRequest>& keep) {
    const Letterbox box = outputBox();
    auto kept = [&](const std::string& name, const Raster& r) {
        if (r.lastFrame == frame_ && frame_ != 0) return true;  // on screen
        return std::any_of(keep.begin(), keep.end(), [&](const PictureRequest& k) {
            return k.image == name && rasterSize(k.widthUnits, box) == r.w &&
                   rasterSize(k.heightUnits, box) == r.h;
        });
    };
    for (auto& entry : pictures_) {  // not a structured binding: clang 14 cannot capture one
        const std::string& name = entry.first;
        Picture& pic = entry.second;
        const std::size_t before = pic.rasters.size();
        std::erase_if(pic.rasters, [&](Raster& r) {
            // A failure stays: it is told once, and costs nothing.
            if (r.texture == nullptr || kept(name, r)) return false;
            destroy(r);
            return true;
        });
        rasterCount_ -= before - pic.rasters.size();
    }
}

bool SdlFrameRenderer::sameAsShown(const DrawList& list) const {
    if (list.items.size() != shown_.size()) return false;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const DrawItem& a = list.items[i];
        const DrawItem& b = shown_[i];
        if (a.kind != b.kind || a.a != b.a || a.b != b.b || a.c != b.c || a.d != b.d ||
            a.tx != b.tx || a.ty != b.ty || a.r != b.r || a.g != b.g || a.bl != b.bl ||
            a.alpha != b.alpha || a.image != b.image)
            return false;
    }
    return true;
}

void SdlFrameRenderer::remember(const DrawList& list) {
    std::size_t total = 0;
    for (const DrawItem& item : list.items) total += item.image.size();
    shownNames_.clear();
    shownNames_.reserve(total);  // the views below point into it: no reallocation after
    shown_.assign(list.items.begin(), list.items.end());
    for (DrawItem& item : shown_) {
        const std::size_t at = shownNames_.size();
        shownNames_.append(item.image);
        item.image = std::string_view(shownNames_).substr(at, item.image.size());
    }
    stale_ = false;
}

void SdlFrameRenderer::draw(const DrawList& list) {
    if (!groundFirst_) takeFromWorker(kTextureBudgetSeconds);
    render(list);
    remember(list);
}

bool SdlFrameRenderer::drawIfChanged(const DrawList& list) {
    // A ground-first frame takes its ground alone (render); the rest waits for the next.
    if (!groundFirst_) takeFromWorker(kTextureBudgetSeconds);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const bool same = outW == shownW_ && outH == shownH_ && sameAsShown(list);
    if (same && !stale_ && !(incomplete_ && cameSinceShown_)) {
        ++stats_.unchanged;
        return false;
    }
    if (same) ++stats_.drawnAgain;
    render(list);
    remember(list);
    return true;
}

void SdlFrameRenderer::render(const DrawList& list) {
    ++frame_;
    ++stats_.drawn;
    incomplete_ = false;
    cameSinceShown_ = false;
    SDL_GetRendererOutputSize(renderer_, &shownW_, &shownH_);
    const int outW = shownW_, outH = shownH_;
    box_ = fitDesignScreen(static_cast<float>(outW), static_cast<float>(outH));
    const float screenW = kDesignW * box_.scale, screenH = kDesignH * box_.scale;
    // The design screen in whole pixels: those whose centres lie inside it.
    auto edge = [](float v, int most) {
        return std::clamp(static_cast<int>(std::ceil(v - 0.5f)), 0, most);
    };
    const int x0 = edge(box_.x, outW), x1 = edge(box_.x + screenW, outW);
    const int y0 = edge(box_.y, outH), y1 = edge(box_.y + screenH, outH);
    screen_ = {x0, y0, x1, y1};

    // 1. Where things go: each item's texture and place. The pictures are looked up in the
    // list's order, the top one last.
    const float pxPerUnit = kPixelsPerUnit * box_.scale;
    placed_.clear();
    const bool groundFrame = std::exchange(groundFirst_, false);
    bool ground = groundFrame;
    groundShown_ = ground;
    for (const DrawItem& item : list.items) {
        const float sx = std::hypot(item.a, item.b);
        if (sx <= 0) continue;
        const float sy = (item.a * item.d - item.b * item.c) / sx;  // signed: < 0 is a flip
        const float wPx = sx * pxPerUnit;
        const float hPx = std::fabs(sy) * pxPerUnit;
        if (wPx < 0.5f || hPx < 0.5f) continue;
        Placed p{&item, nullptr, {}, 0, sy < 0, false, 0, 0};
        if (item.kind != DrawItem::Kind::Rect) {
            const WindowPoint centre = worldToWindow(box_, item.tx, item.ty);
            p.angle = -std::atan2(item.b, item.a) * 180.0 / 3.14159265358979;
            if (item.kind == DrawItem::Kind::Text) {
                if (groundFrame) {  // not the ground: the next frame draws it
                    incomplete_ = true;
                    continue;
                }
                int tw = 0, th = 0;
                p.texture = label(item.image, sizeStep(hPx), tw, th);
                if (p.texture == nullptr || th == 0) continue;
                const float width = hPx * static_cast<float>(tw) / static_cast<float>(th);
                p.dst = {centre.x - width / 2, centre.y - hPx / 2, width, hPx};
            } else {
                const int w = rasterSize(sx, box_), h = rasterSize(std::fabs(sy), box_);
                // The ground of a ground-first frame is made at the size it is shown, not the
                // size step above it (up to 30% fewer pixels to make before the page's first
                // frame); it stands for that step's raster from then on.
                const bool now = std::exchange(ground, false);
                const Raster* r =
                    now ? picture(item.image, w, h, true, static_cast<int>(std::ceil(wPx)),
                                  static_cast<int>(std::ceil(hPx)))
                        : picture(item.image, w, h);
                if (r != nullptr && r->texture == nullptr && item.control) {
                    // The picture failed (not one still being made): the control's stand-in.
                    p.texture = standIn(w, h);
                } else if (r != nullptr) {
                    p.texture = r->texture;
                    p.opaque = r->opaque && toByte(item.alpha) == 255;
                    p.opaqueW = r->opaqueW;
                    p.opaqueH = r->opaqueH;
                }
                if (p.texture == nullptr) continue;
                p.dst = {centre.x - wPx / 2, centre.y - hPx / 2, wPx, hPx};
            }
        }
        placed_.push_back(p);
    }
    // 2. The topmost opaque, upright picture over the whole design screen hides everything
    // under it, the design screen's ground colour too: drawing starts there.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = placed_.size(); i-- > 0;) {
        const Placed& p = placed_[i];
        const bool upright = std::fabs(std::remainder(p.angle, 360.0)) < 1e-3;
        if (p.opaque && upright && p.dst.x <= static_cast<float>(x0) + 0.5f &&
            p.dst.y <= static_cast<float>(y0) + 0.5f &&
            p.dst.x + p.dst.w >= static_cast<float>(x1) - 0.5f &&
            p.dst.y + p.dst.h >= static_cast<float>(y1) - 0.5f) {
            first = i;
            covered = true;
            break;
        }
    }

    // 3. Where the frame differs from the last one drawn: what the items that changed cover,
    // before and after. Where that is small, the kept frame is drawn again there alone and
    // copied onto the screen; else the frame is drawn whole.
    keys_.clear();
    for (const Placed& p : placed_) keys_.push_back(keyOf(p));
    Area changed{outW, outH, 0, 0};
    auto add = [&](const PlacedKey& k) {
        changed = {std::min(changed.x0, k.x0), std::min(changed.y0, k.y0),
                   std::max(changed.x1, k.x1), std::max(changed.y1, k.y1)};
    };
    for (std::size_t i = 0; i < std::max(keys_.size(), lastKeys_.size()); ++i) {
        const bool now = i < keys_.size(), before = i < lastKeys_.size();
        if (now && before && keys_[i] == lastKeys_[i]) continue;
        if (now) add(keys_[i]);
        if (before) add(lastKeys_[i]);
    }
    changed = {std::max(changed.x0, x0), std::max(changed.y0, y0), std::min(changed.x1, x1),
               std::min(changed.y1, y1)};
    const std::uint64_t changedArea = changed.empty()
                                          ? 0
                                          : static_cast<std::uint64_t>(changed.x1 - changed.x0) *
                                                static_cast<std::uint64_t>(changed.y1 - changed.y0);
    const bool small = texturesGone_ == lastGone_ && changedArea * 2 <= screen_.area();
    if (layerValid_ && (layerW_ != outW || layerH_ != outH || texturesGone_ != lastGone_))
        layerValid_ = false;
    std::uint64_t filled = 0;
    if (small && !screen_.empty() && makeLayer(outW, outH) &&
        SDL_SetRenderTarget(renderer_, layer_) == 0) {
        if (layerValid_) {
            ++stats_.layerUsed;
            if (!changed.empty()) filled += paintWithin(changed, first, covered);
        } else {
            ++stats_.layerBuilt;
            filled += paint(first, covered);
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
        filled += static_cast<std::uint64_t>(outW) * static_cast<std::uint64_t>(outH);
        layerValid_ = true;
    } else {
        filled += paint(first, covered);
        layerValid_ = false;
    }
    lastKeys_.swap(keys_);
    lastGone_ = texturesGone_;
    stats_.pixelsFilledTotal += filled;
    stats_.pixelsFilled = filled;
    stats_.outputPixels = static_cast<std::uint64_t>(outW) * static_cast<std::uint64_t>(outH);
}

SdlFrameRenderer::PlacedKey SdlFrameRenderer::keyOf(const Placed& p) const {
    const DrawItem& i = *p.item;
    PlacedKey k{p.texture, p.dst.x,   p.dst.y, p.dst.w, p.dst.h, p.angle, p.flip, p.opaque,
                p.opaqueW, p.opaqueH, 0,       0,       0,       0,       0,      0,
                i.r,       i.g,       i.bl,    i.alpha, 0,       0,       0,      0};
    float left = 0, top = 0, right = 0, bottom = 0;
    if (i.kind == DrawItem::Kind::Rect) {  // drawn from the item's map itself
        k.a = i.a;
        k.b = i.b;
        k.c = i.c;
        k.d = i.d;
        k.tx = i.tx;
        k.ty = i.ty;
        left = top = 1e30f;
        right = bottom = -1e30f;
        for (const float cx : {-0.5f, 0.5f})
            for (const float cy : {-0.5f, 0.5f}) {
                const WindowPoint c =
                    worldToWindow(box_, i.a * cx + i.c * cy + i.tx, i.b * cx + i.d * cy + i.ty);
                left = std::min(left, c.x);
                right = std::max(right, c.x);
                top = std::min(top, c.y);
                bottom = std::max(bottom, c.y);
            }
    } else {  // the place turned about its centre
        const double turn = p.angle * 3.14159265358979 / 180.0;
        const float cs = static_cast<float>(std::fabs(std::cos(turn)));
        const float sn = static_cast<float>(std::fabs(std::sin(turn)));
        const float hx = (p.dst.w * cs + p.dst.h * sn) / 2, hy = (p.dst.w * sn + p.dst.h * cs) / 2;
        const float cx = p.dst.x + p.dst.w / 2, cy = p.dst.y + p.dst.h / 2;
        left = cx - hx;
        right = cx + hx;
        top = cy - hy;
        bottom = cy + hy;
    }
    // Whole pixels, one more on each side: whatever the rasteriser's rounding, nothing it
    // draws lies outside.
    auto pixel = [](float v, bool up) {
        const float r = up ? std::ceil(v) + 1 : std::floor(v) - 1;
        return static_cast<int>(std::clamp(r, -1e6f, 1e6f));
    };
    k.x0 = pixel(left, false);
    k.y0 = pixel(top, false);
    k.x1 = pixel(right, true);
    k.y1 = pixel(bottom, true);
    return k;
}

bool SdlFrameRenderer::makeLayer(int outW, int outH) {
    if (layerFailed_) return false;
    if (layer_ != nullptr && layerW_ == outW && layerH_ == outH) return true;
    dropLayer();
    // Only where a part of the screen is drawn exactly as it is within the whole: a GPU's
    // scissor is, but the software renderer's cut stretched copies sample their pictures
    // from other points, and its blending depends on the target's format.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
        !SDL_RenderTargetSupported(renderer_)) {
        layerFailed_ = true;
        return false;
    }
    // OpenGL keeps a texture's rows the other way up from the window's, so a shape's edge
    // through the very centres of a row of pixels covers that row on the screen and the one
    // beyond it in the kept frame (the rule for such ties follows the rows' direction): at
    // such an edge of an opaque shape, a pixel's row of difference. Drawing the kept frame
    // upside down would settle those, but moves the sampling of every stretched picture.
    // The layout the GL and GLES back ends keep natively, read back without a swizzle.
    layer_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, outW, outH);
    if (layer_ == nullptr) {
        layerFailed_ = true;
        return false;
    }
    SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);  // copied pixel for pixel
    layerW_ = outW;
    layerH_ = outH;
    return true;
}

void SdlFrameRenderer::dropLayer() {
    if (layer_ != nullptr) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerW_ = layerH_ = 0;
    layerValid_ = false;
}

std::uint64_t SdlFrameRenderer::paint(std::size_t first, bool covered) {
    // Letterbox bars (only around the design screen), then the screen itself.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Area& s = screen_;
    std::uint64_t filled = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const SDL_Rect bars[4] = {{0, 0, outW, s.y0},
                              {0, s.y1, outW, outH - s.y1},
                              {0, s.y0, s.x0, s.y1 - s.y0},
                              {s.x1, s.y0, outW - s.x1, s.y1 - s.y0}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) {
            SDL_RenderFillRect(renderer_, &bar);
            filled += static_cast<std::uint64_t>(bar.w) * static_cast<std::uint64_t>(bar.h);
        }
    if (s.empty()) return filled;
    return filled + paintWithin(s, first, covered);
}

std::uint64_t SdlFrameRenderer::paintWithin(const Area& clip, std::size_t first, bool covered) {
    // The ground where it shows, and the items from the first one seen, back to front.
    const SDL_Rect rect{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
    const std::uint64_t clipArea = clip.area();
    std::uint64_t filled = 0;
    SDL_RenderSetClipRect(renderer_, &rect);
    if (!covered) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(settings_.clearR * 255),
                               static_cast<Uint8>(settings_.clearG * 255),
                               static_cast<Uint8>(settings_.clearB * 255), 255);
        SDL_RenderFillRect(renderer_, &rect);
        filled += clipArea;
    }
    const float pxPerUnit = kPixelsPerUnit * box_.scale;
    for (std::size_t i = first; i < placed_.size(); ++i) {
        const Placed& p = placed_[i];
        const PlacedKey& k = keys_[i];
        const Area cut{std::max(k.x0, clip.x0), std::max(k.y0, clip.y0), std::min(k.x1, clip.x1),
                       std::min(k.y1, clip.y1)};
        if (cut.empty()) continue;  // touches nothing in the clip
        const DrawItem& item = *p.item;
        if (item.kind == DrawItem::Kind::Rect) {
            fillQuad(item);
            const float det = std::fabs(item.a * item.d - item.b * item.c) * pxPerUnit * pxPerUnit;
            filled += std::min(static_cast<std::uint64_t>(det), clipArea);
            continue;
        }
        SDL_SetTextureBlendMode(p.texture, p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(p.texture, toByte(item.r), toByte(item.g), toByte(item.bl));
        SDL_SetTextureAlphaMod(p.texture, toByte(item.alpha));
        const SDL_FRect dst{p.dst.x, p.dst.y, p.dst.w, p.dst.h};
        const SDL_Rect part{0, 0, p.opaqueW, p.opaqueH};
        SDL_RenderCopyExF(renderer_, p.texture, p.opaque ? &part : nullptr, &dst, p.angle, nullptr,
                          p.flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        // What the copy touches: its place cut to the clip (a turned one, at most its area).
        const bool upright = std::fabs(std::remainder(p.angle, 360.0)) < 1e-3;
        const float cw = std::min(p.dst.x + p.dst.w, static_cast<float>(clip.x1)) -
                         std::max(p.dst.x, static_cast<float>(clip.x0));
        const float ch = std::min(p.dst.y + p.dst.h, static_cast<float>(clip.y1)) -
                         std::max(p.dst.y, static_cast<float>(clip.y0));
        filled += upright ? static_cast<std::uint64_t>(std::max(0.0f, cw) * std::max(0.0f, ch))
                          : std::min(static_cast<std::uint64_t>(p.dst.w * p.dst.h), clipArea);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    return filled;
}

// Uses the full matrix, so unlike the copied textures a rectangle keeps any skew. With a = 2, d =
// 1, tx = 5 and the rest zero, the first corner lands at (4, -0.5) in world units.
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
    // The corners run round the edge, so both triangles share the diagonal from 0 to 2.
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    // Without a texture, SDL_RenderGeometry takes the renderer's own blend mode, which the tint's
    // alpha needs.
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
    // Four bytes per pixel with no row padding, matching the pitch below; RGBA32 means the bytes
    // lie in R, G, B, A order on any machine.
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
