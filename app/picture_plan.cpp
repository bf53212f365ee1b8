#include "app/picture_plan.hpp"

#include <string>

#include "core/draw.hpp"
#include "core/scene_data.hpp"
#include "game/scene_table.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace al {

std::optional<int> likelyNextScene(int index, int adCount) {
    switch (index) {
        case 0:
            return 1;  // Play
        case 2:
            // The interlude counts itself on the way out: the first goes to 3, the second to 12.
            return adCount == 0 ? 3 : 12;
        case 14:
            return 1;  // replay; home is the title
        default:
            return nextSceneAfter(index);
    }
}

PicturePlan::PicturePlan(SceneLibrary& scenes, SdlFrameRenderer& renderer, bool filesWhole)
    : scenes_(scenes), renderer_(renderer), filesWhole_(filesWhole) {}

void PicturePlan::add(int index, std::vector<PictureRequest>& into) {
    std::string ignored;  // a faulty scene is told when it loads
    if (const SceneData* scene = scenes_.get(index, ignored)) {
        const std::vector<PictureRequest> wanted = scenePictures(*scene);
        into.insert(into.end(), wanted.begin(), wanted.end());
    }
}

void PicturePlan::sceneLoaded(int index, int adCount) {
    index_ = index;
    adCount_ = adCount;
    framesSinceLoad_ = 0;
    // A scene made ahead has these already; one jumped to shows them as they come, soonest.
    keep_.clear();
    add(index, keep_);
    renderer_.prepare(keep_);
}

void PicturePlan::afterFrame() {
    if (!filesWhole_) return;
    if (framesSinceLoad_ >= kNextAfterFrames || ++framesSinceLoad_ < kNextAfterFrames) return;
    // The next scene's pictures, and the title's where it may come next; the rest goes.
    const std::optional<int> next = likelyNextScene(index_, adCount_);
    if (next && *next != index_) add(*next, keep_);
    if (index_ == 14) add(0, keep_);
    renderer_.prepare(keep_);
    if (index_ != 0 && index_ != 14) add(0, keep_);
    renderer_.release(keep_);
}

void PicturePlan::filesArrived() {
    filesWhole_ = true;
    renderer_.forgetMissing();
    renderer_.prepare(keep_);
}

}  // namespace al
