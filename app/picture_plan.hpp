// Which pictures the renderer makes ahead and which it lets go, scene by scene: when a scene
// loads, the one after it is rasterised meanwhile (off the frame), and the textures of scenes
// no longer shown are released. Kept: the title's (a run comes back to it), the current
// scene's and the next one's.
#pragma once

#include <optional>
#include <vector>

#include "platform/draw_list.hpp"

namespace al {

class SceneLibrary;
class SdlFrameRenderer;

// The scene a run goes to after scene `index`, as known when it arrives there with `adCount`
// (GameManager's): the line's table, the interlude by its counter, the finish's replay (its
// other way out is the title, kept anyway). A scene that reloads itself is already there.
std::optional<int> likelyNextScene(int index, int adCount);

class PicturePlan {
   public:
    // Both must outlive the plan. Without `filesWhole` (a page before its second data file)
    // nothing is made ahead until filesArrived: a picture looked for before its file has come
    // would be missing.
    PicturePlan(SceneLibrary& scenes, SdlFrameRenderer& renderer, bool filesWhole = true);

    // Scene `index` has loaded: what it shows is asked for (a scene made ahead has it).
    void sceneLoaded(int index, int adCount);
    // After a frame. A few frames into a scene, off the path of its first frames (and of the
    // launch's), the next scene's pictures are asked for and the last scene's let go.
    void afterFrame();
    // Files missing so far have come (a page's second data file): what was asked for is
    // asked for again, now from the files.
    void filesArrived();

   private:
    void add(int index, std::vector<PictureRequest>& into);

    SceneLibrary& scenes_;
    SdlFrameRenderer& renderer_;
    // Frames into the scene at which the next one is made ahead: the second, so a run that
    // ends after its first frame has not started it.
    static constexpr int kNextAfterFrames = 2;
    std::vector<PictureRequest> keep_;
    int index_ = -1, adCount_ = 0;
    int framesSinceLoad_ = 0;
    bool filesWhole_;
};

}  // namespace al
