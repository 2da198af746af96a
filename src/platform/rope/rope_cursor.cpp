/*
 * Forwards length reads and writes to the object's RopeActor, looked up on each call; without one,
 * writes do nothing and reads give 0.
 */
#include "platform/rope/rope_cursor.h"

#include "platform/rope/rope_actor.h"
#include "platform/scene/game_object.h"

namespace plat {

RopeActor* RopeCursor::Actor() const { return gameObject().GetComponent<RopeActor>(); }

void RopeCursor::ChangeLength(float length) {
  if (RopeActor* a = Actor()) a->SetRestLength(length);
}

float RopeCursor::RestLength() const {
  RopeActor* a = Actor();
  return a ? a->RestLength() : 0.0f;
}

}  // namespace plat
