// The page's events, turned into the engine's input and application state: the browser's
// counterpart of the desktop window's event pump.
//
//   - Pointer events on the canvas: touch, pen and the left mouse button drive the one game
//     pointer. The first contact owns it (and is captured, so a drag that leaves the canvas still
//     ends); other fingers are ignored until it lifts. A cancelled contact (the browser took the
//     gesture) releases where it last was. The mouse also reports hover moves, and the wheel
//     scrolls as on the desktop.
//   - Escape is the keyboard's Escape, as in the desktop window (it closes the top window, and
//     over none asks to quit, which is the back key's way); the browser's back button is the back
//     key, like a phone's. For the back button the page keeps one history entry of its own, added
//     at the first touch or key (browsers skip entries made without one) and put back after each
//     use, so back never leaves the game by surprise.
//   - visibilitychange pauses and resumes the application, as losing and regaining focus does on
//     the desktop: no time passes while the tab is hidden.
// Events arrive between frames on the page's one thread, as SDL's queue is drained before a
// desktop frame.
#pragma once

namespace plat {
class Engine;
class Input;
}  // namespace plat

namespace plat::web {

class Canvas;

class PageEvents {
 public:
  // Starts listening; one PageEvents at a time.
  PageEvents(const Canvas& canvas, Input& input, Engine& engine);
  ~PageEvents();
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Called from the page's listeners.
  enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };
  void Pointer(PointerPhase phase, float cssX, float cssY, bool mouse);
  void Back();
  void Escape();
  void HoverEnds();
  void Wheel(float stepsX, float stepsY);
  void Visibility(bool hidden);

 private:
  const Canvas& canvas_;
  Input& input_;
  Engine& engine_;
};

}  // namespace plat::web
