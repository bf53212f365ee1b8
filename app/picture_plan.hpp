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
    // Both must outlive the plan.
    PicturePlan(SceneLibrary& scenes, SdlFrameRenderer& renderer);

    // Scene `index` has loaded: its pictures and the next scene's are asked for, and what
    // the plan keeps is settled; the rest goes after the scene's first frame (afterFrame).
    void sceneLoaded(int index, int adCount);
    // After a frame: lets go of what the last scene change left behind.
    void afterFrame();

   private:
    void add(int index, std::vector<PictureRequest>& into);

    SceneLibrary& scenes_;
    SdlFrameRenderer& renderer_;
    std::vector<PictureRequest> keep_;
    bool releaseDue_ = false;
};

}  // namespace al
