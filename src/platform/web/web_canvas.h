// The page's canvas with a WebGL 2 context: the browser's counterpart of the desktop window.
//
// The canvas fills the browser's viewport (the page's stylesheet says so); its drawing buffer
// follows the CSS size times the device pixel ratio, so the picture is sharp on phones. The game
// area is the largest 750 x 1334 rectangle centred in it (letterboxing, as in the desktop
// window), recomputed whenever the viewport changes size or the phone is rotated.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/renderer.h"

namespace plat {
class Engine;
}

namespace plat::web {

struct CanvasDef {
  std::string selector = "#canvas";
  int designWidth = 750, designHeight = 1334;
};

class Canvas {
 public:
  // nullptr and a one-line reason in `error` when the browser gives no WebGL 2 context.
  static std::unique_ptr<Canvas> Open(const CanvasDef& def, std::string& error);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Matches the drawing buffer to the canvas's CSS size and pixel ratio, recomputes the game
  // area and gives its size to the engine. Cheap when nothing changed; the shell calls it every
  // frame, which covers resizes, rotations and moves to a screen of another pixel density.
  void SyncSize(Engine& engine);

  int DrawableWidth() const { return drawableW_; }
  int DrawableHeight() const { return drawableH_; }
  render::Viewport GameArea() const { return area_; }

  // A point in CSS pixels relative to the canvas's top-left corner, in game-area pixels with the
  // origin bottom-left (what plat::Input takes), and back.
  glm::vec2 ToScreen(float cssX, float cssY) const;
  glm::vec2 ToCss(glm::vec2 screen) const;

 private:
  Canvas() = default;

  CanvasDef def_;
  int context_ = 0;
  double cssW_ = 0, cssH_ = 0, ratio_ = 1;
  int drawableW_ = 0, drawableH_ = 0;
  render::Viewport area_;
};

}  // namespace plat::web
