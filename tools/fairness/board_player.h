// Plays the reachable states of shipped boards through the whole game: the real board scene, the
// real components, taps through the camera and the ray cast into the handle controller, the real
// rope solver and contact test. It walks the board's state graph (reachable.h) so that every
// legal move of every reachable position is played once, restarting the level only when the walk
// can reach no unplayed move; each landing is compared with what the ropes should do.
#pragma once

#include <string>
#include <vector>

#include "tools/fairness/reachable.h"
#include "tools/fairness/shipped_boards.h"

namespace boardtest {
class BoardWorld;
}

namespace fairness {

// How a player plays: how long they look at a new board, and the pause after each landing.
struct Pace {
  std::string name;
  float look = 2.5f;
  float between = 0.5f;
};
Pace NormalPace();
Pace FastPace();

struct Tally {
  long freedUnwound = 0;  // ropes the crossing rule freed that are not wound...
  long freedLeft = 0;     // ...and left at that landing
  long acrossWrap = 0;    // of those, ropes lying across the wrap of a wound pair (braid.h)...
  long acrossWrapLeft = 0;  // ...that left
  long wound = 0;         // freed ropes still wound with a rope on the board...
  long woundStayed = 0;   // ...that stayed
  long moves = 0;         // legal moves played and judged (one per reachable position and move)
  long unreached = 0;     // moves the walk could not reach (a deviation before, a challenge's limit)
  long plays = 0;         // level loads
  long solved = 0;        // recorded solutions played (PlaySolution)...
  long won = 0;           // ...that won with no put-back
  std::vector<std::string> faults;  // the first few wrong landings, for the report

  void Add(const Tally& o);
};

class BoardPlayer {
 public:
  // `world` must have started (BoardWorld::Start); its frame time is the frame rate played.
  explicit BoardPlayer(boardtest::BoardWorld& world) : world_(world) {}
  // `maxMoves` > 0 stops after that many judged moves (a slice for the tests).
  Tally Play(const ShippedBoard& board, const Pace& pace, long maxMoves = 0);
  // The recorded solution alone, with no put-back: counts into solved/won and the figures.
  Tally PlaySolution(const ShippedBoard& board, const Pace& pace);

 private:
  boardtest::BoardWorld& world_;
};

}  // namespace fairness
