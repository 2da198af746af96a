/*
 * Searches outwards from the start position with states_ as both the result and the queue: new
 * states join the end and are expanded in turn, so depth never falls along the vector. index_ maps
 * each position to its slot there and decides whether a landing is new. The parent and via links
 * set on first discovery are what EdgePath walks back.
 */
#include "tools/fairness/reachable.h"

#include <algorithm>
#include <utility>

namespace fairness {

ReachableGraph::ReachableGraph(const levelgen::Board& board, int maxDepth) : rules_(board.ropeCount, board.type) {
  std::map<BoardRules::Ends, int>& index = index_;
  State start;
  start.ends = levelgen::StartEnds(board);
  start.twists = levelgen::Twists::Initial(board);
  start.braid = levelgen::Braid::Initial(board);
  index.emplace(start.ends, 0);
  states_.push_back(start);
  // The push_back below may move the whole vector, so the body goes through states_[s] each time
  // and holds no reference to it.
  for (std::size_t s = 0; s < states_.size(); ++s) {
    if (BoardRules::IsClear(states_[s].ends)) continue;
    if (maxDepth > 0 && states_[s].depth >= maxDepth) continue;
    const std::vector<BoardMove> moves = rules_.LegalMoves(states_[s].ends);
    for (const BoardMove& move : moves) {
      Edge e;
      e.move = move;
      BoardRules::Ends ends = states_[s].ends;
      levelgen::Twists twists = states_[s].twists;
      levelgen::Braid braid = states_[s].braid;
      e.landing = levelgen::PlayBraided(rules_, ends, twists, braid, move);
      if (twists.MaxTwist() <= kMaxTwist) {
        auto [it, fresh] = index.emplace(ends, static_cast<int>(states_.size()));
        if (fresh) {
          State next;
          next.ends = ends;
          next.twists = twists;
          next.braid = std::move(braid);
          next.depth = states_[s].depth + 1;
          next.parent = static_cast<int>(s);
          // The edge itself is appended only after this block, so the present edge count is the
          // index it will get.
          next.via = static_cast<int>(states_[s].edges.size());
          states_.push_back(next);
        }
        e.target = it->second;
      }
      states_[s].edges.push_back(e);
    }
  }
}

std::vector<int> ReachableGraph::EdgePath(int s) const {
  std::vector<int> path;
  // The start has parent -1, so its path is empty.
  for (int at = s; states_[std::size_t(at)].parent >= 0; at = states_[std::size_t(at)].parent)
    path.push_back(states_[std::size_t(at)].via);
  std::reverse(path.begin(), path.end());
  return path;
}

int ReachableGraph::Find(const BoardRules::Ends& ends) const {
  auto it = index_.find(ends);
  return it == index_.end() ? -1 : it->second;
}

int ReachableGraph::EdgeCount() const {
  int n = 0;
  for (const State& s : states_) n += static_cast<int>(s.edges.size());
  return n;
}

}  // namespace fairness
