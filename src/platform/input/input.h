// Pointer and key state for one frame, fed by the desktop shell or the headless driver.
//
// The pointer is the primary touch or mouse button. Positions are screen pixels with the origin
// at the bottom-left (as the camera uses them). A press and a release may both land in the same
// frame; then Pressed(), Released() are both true and Held() is true for that frame.
#pragma once

#include "platform/engine/current_instance.h"

#include <functional>

#include <glm/glm.hpp>

namespace plat {

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input& Current();
  static bool HasCurrent();

  // --- read by the game
  bool PointerPressed() const { return pressed_; }    // went down this frame
  bool PointerHeld() const { return held_ || pressed_; }
  bool PointerReleased() const { return released_; }  // went up this frame
  glm::vec2 PointerPosition() const { return position_; }
  bool BackKeyDown() const { return backDown_; }
  // Escape on a keyboard: the desktop's "close this" (the Android back key stays BackKeyDown).
  bool EscapeKeyDown() const { return escapeDown_; }
  // Wheel and touchpad scrolling this frame, in wheel steps (fractions from a touchpad); +y is
  // away from the user, as SDL reports it.
  glm::vec2 ScrollDelta() const { return scroll_; }
  // Whether PointerPosition() is a hovering mouse (true after mouse motion, false once a finger
  // touches), so the UI shows hover only where there is a mouse.
  bool PointerHovers() const { return hovers_; }
  // Whether the pointer is over a UI element; answered by the UI toolkit once it installs a query.
  bool IsPointerOverUi() const { return overUi_ ? overUi_() : false; }

  bool MultiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }

  // --- fed by the shell or driver
  void BeginFrame();  // clears the this-frame flags
  void PointerDown(glm::vec2 pos);
  void PointerMove(glm::vec2 pos);
  void PointerUp(glm::vec2 pos);
  void PressBackKey() { backDown_ = true; }
  void PressEscapeKey() { escapeDown_ = true; }
  void AddScroll(glm::vec2 steps) { scroll_ += steps; }
  void SetPointerHovers(bool h) { hovers_ = h; }
  void SetOverUiQuery(std::function<bool()> q) { overUi_ = std::move(q); }

 private:
  bool pressed_ = false, held_ = false, released_ = false, backDown_ = false, escapeDown_ = false;
  bool hovers_ = false;
  glm::vec2 scroll_{0.0f};
  bool multiTouch_ = true;
  glm::vec2 position_{0.0f};
  std::function<bool()> overUi_;
  CurrentInstance<Input> current_{this};  // last: current once built, until torn down
};

}  // namespace plat
