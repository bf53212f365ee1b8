#include "app/picture_plan.hpp"

#include <string>

#include "core/draw.hpp"
#include "core/scene_data.hpp"
#include "core/scene_table.hpp"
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

PicturePlan::PicturePlan(SceneLibrary& scenes, SdlFrameRenderer& renderer)
    : scenes_(scenes), renderer_(renderer) {}

void PicturePlan::add(int index, std::vector<PictureRequest>& into) {
    std::string ignored;  // a faulty scene is told when it loads
    if (const SceneData* scene = scenes_.get(index, ignored)) {
        const std::vector<PictureRequest> wanted = scenePictures(*scene);
        into.insert(into.end(), wanted.begin(), wanted.end());
    }
}

void PicturePlan::sceneLoaded(int index, int adCount) {
    keep_.clear();
    add(index, keep_);
    const std::optional<int> next = likelyNextScene(index, adCount);
    if (next && *next != index) add(*next, keep_);
    // The finish's other way out is the title: made ahead there too (after a jump past it).
    if (index == 14) add(0, keep_);
    // The current scene's first: a scene jumped to (not made ahead) shows them soonest.
    renderer_.prepare(keep_);
    if (index != 0 && index != 14) add(0, keep_);
    releaseDue_ = true;
}

void PicturePlan::afterFrame() {
    if (!releaseDue_) return;
    releaseDue_ = false;
    renderer_.release(keep_);
}

}  // namespace al
