// Text shaping, measuring and the glyph atlas (stb_truetype over WenQuanYi Micro Hei, which
// covers Chinese and Latin in one face).
//
// Layout works in design units at the requested font size (an em of `fontSize` units) and does
// not depend on the screen; glyphs are rasterised at the pixel size they are drawn at, on demand,
// into one shared single-channel atlas, so text stays crisp at any content scale.
//
// Line breaking: at '\n', after spaces, and between any two CJK characters (or a CJK character
// and anything else); a word longer than the line is cut between characters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gui/draw_list.h"

namespace plat::gui {

struct PlacedGlyph {
  int glyph = 0;   // glyph index in the font
  float x = 0;     // pen position from the line's left edge, design units
};

struct TextLine {
  float width = 0;
  std::vector<PlacedGlyph> glyphs;
};

struct TextLayout {
  float fontSize = 0;
  float lineHeight = 0;  // distance between baselines, spacing included
  float ascent = 0;      // baseline below the top of a line
  glm::vec2 size{0.0f};  // of the whole block
  std::vector<TextLine> lines;
};

// Decodes UTF-8; malformed bytes become U+FFFD, so outside text never breaks layout.
std::vector<char32_t> DecodeUtf8(std::string_view s);

struct GlyphRaster {
  glm::vec4 uv{0.0f};
  glm::vec2 offset{0.0f};  // top-left of the bitmap from the pen at the baseline, pixels
  glm::vec2 size{0.0f};    // pixels
};

class TextEngine {
 public:
  // The shared engine (loads the font on first use; throws DataError when it cannot).
  static TextEngine& Shared();
  // The font the shared engine loads: fonts-wqy-microhei's file unless a build ships its own
  // (the browser build packs a subset of it). Only before the first Shared().
  static void SetSharedFontPath(std::string path);
  explicit TextEngine(const std::string& fontPath);
  ~TextEngine();

  // maxWidth <= 0: no wrapping (only '\n' breaks).
  TextLayout Layout(std::string_view utf8, float fontSize, float maxWidth = 0, float letterSpacing = 0,
                    float lineSpacing = 0) const;
  glm::vec2 Measure(std::string_view utf8, float fontSize, float maxWidth = 0) const {
    return Layout(utf8, fontSize, maxWidth).size;
  }
  // Advance of one character at that size, design units.
  float Advance(char32_t c, float fontSize) const;

  // Rasterises (or finds) a glyph at an integer pixel size.
  const GlyphRaster& Raster(int glyph, int pixelSize);
  const FontAtlas& Atlas() const { return atlas_; }
  // Empties the atlas when it is full; call between frames (the root does).
  void CompactIfFull();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  FontAtlas atlas_;
  std::unordered_map<std::uint64_t, GlyphRaster> rasters_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  bool full_ = false;
};

}  // namespace plat::gui
