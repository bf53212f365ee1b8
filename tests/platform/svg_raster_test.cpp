// The game's SVG rasteriser: what it draws where the copy inside SDL2_image read out of
// bounds, and the bounds that keep any picture from running without end or taking unbounded
// memory. The pictures that could hang are drawn in a child process with a time limit, so a
// fault shows as a clear failure instead of a hung test.
#include "platform/sdl/svg_raster.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace al {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(AL_FIXTURES_DIR) / "pictures";

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using Rgba = std::array<int, 4>;

// Every pixel of the raster, or a failure with the rasteriser's reason.
std::vector<Rgba> pixelsOf(const std::string& svg, int w, int h) {
    RgbaImage image;
    const std::string fault = rasteriseSvg(svg, w, h, image);
    EXPECT_EQ(fault, "");
    std::vector<Rgba> out;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        out.push_back(
            {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]});
    return out;
}

std::string square(const std::string& defs, const std::string& fill) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><defs>)" + defs +
           R"(</defs><rect width="20" height="20" fill=")" + fill + R"("/></svg>)";
}

// A gradient of one stop is that stop's colour all over (the old rasteriser read 255 colours
// past the stop: heap garbage); one without stops draws nothing.
TEST(SvgRaster, AGradientOfOneStopIsItsColourAndOneOfNoneDrawsNothing) {
    struct Case {
        const char* name;
        std::string svg;
        Rgba expected;
    };
    const Case cases[] = {
        {"the fixture (linear)",
         readFile(kPictures / "one_stop_gradient.svg"),
         {51, 102, 204, 255}},
        {"radial, half opaque",
         square(R"(<radialGradient id="g"><stop offset="0.4" stop-color="#ff8000" )"
                R"(stop-opacity="0.5"/></radialGradient>)",
                "url(#g)"),
         {255, 128, 0, 127}},
        {"stops by reference",
         square(R"(<linearGradient id="a"><stop offset="1" stop-color="#00ff00"/>)"
                R"(</linearGradient><linearGradient id="g" xlink:href="#a" )"
                R"(xmlns:xlink="http://www.w3.org/1999/xlink"/>)",
                "url(#g)"),
         {0, 255, 0, 255}},
        {"no stops", square(R"(<linearGradient id="g"/>)", "url(#g)"), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<Rgba> pixels = pixelsOf(c.svg, 20, 20);
        ASSERT_EQ(pixels.size(), 400u) << c.name;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgba& p = pixels[i];
            // Colour is compared only where something is drawn: the straight-alpha raster
            // keeps no colour under a transparent pixel.
            auto near = [&](int k) { return std::abs(p[k] - c.expected[k]) <= 2; };
            const bool same =
                p[3] == c.expected[3] && (p[3] == 0 || (near(0) && near(1) && near(2)));
            ASSERT_TRUE(same) << c.name << ": pixel " << i << " is " << p[0] << "," << p[1] << ","
                              << p[2] << "," << p[3];
        }
    }
}

// Texts the parser misread: a url( left open at the end of the text (it read on past the
// text), numbers that overflow to no number in an arc or an opacity (float-to-int overflow),
// rgb() percentages beyond 100 (they spilled into the next channel). Each is drawn or refused,
// nothing else; the sanitizer builds catch a read out of bounds or an overflow on the way.
TEST(SvgRaster, TextsTheParserMisreadAreDrawnOrRefusedCleanly) {
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)";
    const std::string texts[] = {
        head + R"(<rect width="20" height="20" fill="url(#g">)",
        head + R"(<path d="M0 0A1e39 1 0 0 1 10 10z" stroke="#000"/></svg>)",
        head + R"(<path d="M0 0A5 5 1e39 0 1 10 10z" stroke="#000"/></svg>)",
        head + R"(<rect width="20" height="20" fill-opacity="0e999" stroke-opacity="0e999" )"
               R"(stroke="#000"/></svg>)",
    };
    for (const std::string& text : texts) {
        RgbaImage image;
        const std::string fault = rasteriseSvg(text, 20, 20, image);
        EXPECT_EQ(fault.empty(), image.width == 20) << text << ": " << fault;
    }
    const std::vector<Rgba> pixels = pixelsOf(square("", "rgb(200%, -50%, 1e39%)"), 20, 20);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[210], (Rgba{255, 0, 255, 255}));
}

// The last dash of a path turns its corners as the same stretch drawn as a path of its own
// (it was stroked with directions never computed: garbage at its joins).
TEST(SvgRaster, TheLastDashTurnsItsCornersAsAPathWould) {
    auto svg = [](const std::string& paths) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)" + paths +
               "</svg>";
    };
    const std::string style = R"(" fill="none" stroke="#000" stroke-width="6" )";
    for (const char* join : {"round", "miter", "bevel"}) {
        const std::string joined = style + R"(stroke-linejoin=")" + join + R"("/>)";
        const std::vector<Rgba> dashed =
            pixelsOf(svg(R"(<path stroke-dasharray="30 3" d="M2 6H38V30)" + joined), 48, 48);
        const std::vector<Rgba> apart = pixelsOf(
            svg(R"(<path d="M2 6H32)" + joined + R"(<path d="M35 6H38V30)" + joined), 48, 48);
        ASSERT_EQ(dashed.size(), apart.size());
        int differ = 0;
        for (std::size_t i = 0; i < dashed.size(); ++i)
            if (std::abs(dashed[i][3] - apart[i][3]) > 8) ++differ;
        EXPECT_EQ(differ, 0) << join;
    }
}

// The surface is sized as SDL2_image sized it: the asked box, the picture's aspect kept.
TEST(SvgRaster, TheRasterFitsTheAskedBoxKeepingTheAspect) {
    struct Case {
        int svgW, svgH, askW, askH, w, h;
    };
    const Case cases[] = {{20, 20, 48, 48, 48, 48},
                          {40, 20, 48, 48, 48, 24},
                          {20, 40, 48, 30, 15, 30},
                          {30, 10, 100, 100, 100, 34}};
    for (const Case& c : cases) {
        const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
                                std::to_string(c.svgW) + R"(" height=")" + std::to_string(c.svgH) +
                                R"("><rect width="5" height="5"/></svg>)";
        RgbaImage image;
        ASSERT_EQ(rasteriseSvg(svg, c.askW, c.askH, image), "");
        EXPECT_EQ(image.width, c.w) << c.svgW << "x" << c.svgH;
        EXPECT_EQ(image.height, c.h) << c.svgW << "x" << c.svgH;
    }
    RgbaImage image;
    EXPECT_EQ(rasteriseSvg(R"(<svg width="20" height="20"/>)", 8192, 48, image),
              "asked at 8192 x 48 px, outside 1 to 4096");
}

struct Outcome {
    bool finished = false;  // within the time limit
    std::string fault;      // the rasteriser's reason; empty: drawn
    long grownKilobytes = 0;
};

// Rasterises `svg` at `size` px in a child process, killed after `limitSeconds`.
Outcome rasteriseInChild(const std::string& svg, int size, int limitSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        RgbaImage image;
        const std::string fault = rasteriseSvg(svg, size, size, image);
        ::getrusage(RUSAGE_SELF, &after);
        const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + fault;
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome out;
    pollfd wait{fds[0], POLLIN, 0};
    if (::poll(&wait, 1, limitSeconds * 1000) > 0) {
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(n));
        const std::size_t space = report.find(' ');
        out.finished = space != std::string::npos;
        if (out.finished) {
            out.grownKilobytes = std::stol(report.substr(0, space));
            out.fault = report.substr(space + 1);
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    return out;
}

// A dash too short to move a point along its path kept the old rasteriser busy for ever; a
// wide stroke with round joins took 580 MB and 3 s at 48 px. Now each ends at once: the dash
// pattern is refused (it gives millions of dashes), the wide stroke is drawn in bounded memory.
TEST(SvgRaster, PicturesThatHungOrAteMemoryEndInBoundedMemory) {
    struct Case {
        const char* file;
        const char* fault;  // empty: drawn
    };
    const Case cases[] = {
        {"tiny_dash.svg", "its dash pattern makes more than 10000 dashes"},
        {"expensive.svg", ""},
    };
    for (const Case& c : cases) {
        const Outcome out = rasteriseInChild(readFile(kPictures / c.file), 48, 20);
        EXPECT_TRUE(out.finished) << c.file << " was still being drawn after 20 s";
        if (!out.finished) continue;
        EXPECT_EQ(out.fault, c.fault) << c.file;
        EXPECT_LT(out.grownKilobytes, 64 * 1024) << c.file << " took that many KB";
    }
}

// The bounds refuse with their reason whatever the shape: dashes along a long path,
// coordinates out of range, a path flattening to too many points, too many edges, too much
// work for the size of the raster.
TEST(SvgRaster, EachBoundRefusesWithItsReason) {
    auto svg = [](const std::string& body) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)" + body +
               "</svg>";
    };
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string svg;
        const char* fault;
    };
    const Case cases[] = {
        {"dashes along a long path",
         svg(R"(<path d="M0 24H100000" stroke="#000" stroke-dasharray="4 4"/>)"),
         "its dash pattern makes more than 10000 dashes"},
        {"a far coordinate", svg(R"(<path d="M0 0L1e9 48L0 48z"/>)"),
         "a coordinate is not a number or farther out than 10 million px"},
        {"an endless coordinate", svg(R"(<path d="M0 0L1e39 48L0 48z"/>)"),
         "a coordinate is not a number or farther out than 10 million px"},
        {"a stroke wider than the bound",
         svg(R"(<path d="M0 0L48 48" stroke="#000" stroke-width="2e7"/>)"),
         "a stroke width is not a number or wider than 10 million px"},
        {"a path of too many points", svg(R"(<path d="M0 0)" + repeat("h1v1", 140000) + R"("/>)"),
         "a path of it flattens to more than 262144 points"},
        {"too many edges (wide round joins)",
         svg(R"(<path d="M0 0)" + repeat("h1v1", 10000) +
             R"(" fill="none" stroke="#000" stroke-width="2000" stroke-linejoin="round"/>)"),
         "it makes more than 1048576 edges"},
        {"too much pixel work (shapes over the whole picture)",
         svg(repeat(R"(<rect width="48" height="48" fill="#123"/>)", 10000)),
         "drawing it takes more than its work budget (16.8 million steps and 32 a pixel)"},
        {"too much scanline work (edges side by side)",
         svg(R"(<path d="M0 0)" + repeat("l.001 48 .001-48", 12000) + R"("/>)"),
         "drawing it takes more than its work budget (16.8 million steps and 32 a pixel)"},
    };
    for (const Case& c : cases) {
        const Outcome out = rasteriseInChild(c.svg, 48, 20);
        ASSERT_TRUE(out.finished) << c.name << " was still being drawn after 20 s";
        EXPECT_EQ(out.fault, c.fault) << c.name;
    }
}

// Every shipped picture draws within the bounds at the smallest and the largest size the
// game asks for, dashes and all (cg_board_blank dashes its lines with "1 11").
TEST(SvgRaster, EveryShippedPictureDrawsAtTheSizesTheGameUses) {
    int pictures = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(AL_ASSETS_DIR) / "sprites")) {
        if (entry.path().extension() != ".svg") continue;
        ++pictures;
        const std::string svg = readFile(entry.path());
        for (const int size : {16, 1024}) {
            RgbaImage image;
            EXPECT_EQ(rasteriseSvg(svg, size, size, image), "") << entry.path() << " at " << size;
        }
    }
    EXPECT_GT(pictures, 100);
}

}  // namespace
}  // namespace al
