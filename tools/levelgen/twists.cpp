/*
 * Keeps a signed count for each pair of ropes and uses the counts to play moves and to find a
 * shortest way to clear a board. Initial sets them from the board; Play carries an end, lands it
 * by the flat crossing rule and removes the freed ropes that nothing holds. Solve tries Play on
 * copies of each state, breadth first. Ends and counts describe one position together, so they
 * must stay in step.
 */
#include "tools/levelgen/twists.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "tools/levelgen/level_design.h"

namespace levelgen {


// With four ropes, (1,3) gives 1 * 6 / 2 + 1 = 4. Equal ids have no slot, so callers skip them.
int Twists::PairIndex(int a, int b) {
  if (a > b) std::swap(a, b);
  // (0,1) (0,2) (0,3) (1,2) (1,3) (2,3)
  return a * (2 * BoardRules::kMaxRopes - a - 1) / 2 + (b - a - 1);
}

Twists Twists::Initial(const Board& board) {
  Twists t;
  for (int a = 0; a < board.ropeCount; ++a)
    for (int b = a + 1; b < board.ropeCount; ++b)
      if (board.ends[std::size_t(a)] > board.ends[std::size_t(b)])
        t.twist_[std::size_t(PairIndex(a, b))] = board.layers[std::size_t(a)] > board.layers[std::size_t(b)] ? 1 : -1;
  // Comes second so that a wound pair's winding replaces whatever the crossing pass stored for it.
  for (int a = 0; a < board.ropeCount; ++a) {
    const int b = board.woundWith[std::size_t(a)];
    if (b > a) t.twist_[std::size_t(PairIndex(a, b))] = board.winding[std::size_t(a)];
  }
  return t;
}

void Twists::Carry(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move) {
  const int lo = std::min(move.from, move.to), hi = std::max(move.from, move.to);
  const int step = move.to > move.from ? 1 : -1;
  // Only ends strictly between the two points are passed: going from 1 to 4 adds 1 for ends at 2
  // and 3, and going back takes it off.
  for (int k = 0; k < rules.RopeCount(); ++k) {
    const int p = ends[std::size_t(k)];
    if (k != move.rope && p != BoardRules::kOffBoard && p > lo && p < hi) twist_[std::size_t(PairIndex(k, move.rope))] += step;
  }
  ends[std::size_t(move.rope)] = move.to;
}

void Twists::Release(int rope) {
  for (int o = 0; o < BoardRules::kMaxRopes; ++o)
    if (o != rope) twist_[std::size_t(PairIndex(rope, o))] = 0;
}

int Twists::MaxTwist() const {
  int m = 0;
  for (int t : twist_) m = std::max(m, std::abs(t));
  return m;
}

Twists::Landing Twists::Play(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move, unsigned held) {
  Carry(rules, ends, move);
  const BoardRules::Ends flat = rules.Land(ends);
  Landing out;
  // A freed rope still counts as on the board here, so two ropes freed by one landing but wound
  // together hold each other and both stay.
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (ends[std::size_t(k)] == BoardRules::kOffBoard || flat[std::size_t(k)] != BoardRules::kOffBoard) continue;
    out.freed |= 1u << k;
    for (int o = 0; o < rules.RopeCount(); ++o)
      if (o != k && ends[std::size_t(o)] != BoardRules::kOffBoard && Of(k, o) != 0) out.wound |= 1u << k;
    if (held & (1u << k)) out.wound |= 1u << k;
  }
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (!(out.freed & (1u << k)) || (out.wound & (1u << k))) continue;
    ends[std::size_t(k)] = BoardRules::kOffBoard;
    Release(k);
  }
  return out;
}

namespace {

// A state packed into 30 bits: three per end (point + 1, 0 = off the board), three per twist
// (twist + 3), so the search can keep its visited states in a hash set of plain integers.
std::uint32_t Pack(const BoardRules::Ends& ends, const std::array<int, Twists::kPairs>& twists) {
  std::uint32_t code = 0;
  for (int p : ends) code = code << 3 | std::uint32_t(p + 1);
  for (int t : twists) code = code << 3 | std::uint32_t(t + Twists::kMaxTwist);
  return code;
}

}  // namespace

std::optional<std::vector<BoardMove>> Twists::Solve(const Board& board, int maxMoves) {
  return Solve(BoardRules(board.ropeCount, board.type), board.ends, Initial(board), maxMoves);
}

std::optional<std::vector<BoardMove>> Twists::Solve(const BoardRules& rules, const BoardRules::Ends& start,
                                                    const Twists& twists, int maxMoves) {
  if (BoardRules::IsClear(start)) return std::vector<BoardMove>{};
  struct Node {
    BoardRules::Ends ends;
    Twists twists;
    int parent;
    BoardMove move;
    int depth;
  };
  std::vector<Node> nodes{{start, twists, -1, {}, 0}};
  std::unordered_set<std::uint32_t> seen{Pack(start, twists.twist_)};
  // Nodes are appended in order of depth, so the first clear state is a shortest solution and the
  // depth limit can end the whole search.
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    if (maxMoves > 0 && nodes[at].depth >= maxMoves) break;
    // A copy, since push_back may move the nodes.
    const BoardRules::Ends here = nodes[at].ends;
    for (const BoardMove& move : rules.LegalMoves(here)) {
      BoardRules::Ends ends = here;
      Twists next = nodes[at].twists;
      next.Play(rules, ends, move);
      // The limit comes first because Pack gives a twist three bits: -4 + 3 is negative and would
      // overwrite the fields packed before it.
      if (next.MaxTwist() > kMaxTwist || !seen.insert(Pack(ends, next.twist_)).second) continue;
      nodes.push_back({ends, next, int(at), move, nodes[at].depth + 1});
      if (!BoardRules::IsClear(ends)) continue;
      std::vector<BoardMove> path;
      for (int n = int(nodes.size()) - 1; nodes[std::size_t(n)].parent >= 0; n = nodes[std::size_t(n)].parent)
        path.insert(path.begin(), nodes[std::size_t(n)].move);
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace levelgen
