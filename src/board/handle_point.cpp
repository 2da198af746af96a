/*
 * Both checks drop only the pointer; the end object stays untouched.
 */
#include "board/handle_point.h"

#include "platform/scene/game_object.h"

void HandlePoint::CheckHandle() {
  if (handle) handle = nullptr;
}

void HandlePoint::CheckHandle2() {
  if (handle && !handle->ActiveSelf()) handle = nullptr;
}
