// The desktop window: an SDL2 window with a GL 3.3 core context, and the translation of SDL's
// events into the engine's input and application state.
//
// One pointer: the left mouse button and the first finger drive the same plat::Input pointer;
// SDL's mouse events synthesised from touches are dropped so a tap is never counted twice.
// Positions are pixels of the game area (the letterboxed viewport), origin bottom-left, which is
// also the engine's screen size.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "platform/render/renderer.h"

struct SDL_Window;
union SDL_Event;

namespace plat {
class Engine;
class Input;
}  // namespace plat

namespace plat::render {

struct WindowDef {
  std::string title = "Snarlix";
  int designWidth = 750, designHeight = 1334;
  bool fullscreen = false;
  // Screenshots and tests: the window is exactly the design size, hidden, and the offscreen video
  // driver is used when no display exists.
  bool offscreen = false;
  bool vsync = true;
};

class Window {
 public:
  // nullptr and a one-line reason in `error` when there is no display or no GL 3.3 core context.
  static std::unique_ptr<Window> Open(const WindowDef& def, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds every pending event into `input` and `engine` (pointer, back key, pause, resize).
  // Returns false once the window has been closed.
  bool PumpEvents(Input& input, Engine& engine);
  // Handles one event; PumpEvents calls it for each. Returns false for a quit.
  bool HandleEvent(const SDL_Event& e, Input& input, Engine& engine);

  // Recomputes the game area from the drawable size and gives it to the engine.
  void SyncScreenSize(Engine& engine);
  void ToggleFullscreen();
  void Swap();

  int DrawableWidth() const { return drawableW_; }
  int DrawableHeight() const { return drawableH_; }
  Viewport GameArea() const { return area_; }
  bool Minimized() const { return minimized_; }
  bool VsyncActive() const { return vsync_; }
  // True once after the window system lost what the window showed (exposed, resized, shown
  // again): the next frame must be drawn even if it paints the same picture.
  bool TakeRedrawRequest() { return std::exchange(redraw_, false); }
  const char* VideoDriver() const;

  // A window position (SDL's logical coordinates, origin top-left) in game-area pixels, origin
  // bottom-left.
  glm::vec2 ToScreen(float windowX, float windowY) const;

 private:
  Window() = default;
  void UpdatePause(Engine& engine);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  WindowDef def_;
  int drawableW_ = 0, drawableH_ = 0;
  Viewport area_;
  bool vsync_ = false;
  bool focused_ = true, minimized_ = false;
  bool redraw_ = true;
  long long finger_ = -1;  // the finger that owns the pointer, or -1
  int windowedW_ = 0, windowedH_ = 0, windowedX_ = 0, windowedY_ = 0;  // before going fullscreen
};

}  // namespace plat::render
