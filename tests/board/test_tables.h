// The small level tables the board and game tests play on, and a board started on them.
//   level 1: two short ropes whose ends start crossed (rope 0 on point 3, rope 1 on point 2):
//            moving rope 1 to point 5 clears the board in one step, to point 1 keeps them crossed;
//   level 2: the same on long ropes; level 3: three short ropes on points 0, 4 and 3;
//   challenges 1 to 3: level 1's board with a one-step limit, a 20 s clock, a three-step limit.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "game/my_game_manager.h"
#include "tests/board/board_world.h"

namespace boardtest {

const TestAssets& TestTables();

// A board started on the test tables at `level`, with the level manager at hand and the first
// event line of a name.
struct TablesBoard : BoardWorld {
  explicit TablesBoard(int level = 1) : BoardWorld(TestTables().Dir()) { Start(level); }
  MyGameManager& gm = MyGameManager::Instance();
  // Level 1's winning move (the end on point 2 tapped over to point 5), then `frames` frames.
  void TapTheWinningMove(int frames = 3) {
    Driver().TapPoint(2);
    Driver().TapPoint(5);
    Frames(frames);
  }
  const nlohmann::json* First(const std::string& name) const {
    for (const auto& e : events)
      if (e["event"] == name) return &e;
    return nullptr;
  }
  long FrameOf(const std::string& name) const {
    const auto* e = First(name);
    return e ? (*e)["frame"].get<long>() : -1;
  }
};

}  // namespace boardtest
