// What the board tells the level manager, which sits above it (the board never includes the
// game). The game registers these when its module is set up (RegisterGameModule); unset, as for a
// board under test without the game, nobody is told.
#pragma once

#include <functional>

struct BoardLinks {
  std::function<void()> endLifted;              // an end left its point: the hint moves on
  std::function<void(int ropeId)> ropeRemoved;  // a rope came free and left the board
};

// The one process-wide set.
inline BoardLinks& TheBoardLinks() {
  static BoardLinks links;
  return links;
}
