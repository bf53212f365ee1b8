// Draws a frame's draw list with an SDL_Renderer: a window's, or a software renderer on a
// surface for offscreen frames. Pictures are SVG files rasterised at the size they are drawn
// on screen (in size steps, so a scale tween does not rasterise every frame) and cached.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

struct TtfApi;

struct SdlRendererSettings {
    std::filesystem::path spritesDir;                      // <image>.svg
    std::filesystem::path fontFile;                        // TrueType font for labels
    float clearR = 0.80f, clearG = 0.91f, clearB = 0.98f;  // behind the scene, inside the box
};

// Rasterises pictures off the frame: on a thread of its own (the desktop: surfaces only, no
// renderer needed, so it may start while the window opens), or, where there are no threads
// (the page), on the caller's thread in pieces between frames (runFor). Jobs are done in the
// order they came; what is done waits for the renderer to make textures of it.
class PictureWorker {
   public:
    enum class Mode { Thread, Inline };
    PictureWorker(std::filesystem::path spritesDir, Mode mode);
    ~PictureWorker();  // stops after the job at hand, frees what was not taken
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    struct Result {
        std::string image;
        std::string svg;  // the file's text; empty when there is no such file
        int w = 0, h = 0;
        SDL_Surface* surface = nullptr;  // nullptr: the picture failed at this size
        bool opaque = false;           // every pixel has full alpha, but for a partly covered edge
        int opaqueW = 0, opaqueH = 0;  // the part that has (opaque only)
        std::string error;             // why it failed (the rasteriser's word)
    };
    // Queues picture `image` at `w` x `h` pixels. `svg`: its text when the caller has it
    // (else the worker reads the file).
    void add(std::string image, int w, int h, std::optional<std::string> svg = std::nullopt);
    // Queues every picture of `wanted` at its size through `box`.
    void addAll(const std::vector<PictureRequest>& wanted, const Letterbox& box);
    // The oldest job done, without waiting (the caller owns its surface). False: none.
    bool takeOne(Result& out);
    // The job for `image` at `w` x `h`, done (the caller owns its surface): taken from what is
    // done, waited for while under way, or done on the caller's thread if it has not started
    // (`onCaller` then says so). False: no such job was asked for.
    bool take(std::string_view image, int w, int h, Result& out, bool& onCaller);
    // Takes back the job for `image` at `w` x `h` if it has not started. True: it was queued.
    bool cancel(std::string_view image, int w, int h);
    // Whether a job for `image` at `w` x `h` is queued, under way or done and not yet taken.
    bool asked(std::string_view image, int w, int h) const;
    // Waits until every job queued so far is done (on the caller's thread when Inline).
    void finish();
    // Inline: does queued jobs until `seconds` have passed, at least one if any is queued.
    // Nothing on a worker with a thread of its own.
    void runFor(double seconds);
    bool threaded() const { return mode_ == Mode::Thread; }
    bool idle() const;  // no job queued or under way

   private:
    struct Job {
        std::string image;
        int w, h;
        std::optional<std::string> svg;
    };
    Result work(const Job& job);
    void loop();
    static bool is(const Job& j, std::string_view image, int w, int h) {
        return j.image == image && j.w == w && j.h == h;
    }

    std::filesystem::path dir_;
    Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    int busy_ = 0;               // jobs taken from the queue and not yet in done_
    std::vector<Job> underWay_;  // those jobs (a thread's)
    std::vector<Result> done_;
    bool stop_ = false;
    std::thread thread_;
};

// What a renderer did, for benchmarks and tests.
struct FrameStats {
    std::uint64_t drawn = 0;       // frames drawn
    std::uint64_t unchanged = 0;   // frames not drawn: the same as the one shown
    std::uint64_t drawnAgain = 0;  // frames drawn the same as the one shown (a window uncovered)
    std::uint64_t mainThreadRasters = 0;  // pictures rasterised in a frame, on the main thread
    std::uint64_t texturesMade = 0;
    std::uint64_t texturesReleased = 0;
    std::uint64_t pixelsRasterised = 0;   // of every picture's raster taken in, by either thread
    std::uint64_t pixelsFilled = 0;       // in the last frame drawn, every fill and copy counted
    std::uint64_t pixelsFilledTotal = 0;  // over every frame drawn
    std::uint64_t outputPixels = 0;       // of the last frame drawn
    std::uint64_t layerBuilt = 0;         // frames that drew their still layer anew
    std::uint64_t layerUsed = 0;          // frames drawn from the still layer kept
};
class SdlFrameRenderer final : public FrameRenderer {
   public:
    // `renderer` stays owned by the caller and must outlive this object.
    SdlFrameRenderer(SDL_Renderer* renderer, SdlRendererSettings settings, LogSink* log);
    ~SdlFrameRenderer() override;
    SdlFrameRenderer(const SdlFrameRenderer&) = delete;
    SdlFrameRenderer& operator=(const SdlFrameRenderer&) = delete;

    // Draws the list whatever was drawn before (a screenshot's frame).
    void draw(const DrawList& list) override;
    // Draws the list only where it differs from the frame on screen (or the screen was lost
    // since, see invalidate, or a picture it waited for has come). True: it drew, and the
    // frame is to be presented.
    bool drawIfChanged(const DrawList& list);
    // The frame on screen is gone (the window was uncovered or resized): the next
    // drawIfChanged draws.
    void invalidate() {
        stale_ = true;
        layerValid_ = false;
    }

    // Pictures from now on come from `worker`: a frame never waits for one, it draws a
    // picture at another size meanwhile, or nothing where there is none yet. Without a worker
    // (offscreen frames) a frame rasterises what it lacks itself. What the worker was asked
    // for already (the launch's prefetch) is not asked for again.
    void useWorker(std::unique_ptr<PictureWorker> worker);
    // The next frame drawn waits for its ground alone, the first picture in its list (a
    // scene's full-screen background): that one is taken from the worker (waited for if it
    // is under way there), or made in the frame; the others come from the worker in the
    // frames after (the launch's first frame: it is on the screen the sooner).
    void groundFirst() { groundFirst_ = true; }
    // Asks for the pictures of `wanted` (a scene's) at the sizes they will be drawn, ahead of
    // the frames that draw them; on the worker when there is one, else at once.
    void prepare(const std::vector<PictureRequest>& wanted);
    // Lets go of every raster that is neither in `keep` at its size nor in the frame on
    // screen: the textures of scenes no longer shown.
    void release(const std::vector<PictureRequest>& keep);
    // Loads the label font's library on a thread of its own, so that the first label does
    // not wait for it (where there are no threads it is linked: nothing to do).
    void preloadFonts();
    // The page: rasterises queued pictures for up to `seconds` (between frames). The call
    // right after a ground-first frame makes none: the browser shows a frame only once the
    // page has handed back control, and a picture would hold the first one back.
    void rasteriseFor(double seconds);
    // Waits for every queued picture and makes its texture (tests, benchmarks).
    void finishPictures();

    bool savePng(const std::string& path, std::string& error) override;
    // Drops what is cached of picture `image` (its SVG text and every raster): the next frame
    // that draws it reads the file again, and a fault in the new text is told once again.
    void forgetPicture(std::string_view image);
    // Drops what is cached of every picture whose file was not there: files that have come
    // since (a page's second data file) are read when next asked for.
    void forgetMissing();
    // The last drawn frame as RGBA pixels.
    bool readPixels(struct RgbaImage& out, std::string& error);

    const Letterbox& letterbox() const { return box_; }
    std::size_t cachedTextures() const { return rasterCount_; }
    const FrameStats& stats() const { return stats_; }

    // Rasterisation step for an on-screen size in pixels: sizes within ~19% share a texture.
    static int sizeStep(float pixels);
    // The raster size of `units` world units drawn through `box`.
    static int rasterSize(float units, const Letterbox& box) {
        return sizeStep(units * kPixelsPerUnit * box.scale);
    }

   private:
    struct Raster {
        int w, h;
        SDL_Texture* texture;  // nullptr: the picture failed at this size
        bool opaque;
        int opaqueW, opaqueH;     // the opaque part of the texture, drawn alone (opaque only)
        std::uint64_t lastFrame;  // the last frame that drew it
    };
    struct Picture {
        std::string svg;    // empty: no such file
        std::string fault;  // why the text cannot be drawn (svgTextFault); empty: none
        std::vector<Raster> rasters;
        std::vector<std::pair<int, int>> queued;  // sizes asked of the worker, not yet come
    };
    using PictureMap = std::map<std::string, Picture, std::less<>>;

    // One item placed in the window: its texture (none for a Rect) and where it goes.
    struct Placed {
        const DrawItem* item;
        SDL_Texture* texture;
        struct {
            float x, y, w, h;
        } dst;         // window pixels
        double angle;  // degrees, clockwise on screen
        bool flip;
        bool opaque;  // hides what is under it: drawn without blending
        int opaqueW, opaqueH;
    };

    struct Area {
        int x0, y0, x1, y1;  // output pixels, x1 and y1 past the last
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        std::uint64_t area() const {
            return empty()
                       ? 0
                       : static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
        }
    };
    // What one placed item draws, as values: two equal keys draw the same pixels (their
    // textures alive and unchanged since, see texturesGone_); `box`, the output pixels it may
    // touch.
    struct PlacedKey {
        SDL_Texture* texture;
        float x, y, w, h;
        double angle;
        bool flip, opaque;
        int opaqueW, opaqueH;
        float a, b, c, d, tx, ty, r, g, bl, alpha;
        int x0, y0, x1, y1;  // see Area
        bool operator==(const PlacedKey&) const = default;
    };
    PlacedKey keyOf(const Placed& p) const;

    void render(const DrawList& list);
    // Draws the bars, the ground unless `covered`, and the placed items from `first` into the
    // current target; the pixels filled.
    std::uint64_t paint(std::size_t first, bool covered);
    // Draws the ground unless `covered` and the placed items from `first` that touch `clip`,
    // within `clip`; the pixels filled.
    std::uint64_t paintWithin(const Area& clip, std::size_t first, bool covered);
    // Makes the kept frame's texture at the output's size if it is not. False: it cannot be.
    bool makeLayer(int outW, int outH);
    void dropLayer();
    Letterbox outputBox() const;
    void remember(const DrawList& list);
    bool sameAsShown(const DrawList& list) const;
    // Turns what the worker has done into textures, for up to a few milliseconds. True: a
    // texture came.
    bool takeFromWorker(double budgetSeconds);
    void addRaster(Picture& pic, const std::string& name, PictureWorker::Result& r);
    PictureMap::iterator entry(std::string_view image);
    // The raster to draw picture `image` at `w` x `h` with: that size, or while it is being
    // made another one of the same picture, or nullptr.
    // `now`: made at once, never by the worker; then `shownW` x `shownH`, when given, is the
    // size it is made at (the size it is shown at, at most `w` x `h`), kept as the raster for
    // `w` x `h`.
    const Raster* picture(std::string_view image, int w, int h, bool now = false, int shownW = 0,
                          int shownH = 0);
    SDL_Texture* standIn(int w, int h);   // a control's shape where its picture failed; cached
    void fillQuad(const DrawItem& item);  // a Rect item
    SDL_Texture* label(std::string_view text, int pixelHeight, int& w, int& h);
    // The label font's library, loaded and started at the first label (its fault told once);
    // null: text is off.
    const TtfApi* fonts();
    void logOnce(const std::string& key, const std::string& text);
    void destroy(Raster& r);

    SDL_Renderer* renderer_;
    SdlRendererSettings settings_;
    LogSink* log_;
    Letterbox box_;
    std::unique_ptr<PictureWorker> worker_;
    // One SVG text per picture name, rasterised once per size step it is drawn at.
    PictureMap pictures_;
    std::size_t rasterCount_ = 0;
    struct Label {
        int pixelHeight;
        SDL_Texture* texture;
        int w, h;
    };
    std::map<std::string, std::vector<Label>, std::less<>> labels_;
    std::size_t labelCount_ = 0;
    std::map<int, TTF_Font*> fonts_;  // opened through ttf_
    const TtfApi* ttf_ = nullptr;
    bool ttfTried_ = false;
    std::future<void> fontsLoading_;  // preloadFonts()
    std::set<std::string> reported_;
    std::map<std::pair<int, int>, SDL_Texture*> standIns_;  // by w x h

    // The frame on screen: its items, their names kept in one text.
    std::vector<Placed> placed_;  // reused by each frame
    std::vector<DrawItem> shown_;
    std::string shownNames_;
    int shownW_ = 0, shownH_ = 0;
    bool stale_ = true;  // nothing valid is on screen
    bool incomplete_ =
        false;  // the frame on screen lacks a picture or shows one at a stand-in size
    bool cameSinceShown_ = false;  // a raster was made since the frame on screen was drawn
    bool groundFirst_ = false;     // see groundFirst()
    bool groundShown_ = false;     // a ground-first frame was drawn: see rasteriseFor()

    // The kept frame: the last frame drawn, in a texture of the output's size, so that a frame
    // where only small items change (a glow pulsing) draws again only the part of the screen
    // they touch, then copies the whole onto the screen.
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    bool layerFailed_ = false;         // render targets cannot be used: every frame drawn whole
    bool layerValid_ = false;          // it holds the frame of lastKeys_
    std::vector<PlacedKey> lastKeys_;  // the last frame drawn
    // Textures destroyed so far: a texture made since may reuse one's address, so a key
    // holding it no longer says what it draws.
    std::uint64_t texturesGone_ = 0;
    std::uint64_t lastGone_ = 0;   // texturesGone_ when the last frame was drawn
    Area screen_{};                // the design screen, of the frame being drawn
    std::vector<PlacedKey> keys_;  // reused by each frame
    std::uint64_t frame_ = 0;
    FrameStats stats_;
};

}  // namespace al
