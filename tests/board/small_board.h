// The board cut down to its ropes: the board scene's solver, ropes, ends, heads, floor points and
// handle controller, set up for one board the way a level load sets them up, on the runtime's frame
// loop. No level manager, no bar, no windows, no script driver: for tests of a rope or two, where
// the game around them would only stand between the test and the fault.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "board/board_links.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "tests/board/board_world.h"

class RopeHandleControl;
class RuntimeRope;

namespace boardtest {

class SmallBoard {
 public:
  // Ropes 0 to setup.points.size() - 1 set up on the setup's rest shapes (the others inactive),
  // their heads where the bar holds them.
  explicit SmallBoard(const BoardSetup& setup);
  ~SmallBoard();

  void Frame();
  void Frames(int n);
  RopeHandleControl& Control() const;
  RuntimeRope& Rope(int id) const;

  // Rope ids in the order the ropes came free (what the board tells the level manager).
  std::vector<int> removed;

 private:
  TestAssets assets_;
  std::filesystem::path dataDir_;
  std::string previousAssets_;
  BoardLinks previousLinks_;

 public:
  plat::Runtime runtime;
  plat::Scene& scene;
};

}  // namespace boardtest
