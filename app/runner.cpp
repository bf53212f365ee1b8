#include "app/runner.hpp"

#include <memory>
#include <utility>

#include "app/behaviour_table.hpp"
#include "app/data_folders.hpp"
#include "app/game_run.hpp"
#include "app/list_controls.hpp"
#include "app/validate.hpp"
#include "core/registry.hpp"

#if defined(__EMSCRIPTEN__)
#include "app/page_frame.hpp"
#endif

namespace al {

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    if (options.validate) {
        BehaviourRegistry registry;
        addGameBehaviours(registry);
        return validateScenes(assetsDirOf(options), registry, out, options.assetsDir.empty(),
                              defaultSoundsDir());
    }
    if (options.listControls) {
        BehaviourRegistry registry;
        addGameBehaviours(registry);
        return listControls(assetsDirOf(options), registry, out);
    }
    auto run = std::make_unique<GameRun>(options, out, err);
#if defined(__EMSCRIPTEN__)
    // The page's first frame, the title's ground, is shown before the rest of the start: the
    // browser shows it once main() has handed back control, and the first of the page's
    // frames goes on from there.
    if (!options.headless) {
        if (const int exitCode = run->openGround(); exitCode != 0) return exitCode;
        if (run->groundShown()) {
            playInPage(std::move(run), PageStart::Open);
            return 0;
        }
    }
#endif
    if (const int exitCode = run->open(); exitCode != 0) return exitCode;
#if defined(__EMSCRIPTEN__)
    if (run->windowed()) {
        if (!run->start()) return run->finish();
        playInPage(std::move(run), PageStart::Started);
        return 0;
    }
    // Without a window the run is headless and plays here, to its end: a page cannot wait.
    if (run->hasNoEnd()) {
        err << "assemblyline: headless in a page needs an end (--max-time, --until-scene or "
               "--loops)\n";
        return 2;
    }
#endif
    if (run->start())
        while (run->frame()) {
        }
    return run->finish();
}

}  // namespace al
