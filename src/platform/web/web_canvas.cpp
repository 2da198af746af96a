/*
 * Creates the WebGL 2 context of the page's canvas, keeps its drawing buffer in step with the size
 * the page shows it at, and converts points between the page and the game area. Open hands out a
 * canvas whose sizes are still zero; SyncSize fills in the ratio, drawable size and area that both
 * conversions read, so it has to run before them.
 */
#include "platform/web/web_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace plat::web {

std::unique_ptr<Canvas> Canvas::Open(const CanvasDef& def, std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  // The renderer draws into its own multisampled target and copies the result over, so the
  // canvas itself needs no depth, no stencil and no multisampling (a blit into a multisampled
  // default framebuffer is not allowed in WebGL 2).
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(def.selector.c_str(), &attrs);
  if (ctx <= 0) {
    error = "this browser offers no WebGL 2 context";
    return nullptr;
  }
  emscripten_webgl_make_context_current(ctx);
  std::unique_ptr<Canvas> c(new Canvas());
  c->def_ = def;
  c->context_ = static_cast<int>(ctx);
  return c;
}

Canvas::~Canvas() {
  if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

void Canvas::SyncSize(Engine& engine) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(def_.selector.c_str(), &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  // drawableW_ starts at 0, so the first call gets past this even for a canvas measuring 0 x 0 at
  // ratio 1. Unchanged frames must stop here, because setting a canvas's size clears it.
  if (cssW == cssW_ && cssH == cssH_ && ratio == ratio_ && drawableW_ > 0) return;
  cssW_ = cssW;
  cssH_ = cssH;
  ratio_ = ratio > 0 ? ratio : 1;
  // 412 CSS pixels at ratio 2.625 give 1081.5, rounded to 1082; a collapsed canvas still gets a 1
  // x 1 buffer.
  drawableW_ = std::max(1, static_cast<int>(std::lround(cssW_ * ratio_)));
  drawableH_ = std::max(1, static_cast<int>(std::lround(cssH_ * ratio_)));
  emscripten_set_canvas_element_size(def_.selector.c_str(), drawableW_, drawableH_);
  area_ = render::FitViewport(drawableW_, drawableH_, def_.designWidth, def_.designHeight);
  if (area_.width > 0 && area_.height > 0) engine.SetScreenSize(area_.width, area_.height);
}

// CSS y grows downwards while area_.y counts from the bottom, hence the flip before the offset
// comes off. With ratio 2, a 1500 x 1334 buffer and an area at (375, 0), the CSS point (375, 100)
// becomes (750, 200) and then (375, 1134).
glm::vec2 Canvas::ToScreen(float cssX, float cssY) const {
  const auto r = static_cast<float>(ratio_);
  const float px = cssX * r, py = cssY * r;
  return {px - static_cast<float>(area_.x), static_cast<float>(drawableH_) - py - static_cast<float>(area_.y)};
}

// The steps of ToScreen undone in reverse. The division relies on SyncSize storing 1 in place of a
// ratio that is not positive.
glm::vec2 Canvas::ToCss(glm::vec2 screen) const {
  const auto r = static_cast<float>(ratio_);
  const float px = screen.x + static_cast<float>(area_.x);
  const float py = static_cast<float>(drawableH_) - screen.y - static_cast<float>(area_.y);
  return {px / r, py / r};
}

}  // namespace plat::web
