/*
 * Judges rope crossings on the board and searches for the shortest way to clear it. A state is an
 * Ends array giving each rope's floor point or kOffBoard. Apply moves one end and passes the
 * result to Land, which keeps just the crossing ropes; Solve repeats this over LegalMoves, breadth
 * first, using Encode to recognise states it has already met.
 */
#include "rules/board_rules.h"

#include <cstddef>
#include <deque>
#include <utility>

#include "rules/utilty.h"

namespace {

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

}  // namespace

BoardRules::Geometry BoardRules::StandardGeometry(int ropeCount, int type) {
  Geometry g;
  for (int i = 0; i < kPointCount; ++i) g.points.push_back(BoardLayout::PointPosition(i));
  for (int k = 0; k < ropeCount; ++k) g.heads.push_back(BoardLayout::HeadPosition(k, ropeCount, type));
  return g;
}

BoardRules::BoardRules(Geometry geometry) : geometry_(std::move(geometry)) {
  // Rope ids index the fixed-size Ends, so surplus heads are dropped before RopeCount is used to
  // build the pairs.
  if (geometry_.heads.size() > Index(kMaxRopes)) geometry_.heads.resize(Index(kMaxRopes));
  for (int a = 0; a < RopeCount(); ++a)
    for (int b = a + 1; b < RopeCount(); ++b) pairs_.push_back({a, b});
}

BoardRules::BoardRules(int ropeCount, int type) : BoardRules(StandardGeometry(ropeCount, type)) {}

// Valid means that every rope on the board has a head, stands on an existing point and shares it
// with no other rope.
bool BoardRules::IsValid(const Ends& ends) const {
  std::vector<bool> taken(Index(PointCount()), false);
  for (int k = 0; k < kMaxRopes; ++k) {
    const int p = ends[Index(k)];
    if (p == kOffBoard) continue;
    // The range tests must come before taken is indexed.
    if (k >= RopeCount() || p < 0 || p >= PointCount() || taken[Index(p)]) return false;
    taken[Index(p)] = true;
  }
  return true;
}

bool BoardRules::IsClear(const Ends& ends) {
  for (int p : ends) {
    if (p != kOffBoard) return false;
  }
  return true;
}

bool RopeSegment::Crosses(const RopeSegment& other) const {
  return Utilty::IsIntersection(head, end, other.head, other.end);
}

std::optional<RopeSegment> BoardRules::Segment(const Ends& ends, int rope) const {
  const int p = ends[Index(rope)];
  if (p == kOffBoard) return std::nullopt;
  return RopeSegment{geometry_.heads[Index(rope)], geometry_.points[Index(p)]};
}

// Both ropes must be on the board: Segment is empty for one that is off, and it is dereferenced
// unchecked.
bool BoardRules::Crosses(const Ends& ends, int a, int b) const { return Segment(ends, a)->Crosses(*Segment(ends, b)); }

std::vector<int> BoardRules::CrossingRopes(const Ends& ends) const {
  std::array<bool, kMaxRopes> crossing{};
  WalkCrossingPairs(
      pairs_, [&](int k) { return Segment(ends, k); }, [&](int k) { crossing[Index(k)] = true; });
  std::vector<int> ids;
  for (int k = 0; k < kMaxRopes; ++k) {
    if (crossing[Index(k)]) ids.push_back(k);
  }
  return ids;
}

// Crossings are judged once on the state passed in, so all free ropes leave together, whether or
// not they were the one moved.
BoardRules::Ends BoardRules::Land(const Ends& ends) const {
  Ends after;
  after.fill(kOffBoard);
  for (int k : CrossingRopes(ends)) after[Index(k)] = ends[Index(k)];
  return after;
}

std::vector<BoardMove> BoardRules::LegalMoves(const Ends& ends) const {
  std::vector<bool> taken(Index(PointCount()), false);
  for (int p : ends) {
    if (p != kOffBoard) taken[Index(p)] = true;
  }
  std::vector<BoardMove> moves;
  for (int k = 0; k < RopeCount(); ++k) {
    const int from = ends[Index(k)];
    if (from == kOffBoard) continue;
    for (int to = 0; to < PointCount(); ++to) {
      // A rope's own point is also taken, so no move ends where it began.
      if (!taken[Index(to)]) moves.push_back({k, from, to});
    }
  }
  return moves;
}

// The move is not checked here; callers pass one from LegalMoves.
BoardRules::Ends BoardRules::Apply(const Ends& ends, const BoardMove& move) const {
  Ends moved = ends;
  moved[Index(move.rope)] = move.to;
  return Land(moved);
}

int BoardRules::Encode(const Ends& ends) const {
  const int base = PointCount() + 1;
  int code = 0;
  // Each end plus one is a digit in base PointCount() + 1, rope 0 lowest. With six points, rope 0
  // on point 2 contributes 3 and rope 1 on point 0 contributes 7.
  for (int k = kMaxRopes - 1; k >= 0; --k) code = code * base + (ends[Index(k)] + 1);
  return code;
}

std::optional<std::vector<BoardMove>> BoardRules::Solve(const Ends& start) const {
  // Encode needs valid ends, or the code could fall outside the tables below.
  if (!IsValid(start)) return std::nullopt;
  if (IsClear(start)) return std::vector<BoardMove>{};

  struct Visit {
    bool seen = false;
    int parent = -1;
    BoardMove move;
  };
  // One slot for each possible code, so the tables grow by a factor of PointCount() + 1 per rope.
  int stateCount = 1;
  for (int k = 0; k < kMaxRopes; ++k) stateCount *= PointCount() + 1;
  std::vector<Visit> visits(Index(stateCount));
  std::vector<Ends> states(Index(stateCount));

  const int startCode = Encode(start);
  visits[Index(startCode)].seen = true;
  states[Index(startCode)] = start;
  std::deque<int> queue{startCode};
  while (!queue.empty()) {
    const int code = queue.front();
    queue.pop_front();
    const Ends here = states[Index(code)];
    for (const BoardMove& move : LegalMoves(here)) {
      const Ends next = Apply(here, move);
      const int nextCode = Encode(next);
      Visit& visit = visits[Index(nextCode)];
      if (visit.seen) continue;
      // Marked when queued, not when taken out, so the first and therefore shortest route to a
      // state is kept.
      visit = {true, code, move};
      states[Index(nextCode)] = next;
      // States are found in order of move count, so the first clear one already ends a shortest
      // solution.
      if (!IsClear(next)) {
        queue.push_back(nextCode);
        continue;
      }
      std::vector<BoardMove> path;
      // Parents lead backwards from the clear state; inserting at the front restores playing
      // order.
      for (int at = nextCode; at != startCode; at = visits[Index(at)].parent) {
        path.insert(path.begin(), visits[Index(at)].move);
      }
      return path;
    }
  }
  // Every reachable state was tried and none is clear.
  return std::nullopt;
}
