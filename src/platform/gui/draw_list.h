// The UI draw list: everything the renderer needs to paint one frame of the UI, and nothing else.
//
// Root::BuildDrawList fills it once per frame after the UI update; the renderer walks `commands`
// in order (back to front, painter's order) and draws each one. The toolkit never touches GL, so
// the headless build produces the same list and simply never draws it.
//
// Conventions (all of them, so the renderer needs no other header):
//  - Coordinates are physical screen pixels, origin at the TOP-LEFT, x right, y down. The
//    letterbox offset and the UI content scale are already applied. `screenWidth/Height` give the
//    target size; an orthographic projection (0,0)-(w,h) with y flipped is all that is needed.
//  - Colours are straight (not premultiplied) RGBA floats 0..1. Blend with
//    SRC_ALPHA, ONE_MINUS_SRC_ALPHA. An object's alpha is already multiplied into every colour.
//  - Every command carries its clip rectangle (screen pixels, same frame); a command is drawn only
//    inside it (glScissor; remember GL's scissor origin is bottom-left). Commands outside any list
//    clip to the whole screen.
//  - Nothing is rotated: every rectangle is axis-aligned.
//
// Command kinds:
//  - Shape: a rounded rectangle. `radius` is the corner radius in pixels, clamped by the renderer
//    to min(w, h) / 2 (so radius >= min(w,h)/2 draws a pill, and a pill with w == h a circle).
//    Fill is `fill0` at the start and `fill1` at the end of `gradient` (Vertical: top -> bottom,
//    Horizontal: left -> right; None: fill0 only). `outlineWidth` > 0 draws an inner stroke of that
//    width in `outlineColor` on top of the fill. `blur` > 0 softens the edge over that many pixels
//    outside the rectangle (used for soft drop shadows); the coverage falls from 1 at the edge to
//    0 at `blur` pixels out. A signed-distance rounded-box shader covers all of it.
//  - Image: a textured quad. `texture` points at the image's RGBA8 pixels (row 0 = top row);
//    `uv` = (u0, v0, u1, v1) with v0 at the top of `rect`; sample with linear filtering and
//    multiply by `color` (tint and alpha).
//  - Glyph: a run of text quads `glyphs[firstGlyph, firstGlyph + glyphCount)`. Each glyph samples
//    the single-channel font atlas `atlas` (coverage in the one byte per pixel) at its `uv` and
//    is drawn in its own `color` with alpha = color.a * coverage. Outlines and shadows are
//    already expanded into extra glyph quads behind the main ones, so the renderer draws every
//    quad the same way.
//  - Graph: a scene object shown inside the UI (an effect in a chest, say). The renderer draws
//    `object` and its children with an orthographic projection in which the object's local origin
//    sits at `center` (pixels) and one world unit is `pixelsPerUnit` pixels, clipped to `clip`,
//    after every earlier command and before every later one. `rect` is the holder's area and
//    `color.a` the holder's alpha (fade the object's output by it).
//
// Textures and the atlas: `Texture::id` is unique for the life of the process and `version`
// changes whenever the pixels change, so the renderer can cache GPU textures by id and re-upload
// when the version moves. The font atlas may grow (width/height change) or be refilled between
// frames; its `version` tells. Pointers stay valid until the next BuildDrawList.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat {
class GameObject;
}

namespace plat::gui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Rect Intersect(const Rect& o) const {
    float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
    float x1 = x + w < o.x + o.w ? x + w : o.x + o.w, y1 = y + h < o.y + o.h ? y + h : o.y + o.h;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  bool Empty() const { return w <= 0 || h <= 0; }
};

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Rgba&) const = default;
};

// RGBA8 pixels of a package image (or any image the toolkit made). A package image keeps its PNG
// until something draws it (a headless run never does): Pixels() decodes it then.
struct Texture {
  std::uint64_t id = 0;
  std::uint32_t version = 1;
  int width = 0, height = 0;
  mutable std::vector<std::uint8_t> pixels;  // width * height * 4, rows top to bottom
  struct Encoded {
    std::string png;
    std::string what;  // names the image in the error when it cannot be decoded
  };
  mutable std::shared_ptr<const Encoded> encoded;  // not decoded yet

  // The pixels, decoding them first if need be; throws DataError naming the image when the PNG
  // cannot be decoded.
  const std::vector<std::uint8_t>& Pixels() const;
};

// Single-channel coverage atlas of rasterised glyphs.
struct FontAtlas {
  std::uint64_t id = 0;
  std::uint32_t version = 1;
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, rows top to bottom
};

enum class Gradient : std::uint8_t { None, Vertical, Horizontal };

enum class DrawKind : std::uint8_t { Shape, Image, Glyph, Graph };

struct GlyphQuad {
  Rect rect;       // screen pixels
  glm::vec4 uv{};  // u0, v0, u1, v1 in the atlas
  Rgba color;
};

struct DrawCommand {
  DrawKind kind = DrawKind::Shape;
  Rect rect;  // screen pixels
  Rect clip;  // screen pixels

  // Shape
  float radius = 0;
  Rgba fill0, fill1;
  Gradient gradient = Gradient::None;
  float outlineWidth = 0;
  Rgba outlineColor;
  float blur = 0;

  // Image (tint in `color`) and Glyph (each quad has its own colour)
  const Texture* texture = nullptr;
  glm::vec4 uv{0, 0, 1, 1};
  Rgba color;
  const FontAtlas* atlas = nullptr;
  std::uint32_t firstGlyph = 0, glyphCount = 0;

  // Graph
  plat::GameObject* object = nullptr;
  glm::vec2 center{0};
  float pixelsPerUnit = 1;
};

struct DrawList {
  int screenWidth = 0, screenHeight = 0;
  std::vector<DrawCommand> commands;
  std::vector<GlyphQuad> glyphs;

  void Clear() {
    commands.clear();
    glyphs.clear();
  }
};

}  // namespace plat::gui
