/*
 * Writes one JSON line of a renderer's counters and the run's frame times to the file that
 * AL_FRAME_STATS names.
 */
#include "app/frame_stats.hpp"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace al {

void writeFrameStats(const SdlFrameRenderer& renderer, FrameTimes& times, const char* when) {
    const char* file = std::getenv("AL_FRAME_STATS");
    // An unset variable and an empty one both turn the statistics off.
    if (file == nullptr || *file == 0) return;
    const FrameStats& s = renderer.stats();
    nlohmann::ordered_json j{{"when", when},
                             {"drawn", s.drawn},
                             {"unchanged", s.unchanged},
                             {"drawn_again", s.drawnAgain},
                             {"pixels_filled", s.pixelsFilled},
                             {"pixels_filled_total", s.pixelsFilledTotal},
                             {"output_pixels", s.outputPixels},
                             {"main_thread_rasters", s.mainThreadRasters},
                             {"textures_made", s.texturesMade},
                             {"textures_released", s.texturesReleased},
                             {"textures", renderer.cachedTextures()},
                             {"layer_built", s.layerBuilt},
                             {"layer_used", s.layerUsed},
                             {"worst_frame_ms", times.worstMs},
                             {"scene_change_worst_ms", times.changeWorstMs}};
    // The first line written for a given `times` empties the file and later ones append, so lines
    // from an earlier run do not mix in. The temporary stream closes at the end of the statement,
    // so no file stays open between calls.
    std::ofstream(file, times.statsWritten ? std::ios::app : std::ios::trunc) << j.dump() << '\n';
    times.statsWritten = true;
}

}  // namespace al
