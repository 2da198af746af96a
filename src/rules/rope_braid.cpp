/*
 * Keeps the ropes' crossings as a list from the bar down and answers questions about it by
 * replaying it into free-group words that can be compared exactly. FromShapes builds the list from
 * rope shapes, Carry appends to its floor end and Remove strips a rope out. FreeTo, AcrossWrap and
 * Key only read it, through Action. Each replay starts from id order, so an entry is valid only
 * after the ones before it.
 */
#include "rules/rope_braid.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

using Word = std::vector<int>;  // letters +-(1..n): generator x_k or its inverse

// Cancelling a letter against its inverse at the tail keeps every word freely reduced. A reduced
// word is unique, so plain vector equality in FreeTo decides whether two braids are equal.
void AppendReduced(Word& w, int letter) {
  if (!w.empty() && w.back() == -letter)
    w.pop_back();
  else
    w.push_back(letter);
}

Word Inverse(const Word& w) {
  Word out;
  for (auto it = w.rbegin(); it != w.rend(); ++it) out.push_back(-*it);
  return out;
}

}  // namespace

std::vector<std::vector<int>> RopeBraid::Action(const std::vector<Crossing>& crossings) const {
  std::vector<int> order;  // rope ids by position, left to right
  for (int k = 0; k < BoardRules::kMaxRopes; ++k)
    if (on_ & (1u << k)) order.push_back(k);
  const int n = int(order.size());
  std::vector<Word> images(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) images[std::size_t(k)] = {k + 1};
  for (const Crossing& c : crossings) {
    const int i = int(std::find(order.begin(), order.end(), c.left) - order.begin());
    if (i + 1 >= n || order[std::size_t(i + 1)] != c.right) throw std::logic_error("braid: crossing strands not adjacent");
    std::swap(order[std::size_t(i)], order[std::size_t(i + 1)]);
    // sigma_i (left in front): x_i -> x_i x_{i+1} x_i^-1, x_{i+1} -> x_i; its inverse:
    // x_i -> x_{i+1}, x_{i+1} -> x_{i+1}^-1 x_i x_{i+1}.
    const int a = i + 1, b = i + 2;
    const Word imageA = c.leftInFront ? Word{a, b, -a} : Word{b};
    const Word imageB = c.leftInFront ? Word{a} : Word{-b, a, b};
    // Both generators are replaced at once, reading the old word while a new one grows. With two
    // ropes, {0, 1, true} turns the images into (1 2 -1) and (1); a following {1, 0, false}, rope
    // 0 going back in front, reduces them to (1) and (2) again, so the detour leaves no trace.
    for (Word& w : images) {
      Word next;
      for (int letter : w) {
        const int g = letter < 0 ? -letter : letter;
        const Word sub = g == a ? imageA : g == b ? imageB : Word{g};
        for (int s : letter < 0 ? Inverse(sub) : sub) AppendReduced(next, s);
      }
      w = std::move(next);
    }
  }
  return images;
}

std::optional<RopeBraid> RopeBraid::FromShapes(const std::vector<std::vector<glm::vec3>>& shapes) {
  struct Event {
    double y;
    int a, b;
    bool aInFront;
  };
  const int ropes = int(shapes.size());
  std::vector<Event> events;
  for (int a = 0; a < ropes; ++a)
    for (int b = a + 1; b < ropes; ++b) {
      const auto& p = shapes[std::size_t(a)];
      const auto& q = shapes[std::size_t(b)];
      for (std::size_t i = 0; i + 1 < p.size(); ++i)
        for (std::size_t j = 0; j + 1 < q.size(); ++j) {
          const double rx = p[i + 1].x - p[i].x, ry = p[i + 1].y - p[i].y;
          const double sx = q[j + 1].x - q[j].x, sy = q[j + 1].y - q[j].y;
          const double den = rx * sy - ry * sx;
          if (den == 0) continue;
          const double qx = q[j].x - p[i].x, qy = q[j].y - p[i].y;
          const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
          // Half-open ranges count a crossing at a joint between two segments once, at t = 0 of
          // the later segment and not at t = 1 of the earlier.
          if (t < 0 || t >= 1 || u < 0 || u >= 1) continue;
          const double za = p[i].z + t * (p[i + 1].z - p[i].z), zb = q[j].z + u * (q[j + 1].z - q[j].z);
          events.push_back({p[i].y + t * ry, a, b, za < zb});  // the camera looks from -z
        }
    }
  std::sort(events.begin(), events.end(), [](const Event& l, const Event& r) { return l.y > r.y; });
  RopeBraid braid;
  std::vector<int> order;
  for (int k = 0; k < ropes; ++k) {
    braid.on_ |= 1u << k;
    order.push_back(k);
  }
  for (const Event& e : events) {
    const auto ia = std::find(order.begin(), order.end(), e.a), ib = std::find(order.begin(), order.end(), e.b);
    const bool aLeft = ia < ib;
    braid.crossings_.push_back({aLeft ? e.a : e.b, aLeft ? e.b : e.a, aLeft == e.aInFront});
    std::iter_swap(ia, ib);
  }
  // Replayed only for its adjacency check: the swaps above exchange two ropes even when another
  // stands between them.
  try {
    braid.Action(braid.crossings_);
  } catch (const std::logic_error&) {
    return std::nullopt;  // the shapes crossed three at a time
  }
  return braid;
}

void RopeBraid::Carry(const BoardRules::Ends& ends, const BoardMove& move) {
  // Ropes between, nearest the start first.
  std::vector<std::pair<int, int>> between;
  const int lo = std::min(move.from, move.to), hi = std::max(move.from, move.to);
  for (int k = 0; k < BoardRules::kMaxRopes; ++k) {
    const int p = ends[std::size_t(k)];
    if (k != move.rope && p != BoardRules::kOffBoard && p > lo && p < hi) between.push_back({p, k});
  }
  std::sort(between.begin(), between.end());
  if (move.to < move.from) std::reverse(between.begin(), between.end());
  // Nearest first keeps the mover beside each rope it passes, as Action requires. Moving from 1 to
  // 6 past rope 2 at 3 and rope 1 at 5, rope 0 records {0, 2, true}, then {0, 1, true}.
  for (const auto& [point, k] : between)
    crossings_.push_back(move.to > move.from ? Crossing{move.rope, k, true} : Crossing{k, move.rope, false});
}

void RopeBraid::Remove(int rope) {
  std::erase_if(crossings_, [rope](const Crossing& c) { return c.left == rope || c.right == rope; });
  on_ &= ~(1u << rope);
}

bool RopeBraid::FreeTo(int rope, bool front) const {
  std::vector<Crossing> pulled = crossings_;
  // Only the front flags change, so the strands swap places exactly as before and the replay stays
  // valid.
  for (Crossing& c : pulled)
    if (c.left == rope || c.right == rope) c.leftInFront = (c.left == rope) == front;
  return Action(pulled) == Action(crossings_);
}

unsigned RopeBraid::AcrossWrap(int rope) const {
  if (FreeTo(rope, false) == FreeTo(rope, true)) return 0;
  // Unlinked from every rope, so none holds it: not only those it crosses, but also a rope of the
  // wrap it never crosses flat, whose turn bulges sideways onto it (seen on four-rope boards).
  return on_ & ~(1u << rope);
}

std::string RopeBraid::Key() const {
  // The mask is needed because letters number positions among the remaining ropes, not ids:
  // uncrossed ropes 0 and 1 give "3:1 |2 |", ropes 0 and 2 "5:1 |2 |".
  std::string out = std::to_string(on_) + ":";
  for (const Word& w : Action(crossings_)) {
    for (int l : w) out += std::to_string(l) + " ";
    out += "|";
  }
  return out;
}
