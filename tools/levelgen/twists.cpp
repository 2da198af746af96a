#include "tools/levelgen/twists.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>

#include "tools/levelgen/level_design.h"

namespace levelgen {

namespace {

// Past this a pair is hopelessly wound; the search need not go there.
constexpr int kMaxTwist = 3;

}  // namespace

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
  return t;
}

void Twists::Carry(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move) {
  const int lo = std::min(move.from, move.to), hi = std::max(move.from, move.to);
  const int step = move.to > move.from ? 1 : -1;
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

Twists::Landing Twists::Play(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move) {
  Carry(rules, ends, move);
  const BoardRules::Ends flat = rules.Land(ends);
  Landing out;
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (ends[std::size_t(k)] == BoardRules::kOffBoard || flat[std::size_t(k)] != BoardRules::kOffBoard) continue;
    out.freed |= 1u << k;
    for (int o = 0; o < rules.RopeCount(); ++o)
      if (o != k && ends[std::size_t(o)] != BoardRules::kOffBoard && Of(k, o) != 0) out.wound |= 1u << k;
  }
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (!(out.freed & (1u << k)) || (out.wound & (1u << k))) continue;
    ends[std::size_t(k)] = BoardRules::kOffBoard;
    Release(k);
  }
  return out;
}

bool Twists::Apply(const BoardRules& rules, BoardRules::Ends& ends, const BoardMove& move) {
  Carry(rules, ends, move);
  const BoardRules::Ends after = rules.Land(ends);
  bool clean = true;
  for (int k = 0; k < rules.RopeCount(); ++k) {
    if (ends[std::size_t(k)] == BoardRules::kOffBoard || after[std::size_t(k)] != BoardRules::kOffBoard) continue;
    for (int o = 0; o < rules.RopeCount(); ++o)
      if (o != k && ends[std::size_t(o)] != BoardRules::kOffBoard && Of(k, o) != 0) clean = false;
  }
  // A released rope takes its twists with it.
  for (int k = 0; k < rules.RopeCount(); ++k)
    if (after[std::size_t(k)] == BoardRules::kOffBoard) Release(k);
  ends = after;
  return clean;
}

std::optional<std::vector<BoardMove>> Twists::SolveClean(const Board& board) {
  const BoardRules rules(board.ropeCount, board.type);
  using State = std::pair<BoardRules::Ends, Twists>;
  struct Visit {
    State parent;
    BoardMove move;
  };
  const State start{board.ends, Initial(board)};
  std::map<State, Visit> seen{{start, {start, {}}}};
  std::deque<State> queue{start};
  while (!queue.empty()) {
    const State here = queue.front();
    queue.pop_front();
    for (const BoardMove& move : rules.LegalMoves(here.first)) {
      State next = here;
      if (!next.second.Apply(rules, next.first, move)) continue;
      if (std::any_of(next.second.twist_.begin(), next.second.twist_.end(), [](int t) { return std::abs(t) > kMaxTwist; }))
        continue;
      if (!seen.emplace(next, Visit{here, move}).second) continue;
      if (!BoardRules::IsClear(next.first)) {
        queue.push_back(next);
        continue;
      }
      std::vector<BoardMove> path;
      for (State at = next; !(at == start); at = seen.at(at).parent) path.insert(path.begin(), seen.at(at).move);
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace levelgen
