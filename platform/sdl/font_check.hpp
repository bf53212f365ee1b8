// Whether a label font can draw the characters a game shows: the build cuts the font to the
// glyphs it finds in the game's texts, and this says what it missed.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace al {

// Puts into `lacking` every character of `characters` the TrueType font `file` has no glyph
// for. False with `error` set when the file does not open as a font.
bool glyphsLacking(const std::filesystem::path& file, const std::set<char32_t>& characters,
                   std::vector<char32_t>& lacking, std::string& error);

// Whether `text` (UTF-8) comes out of both fonts the same, pixel for pixel, as a label of
// `pixelHeight`. False with `error` set when it does not, or a font does not open.
bool drawsAlike(const std::filesystem::path& a, const std::filesystem::path& b,
                const std::string& text, int pixelHeight, std::string& error);

}  // namespace al
