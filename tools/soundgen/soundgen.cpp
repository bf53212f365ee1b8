// soundgen: makes every sound clip of the game from a recipe file.
//
//   soundgen RECIPES OUTDIR           writes OUTDIR/<clip>.ogg (Ogg Vorbis) for every clip of
//                                     RECIPES
//   soundgen --check RECIPES DIR      checks the clips in DIR against their recipes and each
//                                     against its uncompressed render
//
// A faulty recipe line is reported as "RECIPES:LINE: message" and nothing is written.
// Exit status: 0 good, 1 a faulty recipe or a failed check, 2 wrong use.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/soundgen/compare.hpp"
#include "tools/soundgen/ogg.hpp"
#include "tools/soundgen/recipe.hpp"
#include "tools/soundgen/synth.hpp"

namespace fs = std::filesystem;
using namespace al::soundgen;

namespace {

// Below this RMS a clip counts as silent; from this peak on it counts as clipping.
constexpr double kSilentRms = 0.005;  // -46 dBFS
constexpr double kClipPeak = 0.99;
constexpr double kDurationTolerance = 0.01;
// How far the peak may stray from the recipe's target after rounding to 16 bits (or coding).
constexpr double kPeakToleranceDb = 0.5;
// A compressed clip counts as the same sound as its render while its band levels differ by at
// most this on average (see compare.hpp); at kOggQuality the shipped clips stay under 0.4 dB.
constexpr double kMaxBandDifferenceDb = 0.5;

std::string fileOf(const Clip& c) {
    return c.name + ".ogg";
}

bool load(const std::string& file, Recipes& recipes) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "soundgen: cannot read " << file << "\n";
        return false;
    }
    recipes = parseRecipes(in);
    for (const RecipeError& e : recipes.errors)
        std::cerr << file << ":" << e.line << ": " << e.message << "\n";
    return recipes.errors.empty();
}

void printStats(const Clip& c, double seconds, const std::vector<double>& samples,
                std::string_view verdict) {
    std::printf("%-14s %6.3f s %5d Hz  peak %6.1f dBFS  rms %6.1f dBFS  %.*s\n", c.name.c_str(),
                seconds, c.rateHz, toDb(peakOf(samples)), toDb(rmsOf(samples)),
                static_cast<int>(verdict.size()), verdict.data());
}

int generate(const std::string& recipesFile, const fs::path& outDir) {
    Recipes recipes;
    if (!load(recipesFile, recipes)) return 1;
    // Render everything first, so a clip that comes out silent stops the run before any
    // file changes.
    std::vector<std::vector<double>> rendered;
    for (const Clip& c : recipes.clips) {
        rendered.push_back(renderClip(c));
        if (rendered.back().empty()) {
            std::cerr << recipesFile << ":" << c.line << ": clip '" << c.name
                      << "' comes out silent\n";
            return 1;
        }
    }
    try {
        fs::create_directories(outDir);
        for (std::size_t i = 0; i < recipes.clips.size(); ++i) {
            const Clip& c = recipes.clips[i];
            writeOggAtomic(outDir / fileOf(c), c.rateHz, rendered[i], c.loop, c.oggQuality);
            fs::remove(outDir / (c.name + ".wav"));  // left by an older build; nothing reads it
            printStats(c, static_cast<double>(rendered[i].size()) / c.rateHz, rendered[i],
                       c.loop ? "loop" : "");
        }
    } catch (const std::exception& e) {
        std::cerr << "soundgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Why the clip's file is not what its recipe makes, or empty when it is.
std::string fault(const Clip& c, const DecodedClip& w) {
    if (w.rateHz != c.rateHz)
        return "rate " + std::to_string(w.rateHz) + " Hz, the recipe says " +
               std::to_string(c.rateHz);
    const double seconds = static_cast<double>(w.samples.size()) / w.rateHz;
    if (std::abs(seconds - c.lengthSeconds) > kDurationTolerance * c.lengthSeconds)
        return "lasts " + std::to_string(seconds) + " s, the recipe says " +
               std::to_string(c.lengthSeconds);
    const double peak = peakOf(w.samples), rms = rmsOf(w.samples);
    if (rms < kSilentRms) return "silent (rms " + std::to_string(toDb(rms)) + " dBFS)";
    if (peak >= kClipPeak) return "clips (peak " + std::to_string(peak) + ")";
    if (std::abs(toDb(peak) - c.peakDb) > kPeakToleranceDb)
        return "peak " + std::to_string(toDb(peak)) + " dBFS, the recipe says " +
               std::to_string(c.peakDb);
    return "";
}

int check(const std::string& recipesFile, const fs::path& dir) {
    Recipes recipes;
    if (!load(recipesFile, recipes)) return 1;
    int failed = 0;
    for (const Clip& c : recipes.clips) {
        const fs::path file = dir / fileOf(c);
        DecodedClip w;
        std::string error;
        if (!readOgg(file, w, error)) {
            std::printf("%-14s FAIL %s: %s\n", c.name.c_str(), file.string().c_str(),
                        error.c_str());
            ++failed;
            continue;
        }
        std::string why = fault(c, w);
        std::string note;
        if (why.empty()) {
            // The compressed file against the sound it was made from.
            const BandDifference d = bandDifference(renderClip(c), w.samples, c.rateHz);
            char text[96];
            std::snprintf(text, sizeof text, "bands %.2f dB off (p99 %.1f dB) ", d.meanDb, d.p99Db);
            note = text;
            if (d.bands == 0 || d.meanDb > kMaxBandDifferenceDb)
                why = "the compressed sound is off its render by " + std::to_string(d.meanDb) +
                      " dB a band (at most " + std::to_string(kMaxBandDifferenceDb) + ")";
        }
        printStats(c, static_cast<double>(w.samples.size()) / w.rateHz, w.samples,
                   why.empty() ? note + "ok" : "FAIL " + why);
        if (!why.empty()) ++failed;
    }
    std::printf("%zu clips, %d failed\n", recipes.clips.size(), failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--check") return check(argv[2], argv[3]);
    if (argc == 3 && argv[1][0] != '-') return generate(argv[1], argv[2]);
    std::cerr << "usage: soundgen RECIPES OUTDIR\n"
                 "       soundgen --check RECIPES DIR\n";
    return 2;
}
