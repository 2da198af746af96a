// The lesson of the tutorial pointer on level 1: which end to lift, and where the lifted end
// solves the board. Judged with the board rules on the scene's own heads and points, so the
// pointer always agrees with what the level manager will decide after the landing.
#pragma once

#include <vector>

#include "rules/board_rules.h"

class RopeHandleControl;

namespace tutorial {

// The rules on this board: its floor points and the heads of its `ropeCount` ropes.
BoardRules RulesOf(const RopeHandleControl& hc, int ropeCount);
// Rope id -> index of the floor point its end is over (a lifted end is over the point it left);
// ropes not in `onBoard` are off the board.
BoardRules::Ends EndsOnBoard(const RopeHandleControl& hc, const std::vector<int>& onBoard);
// The rope whose end to lift: the first move of a shortest solution; -1 when none is left.
int EndToLift(const BoardRules& rules, const BoardRules::Ends& ends);
// Where the lifted end of `rope` should land: the free point after which the board clears in the
// fewest further moves (ties: the lower point); -1 when it has no free point.
int PointFor(const BoardRules& rules, const BoardRules::Ends& ends, int rope);

}  // namespace tutorial
