// The compressed clips: what the Ogg files decode to, and that the band check tells a good
// file from a wrong one.
#include "tools/soundgen/ogg.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/doctored_ogg.hpp"
#include "tools/soundgen/compare.hpp"
#include "tools/soundgen/recipe.hpp"
#include "tools/soundgen/synth.hpp"

namespace al::soundgen {
namespace {

Clip onlyClip(const std::string& text) {
    std::istringstream in(text);
    Recipes r = parseRecipes(in);
    EXPECT_TRUE(r.errors.empty()) << r.errors[0].message;
    return r.clips.at(0);
}

// A chord with a noise hiss, so both tones and noise go through the codec.
const std::string kChord =
    "clip c length=1 loop peak=-6\n"
    "tone freq=220 dur=0.5 r=0.4\n"
    "tone freq=330 at=0.3 dur=0.4 r=0.3\n"
    "tone wave=noise lowpass=3000 gain=0.2 at=0.5 dur=0.3 r=0.1\n"
    "end\n";

struct TempFile {
    static inline int made = 0;
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("soundgen_ogg_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(++made) + ".ogg");
    ~TempFile() { std::filesystem::remove(path); }
};

TEST(Ogg, QualityIsReadBesideLoop) {
    const Clip c = onlyClip(kChord);
    EXPECT_FLOAT_EQ(c.oggQuality, kOggQuality);
    EXPECT_TRUE(c.loop);
    EXPECT_FLOAT_EQ(
        onlyClip("clip d length=0.1 quality=0.9\ntone dur=10ms r=10ms\nend\n").oggQuality, 0.9f);
    std::istringstream faulty("clip d length=0.1 quality=2\ntone dur=10ms r=10ms\nend\n");
    EXPECT_FALSE(parseRecipes(faulty).errors.empty());
}

TEST(Ogg, DecodesToTheClipItWasMadeFromLoopOrNot) {
    const Clip c = onlyClip(kChord);
    const std::vector<double> x = renderClip(c);
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        TempFile f;
        writeOggAtomic(f.path, c.rateHz, x, loop);
        DecodedClip w;
        std::string error;
        ASSERT_TRUE(readOgg(f.path, w, error)) << error;
        EXPECT_EQ(w.rateHz, 44100);
        // A loop decodes to its marked loop: the padding on both sides is not part of it.
        EXPECT_EQ(w.samples.size(), x.size());
        const BandDifference d = bandDifference(x, w.samples, c.rateHz);
        EXPECT_GT(d.bands, 100);
        EXPECT_LT(d.meanDb, 0.5);
    }
}

TEST(Ogg, BandCheckTellsAnotherSound) {
    const Clip c = onlyClip(kChord);
    const std::vector<double> x = renderClip(c);
    const std::vector<double> other = renderClip(onlyClip(  // a fifth higher
        "clip c length=1 peak=-6\n"
        "tone freq=330 dur=0.5 r=0.4\n"
        "tone freq=495 at=0.3 dur=0.4 r=0.3\n"
        "end\n"));
    EXPECT_GT(bandDifference(x, other, 44100).meanDb, 3.0);
    std::vector<double> quieter = x;
    for (double& s : quieter) s *= 0.8;  // 2 dB down
    EXPECT_NEAR(bandDifference(x, quieter, 44100).meanDb, 1.94, 0.05);
}

// Marks no sample count can be (past the stream, too long for any integer, signed, not digits)
// are told as a fault, never thrown or wrapped round.
TEST(Ogg, LoopMarksOutsideTheStreamAreAFault) {
    const Clip c = onlyClip(kChord);
    TempFile made;
    writeOggAtomic(made.path, c.rateHz, renderClip(c), true);
    const std::vector<std::vector<std::string>> cases = {
        {"LOOPSTART=1073741823", "LOOPLENGTH=2"},
        {"LOOPSTART=0", "LOOPLENGTH=4294967295"},
        {"LOOPSTART=12345678901234567890123456", "LOOPLENGTH=2"},
        {"LOOPSTART=18446744073709551615", "LOOPLENGTH=2"},
        {"LOOPSTART=-1", "LOOPLENGTH=2"},
        {"LOOPSTART=12ab", "LOOPLENGTH=2"},
    };
    for (const auto& marks : cases) {
        SCOPED_TRACE(marks[0] + " " + marks[1]);
        TempFile f;
        { std::ofstream(f.path, std::ios::binary) << test::doctoredOgg(made.path, marks); }
        DecodedClip w;
        std::string error;
        EXPECT_FALSE(readOgg(f.path, w, error));
        EXPECT_EQ(error, "its loop lies outside the stream");
    }
}

TEST(Ogg, MissingOrForeignFileIsRefused) {
    DecodedClip w;
    std::string error;
    EXPECT_FALSE(readOgg("/nonexistent/clip.ogg", w, error));
    EXPECT_FALSE(error.empty());
    TempFile f;
    { std::ofstream(f.path) << "RIFF, not Ogg"; }
    EXPECT_FALSE(readOgg(f.path, w, error));
}

}  // namespace
}  // namespace al::soundgen
