// Internal to the toolkit: the state handed down the tree while the draw list is built.
#pragma once

#include "platform/gui/draw_list.h"
#include "platform/gui/gobject.h"

namespace plat::gui {

struct TextLayout;
struct TextStyle;

struct DrawContext {
  DrawList* out = nullptr;
  Xform xf;  // local design units -> screen pixels, top-left origin
  float alpha = 1;
  Rect clip;

  DrawContext Child(const GObject& child) const;
  // Scale about the centre of a box (the pressed look of buttons).
  DrawContext ScaledAbout(glm::vec2 center, float k) const;

  void Shape(const ShapeStyle& s, glm::vec2 pos, glm::vec2 size, float darken = 1) const;
  void Image(const Texture& tex, glm::vec2 pos, glm::vec2 size, Rgba tint) const;
  void Text(const TextLayout& layout, const TextStyle& style, glm::vec2 boxSize) const;
};

}  // namespace plat::gui
