// Changes the rest length of the rope actor on the same object. Length is added or removed at
// the head end (the last active particle stays the head and keeps its attachment); new particles
// are placed on the rope between their neighbours with the rope's velocity there, so nothing
// jumps. The length is clamped to what the blueprint's capacity allows.
#pragma once

#include "platform/scene/component.h"

namespace plat {

class RopeActor;

class RopeCursor : public Component {
 public:
  void ChangeLength(float length);
  float RestLength() const;  // the actor's rest length (0 without a blueprint)

 private:
  RopeActor* Actor() const;
};

}  // namespace plat
