/*
 * Turns pointer events into one-frame flags plus a held state that lasts across frames; BeginFrame
 * has to run before a frame's events are fed in, or it wipes their flags.
 */
#include "platform/input/input.h"

#include <cassert>

namespace plat {


Input::Input() = default;
Input::~Input() = default;

Input& Input::Current() {
  assert(CurrentInstance<Input>::Get() && "no Input exists");
  return *CurrentInstance<Input>::Get();
}
bool Input::HasCurrent() { return CurrentInstance<Input>::Get() != nullptr; }

void Input::BeginFrame() {
  pressed_ = false;
  released_ = false;
  backDown_ = false;
  escapeDown_ = false;
  scroll_ = glm::vec2(0.0f);
}

void Input::PointerDown(glm::vec2 pos) {
  position_ = pos;
  if (held_) return;  // a second button or finger while one is down: one pointer only
  pressed_ = true;
  held_ = true;
}

void Input::PointerMove(glm::vec2 pos) { position_ = pos; }

void Input::PointerUp(glm::vec2 pos) {
  position_ = pos;
  // An up without a matching down moves the pointer but reports no release.
  if (!held_) return;
  held_ = false;
  released_ = true;
}

}  // namespace plat
