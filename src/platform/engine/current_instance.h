// The "current" instance of a service (the engine, the scene, the input, the UI root, ...): the
// newest live one. Each instance holds a CurrentInstance as its last member; creating one makes it
// current, destroying it makes the one it replaced current again. Instances end in the reverse
// order of their creation (a test's nested engine inside the runtime's); ending an older one
// first is a bug and asserts. A release build still unlinks it, so the current one never points
// at a destroyed instance.
#pragma once

#include <cassert>

namespace plat {

template <class T>
class CurrentInstance {
 public:
  explicit CurrentInstance(T* self) : self_(self), previous_(top_) { top_ = this; }
  ~CurrentInstance() {
    assert(top_ == this && "current instances must end last-in-first-out");
    CurrentInstance** link = &top_;
    while (*link && *link != this) link = &(*link)->previous_;
    if (*link) *link = previous_;
  }
  CurrentInstance(const CurrentInstance&) = delete;
  CurrentInstance& operator=(const CurrentInstance&) = delete;

  // The newest live instance, or none.
  static T* Get() { return top_ ? top_->self_ : nullptr; }

 private:
  T* self_;
  CurrentInstance* previous_;
  inline static CurrentInstance* top_ = nullptr;
};

}  // namespace plat
