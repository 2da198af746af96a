// Every position a player can reach on a board by legal moves, as the ropes play them
// (levelgen::PlayBraided: a freed rope that is wound with another, or tangled with two, stays). A position is where each end rests; it keeps
// one shortest way to reach it, the twists and braid that way leaves, and per legal move the landing the
// ropes should give. Positions, not (position, twists) pairs: with the twists a 4-rope board has
// some 690,000 states, far more than can be played through the physics.
#pragma once

#include <map>
#include <vector>

#include "rules/board_rules.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/braid.h"
#include "tools/levelgen/twists.h"

namespace fairness {

struct Edge {
  BoardMove move;
  levelgen::Twists::Landing landing;
  int target = -1;  // state index; -1 when the move winds a pair past the model (kMaxTwist)
};

struct State {
  BoardRules::Ends ends{};
  levelgen::Twists twists;
  levelgen::Braid braid;
  int depth = 0;
  int parent = -1;  // state index of the previous state on a shortest way here
  int via = -1;     // edge index in the parent
  std::vector<Edge> edges;
};

class ReachableGraph {
 public:
  // Twists beyond this are not modelled: a move that would make one is listed with target -1.
  static constexpr int kMaxTwist = 3;

  // Breadth-first from the board's start. `maxDepth` > 0 stops at states that many moves deep
  // (a step-limited challenge cannot go further); their moves are not listed.
  ReachableGraph(const levelgen::Board& board, int maxDepth = 0);

  const std::vector<State>& States() const { return states_; }
  const BoardRules& Rules() const { return rules_; }
  // The moves from the start to state s, shortest.
  std::vector<int> EdgePath(int s) const;  // edge index per step, ending at s
  int EdgeCount() const;
  // The state whose ends are these, or -1 (positions are kept once, with the twists of the
  // first way found to them).
  int Find(const BoardRules::Ends& ends) const;

 private:
  BoardRules rules_;
  std::vector<State> states_;
  std::map<BoardRules::Ends, int> index_;
};

}  // namespace fairness
