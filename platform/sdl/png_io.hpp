// PNG files as RGBA pixels, for screenshots and the golden-image tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace al {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, rows top to bottom
};

bool readPng(const std::string& path, RgbaImage& out, std::string& error);
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace al
