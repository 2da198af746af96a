/*
 * Turns the scene's transforms into the plain state the board rules work on, then searches that
 * state for the pointer's advice. RulesOf and EndsOnBoard supply the arguments that EndToLift and
 * PointFor take.
 */
#include "game/tutorial_guide.h"

#include <cmath>
#include <limits>

#include "board/rope_handle_control.h"
#include "platform/scene/game_object.h"

namespace tutorial {

BoardRules RulesOf(const RopeHandleControl& hc, int ropeCount) {
  BoardRules::Geometry g;
  for (auto* p : hc.points) g.points.push_back(p->transform().Position());
  for (int k = 0; k < ropeCount && k < static_cast<int>(hc.heads.size()); ++k)
    g.heads.push_back(hc.heads[static_cast<std::size_t>(k)]->transform().Position());
  return BoardRules(std::move(g));
}

// Picks the nearest point by x alone, so an end's height or depth does not matter. With points at
// x 0, 1 and 2, an end at 1.4 gets index 1; an exact tie keeps the lower index.
BoardRules::Ends EndsOnBoard(const RopeHandleControl& hc, const std::vector<int>& onBoard) {
  BoardRules::Ends ends;
  ends.fill(BoardRules::kOffBoard);
  for (int id : onBoard) {
    if (id < 0 || id >= BoardRules::kMaxRopes || id >= static_cast<int>(hc.ends.size())) continue;
    const float x = hc.ends[static_cast<std::size_t>(id)]->transform().Position().x;
    float best = std::numeric_limits<float>::max();
    for (std::size_t p = 0; p < hc.points.size(); ++p) {
      const float d = std::abs(hc.points[p]->transform().Position().x - x);
      if (d < best) {
        best = d;
        ends[static_cast<std::size_t>(id)] = static_cast<int>(p);
      }
    }
  }
  return ends;
}

int EndToLift(const BoardRules& rules, const BoardRules::Ends& ends) {
  auto solution = rules.Solve(ends);
  return solution && !solution->empty() ? solution->front().rope : -1;
}

// Tries each legal move of the rope and solves the board it leaves. If three points leave 2, 0 and
// 0 moves, the first with 0 wins; points that leave no solution are skipped.
int PointFor(const BoardRules& rules, const BoardRules::Ends& ends, int rope) {
  int bestPoint = -1;
  std::size_t bestRest = std::numeric_limits<std::size_t>::max();
  for (const BoardMove& m : rules.LegalMoves(ends)) {
    if (m.rope != rope) continue;
    auto rest = rules.Solve(rules.Apply(ends, m));
    if (rest && rest->size() < bestRest) {
      bestRest = rest->size();
      bestPoint = m.to;
    }
  }
  return bestPoint;
}

}  // namespace tutorial
