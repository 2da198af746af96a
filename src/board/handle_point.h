// A floor point where a rope end can rest. It only remembers which end is on it; the handle
// controller and the ropes keep that record up to date.
#pragma once

#include "platform/scene/component.h"

namespace plat {
class GameObject;
}

class HandlePoint : public plat::Component {
 public:
  plat::GameObject* handle = nullptr;  // the end resting here, or none

  // Level load: forget the end whatever state it is in.
  void CheckHandle();
  // After a rope left: forget the end only when that end object itself was switched off. A parent
  // being inactive does not count, so the test reads the end's own flag.
  void CheckHandle2();
};
