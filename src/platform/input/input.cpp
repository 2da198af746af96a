#include "platform/input/input.h"

#include <cassert>

namespace plat {

namespace {
Input* g_current = nullptr;
}

Input::Input() : previous_(g_current) { g_current = this; }
Input::~Input() {
  if (g_current == this) g_current = previous_;
}

Input& Input::Current() {
  assert(g_current && "no Input exists");
  return *g_current;
}
bool Input::HasCurrent() { return g_current != nullptr; }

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
  if (!held_) return;
  held_ = false;
  released_ = true;
}

}  // namespace plat
