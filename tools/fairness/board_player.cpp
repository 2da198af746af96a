/*
 * Taps every legal move of a board's reachable positions into the running game and tallies which
 * ropes left against what the rules predict. Play builds the state graph, keeps the unplayed edges
 * in Unplayed, and walks from state to state until a win, a failure, a wrong landing or a dead end
 * makes it load the level again. PlaySolution needs no graph and plays one fixed list of moves.
 * Both step a model position through PlayBraided alongside the real taps, so model and game must
 * receive the same moves in the same order.
 */
#include "tools/fairness/board_player.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <cstdio>
#include <cstdlib>

#include "board/runtime_rope.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_world.h"
#include "game/my_game_manager.h"
#include "tests/board/board_world.h"

namespace fairness {

Pace NormalPace() { return {"normal", 2.5f, 0.5f}; }
// Taps as soon as the ropes have half grown and the next move the moment an end has landed.
Pace FastPace() { return {"fast", 1.0f, 0.0f}; }

// Sums the counters, so shares can be merged in any order without changing the figures; only the
// choice of kept faults depends on the order.
void Tally::Add(const Tally& o) {
  freedUnwound += o.freedUnwound;
  freedLeft += o.freedLeft;
  acrossWrap += o.acrossWrap;
  acrossWrapLeft += o.acrossWrapLeft;
  wound += o.wound;
  woundStayed += o.woundStayed;
  moves += o.moves;
  unreached += o.unreached;
  plays += o.plays;
  solved += o.solved;
  won += o.won;
  // Past twenty texts the rest are dropped, while the counters above still include those landings.
  for (const auto& f : o.faults)
    if (faults.size() < 20) faults.push_back(f);
}

namespace {

// Bounds the fault texts one Play collects; landings go on being counted after it is reached.
constexpr int kMaxFaults = 20;
// Moves in a row that were already played before a walk is given up; one unplayed move starts the
// count again.
constexpr int kMaxIdleMoves = 12;

std::string MoveText(const BoardMove& m) {
  return "rope " + std::to_string(m.rope) + " " + std::to_string(m.from) + "->" + std::to_string(m.to);
}

// Edges of the graph not played yet, per state.
class Unplayed {
 public:
  // Every edge starts as unplayed, including those whose target is negative. The graph is held by
  // reference and must outlive this object.
  explicit Unplayed(const ReachableGraph& g) : g_(g) {
    for (const State& s : g.States()) left_.emplace_back(s.edges.size(), true);
    for (const auto& l : left_) count_ += static_cast<long>(l.size());
  }
  bool Left(int s, int e) const { return left_[std::size_t(s)][std::size_t(e)]; }
  void Done(int s, int e) {
    // Tested before the flag is cleared, so marking an edge twice lowers the count once and
    // Count() stays equal to the flags still set.
    if (left_[std::size_t(s)][std::size_t(e)]) --count_;
    left_[std::size_t(s)][std::size_t(e)] = false;
  }
  long Count() const { return count_; }
  int FirstEdge(int s) const {
    const auto& l = left_[std::size_t(s)];
    auto it = std::find(l.begin(), l.end(), true);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
  }
  // The shallowest state with an unplayed move, or -1.
  int FirstState() const {
    // Relies on the graph listing its states by depth; index order is then depth order.
    for (std::size_t s = 0; s < left_.size(); ++s)
      if (FirstEdge(static_cast<int>(s)) >= 0) return static_cast<int>(s);
    return -1;
  }
  // Edges from `from` to the nearest state with an unplayed move, or empty when none is reachable.
  std::vector<int> PathToWork(int from) const {
    // Breadth-first search: `back` maps each state found to the state before it and the edge
    // taken. The start has -1 as its predecessor, which ends the walk back.
    std::map<int, std::pair<int, int>> back{{from, {-1, -1}}};
    std::deque<int> queue{from};
    while (!queue.empty()) {
      int s = queue.front();
      queue.pop_front();
      // The start is tested too, so an empty path also results when `from` itself has work. Play
      // asks only once FirstEdge(from) is -1, so there empty means that nothing is reachable.
      if (FirstEdge(s) >= 0) {
        std::vector<int> path;
        // Collected from the end backwards. If edge 2 leads from 0 to 4 and edge 1 from 4 to 7,
        // reaching 7 pushes 1 then 2, and the reversal gives 2, 1.
        for (int at = s; back.at(at).first >= 0; at = back.at(at).first) path.push_back(back.at(at).second);
        std::reverse(path.begin(), path.end());
        return path;
      }
      const auto& edges = g_.States()[std::size_t(s)].edges;
      for (std::size_t e = 0; e < edges.size(); ++e) {
        int t = edges[e].target;
        // A negative target is no state to walk on from. emplace fails for a state already found,
        // which keeps its first, shortest way and stops cycles from looping.
        if (t >= 0 && back.emplace(t, std::make_pair(s, static_cast<int>(e))).second) queue.push_back(t);
      }
    }
    return {};
  }

 private:
  const ReachableGraph& g_;
  std::vector<std::vector<bool>> left_;
  long count_ = 0;
};

// Turns seconds into whole frames at the current rate: 2.5 s is 150 frames at 60 fps and 25 at 10
// fps.
void Wait(boardtest::BoardWorld& w, float seconds) {
  w.Frames(static_cast<int>(std::lround(seconds / w.frameTime)));
}

// Debug: the closest particles of each pair of ropes on the board.
void DescribeContacts(boardtest::BoardWorld& w, int ropeCount) {
  // The world is taken from rope 0's solver and used for every pair, and a rope's particles are
  // read as one run starting at FirstParticle.
  plat::RopeWorld& rw = w.Rope(0).solver->World();
  for (int a = 0; a < ropeCount; ++a)
    for (int b = a + 1; b < ropeCount; ++b) {
      RuntimeRope& ra = w.Rope(a);
      RuntimeRope& rb = w.Rope(b);
      if (ra.isRemove || rb.isRemove) continue;
      int ia = ra.rope->RopeId(), ib = rb.rope->RopeId();
      if (ia < 0 || ib < 0) continue;
      float best = 1e9f;
      int pa = -1, pb = -1;
      for (int i = 0; i < rw.ActiveCount(ia); ++i)
        for (int j = 0; j < rw.ActiveCount(ib); ++j) {
          float d = glm::distance(rw.Position(rw.FirstParticle(ia) + i), rw.Position(rw.FirstParticle(ib) + j));
          if (d < best) best = d, pa = i, pb = j;
        }
      glm::vec3 p = rw.Position(rw.FirstParticle(ia) + pa);
      std::fprintf(stderr, "   pair %d-%d: centre distance %.3f (surface %.3f) at particles %d/%d of %d/%d, pos %.2f %.2f %.2f\n", a, b,
                   best, best - rw.Radius(ia) - rw.Radius(ib), pa, pb, rw.ActiveCount(ia), rw.ActiveCount(ib), p.x, p.y, p.z);
    }
}

// Loads the board afresh and looks at it as the pace says.
void StartBoard(boardtest::BoardWorld& w, const ShippedBoard& board, const Pace& pace, Tally& t) {
  MyGameManager& gm = MyGameManager::Instance();
  if (board.challenge)
    gm.LoadChallengeLevel(board.level);
  else
    gm.LoadLevel(board.level);
  w.Frames(2);
  ++t.plays;
  Wait(w, pace.look);
}

// Counts one landing: each rope the crossing rule freed should leave unless it is wound.
void Judge(Tally& t, const levelgen::Twists::Landing& expected, unsigned left, int ropeCount) {
  // Only freed ropes are counted below. A rope that leaves without being freed shows up in the
  // callers' comparison of whole masks instead.
  ++t.moves;
  for (int k = 0; k < ropeCount; ++k) {
    const unsigned bit = 1u << k;
    // With freed 0b110, wound 0b100 and left 0b010, rope 1 counts as freed and left, and rope 2 as
    // wound and stayed.
    if (!(expected.freed & bit)) continue;
    if (expected.wound & bit) {
      ++t.wound;
      t.woundStayed += !(left & bit);
    } else {
      ++t.freedUnwound;
      t.freedLeft += (left & bit) != 0;
      if (expected.acrossWrap & bit) {
        ++t.acrossWrap;
        t.acrossWrapLeft += (left & bit) != 0;
      }
    }
  }
}

// The state each edge of a route leaves from.
std::vector<int> RouteStates(const ReachableGraph& g, int from, const std::vector<int>& route) {
  std::vector<int> out;
  for (int e : route) {
    // Stored before stepping on, so out[i] is where route[i] must be played from, and the last
    // edge's target is never used as an index.
    out.push_back(from);
    from = g.States()[std::size_t(from)].edges[std::size_t(e)].target;
  }
  return out;
}

unsigned RopesOnBoard(const MyGameManager& gm) {
  unsigned m = 0;
  // One bit per rope id, in the same numbering as the expected masks, so ids must stay below the
  // width of unsigned.
  for (int id : gm.currRopes) m |= 1u << id;
  return m;
}

}  // namespace

// Each turn of the outer loop is one level load aimed at the first state with work; the inner loop
// then plays on from there for as long as it can. `maxMoves` counts judged moves, so replayed ones
// do not use it up.
Tally BoardPlayer::Play(const ShippedBoard& board, const Pace& pace, long maxMoves) {
  const ReachableGraph graph(board.board, board.stepLimit);
  Unplayed unplayed(graph);
  MyGameManager& gm = MyGameManager::Instance();
  Tally t;
  bool ended = false;
  // The handlers write to the local `ended`, so they must not fire after this function returns.
  const plat::Connection onWin = gm.OnWin.Connect([&ended] { ended = true; });
  const plat::Connection onFail = gm.OnFail.Connect([&ended] { ended = true; });
  while (unplayed.Count() > 0 && (maxMoves <= 0 || t.moves < maxMoves)) {
    const int target = unplayed.FirstState();
    // The live position: where the ends are and how the pairs are wound, as played.
    BoardRules::Ends ends = graph.States()[0].ends;
    levelgen::Twists twists = graph.States()[0].twists;
    levelgen::Braid braid = graph.States()[0].braid;
    int at = 0;
    StartBoard(world_, board, pace, t);
    // Cleared after the load, so an end signalled by the previous play or during loading does not
    // stop this one.
    ended = false;
    std::vector<int> route = graph.EdgePath(target);
    std::vector<int> routeStates = RouteStates(graph, 0, route);
    bool reachedTarget = target == 0;
    std::size_t step = 0;
    int idle = 0;
    while (!ended && (maxMoves <= 0 || t.moves < maxMoves)) {
      // Checked before the move is chosen, because the target may also be met off the planned
      // route.
      if (at == target) reachedTarget = true;
      int e = -1;
      // The way planned may stop matching the board (a pair wound differently on the way).
      if (step < route.size() && routeStates[step] != at) step = route.size();
      if (step < route.size()) {
        e = route[step++];
      } else {
        e = unplayed.FirstEdge(at);
        if (e < 0) {
          // No work here, so a new route starts from the current state. `continue` takes its first
          // edge on the next turn, where routeStates[0] equals `at`.
          route = unplayed.PathToWork(at);
          routeStates = RouteStates(graph, at, route);
          step = 0;
          if (route.empty()) break;
          continue;
        }
      }
      const Edge& edge = graph.States()[std::size_t(at)].edges[std::size_t(e)];
      const unsigned before = RopesOnBoard(gm);
      // Moves ends, twists and braid on by one landing, so it has to run exactly once for each
      // pair of taps.
      const levelgen::Twists::Landing expected = levelgen::PlayBraided(graph.Rules(), ends, twists, braid, edge.move);
      world_.Driver().TapPoint(edge.move.from);
      world_.Driver().TapPoint(edge.move.to);
      // Ropes there before and gone now: 0b111 before and 0b101 after gives 0b010, rope 1.
      const unsigned left = before & ~RopesOnBoard(gm);
      const bool fresh = unplayed.Left(at, e);
      // A walk whose planned ways keep failing (the pairs wind differently than planned) ends.
      idle = fresh ? 0 : idle + 1;
      if (idle > kMaxIdleMoves) break;
      if (fresh) {
        // Each edge is judged the first time only; replays on the way to other work would
        // otherwise count it twice.
        unplayed.Done(at, e);
        Judge(t, expected, left, board.board.ropeCount);
      }
      const unsigned shouldLeave = expected.freed & ~expected.wound;
      // A replayed move that goes wrong ends the walk as well, but is neither counted nor reported
      // again.
      if (left != shouldLeave) {
        if (std::getenv("FAIRNESS_DEBUG")) DescribeContacts(world_, board.board.ropeCount);
        if (fresh && static_cast<int>(t.faults.size()) < kMaxFaults) {
          std::string f = board.Name() + ", " + pace.name + " pace, " + std::to_string(std::lround(1.0f / world_.frameTime)) +
                          " fps, after " + std::to_string(graph.States()[std::size_t(at)].depth) + " moves: " +
                          MoveText(edge.move) + ": left mask " + std::to_string(left) + ", expected " +
                          std::to_string(shouldLeave) + ((left ^ shouldLeave) & expected.acrossWrap ? " (across a wrap)" : "");
          t.faults.push_back(f);
        }
        break;  // the board is no longer where the walk thinks it is
      }
      // The lookup uses the ends alone, so the state found may have been recorded with other
      // windings. That is why twists and braid are carried along and not copied from the graph.
      at = graph.Find(ends);
      if (at < 0) break;
      Wait(world_, pace.between);
    }
    // The move this play was started for could not be reached (a wrong landing before it, or
    // the challenge ran out): count it and its state's other moves as unreached.
    if (!reachedTarget)
      for (int e = unplayed.FirstEdge(target); e >= 0; e = unplayed.FirstEdge(target)) {
        // Marking them done makes FirstState pick another target next time; otherwise the outer
        // loop would aim at this state for ever.
        unplayed.Done(target, e);
        ++t.unreached;
      }
  }
  return t;
}

// Unlike Play it loads the level once and goes on tapping after a wrong landing, since a later
// move may still win the board.
Tally BoardPlayer::PlaySolution(const ShippedBoard& board, const Pace& pace) {
  const BoardRules rules(board.board.ropeCount, board.board.type);
  MyGameManager& gm = MyGameManager::Instance();
  Tally t;
  bool won = false, failed = false;
  const plat::Connection onWin = gm.OnWin.Connect([&won] { won = true; });
  const plat::Connection onFail = gm.OnFail.Connect([&failed] { failed = true; });
  StartBoard(world_, board, pace, t);
  // Counted before the outcome is known, so solved minus won gives the solutions that did not win.
  ++t.solved;
  BoardRules::Ends ends = levelgen::StartEnds(board.board);
  levelgen::Twists twists = levelgen::Twists::Initial(board.board);
  levelgen::Braid braid = levelgen::Braid::Initial(board.board);
  for (const BoardMove& m : board.solution) {
    if (won || failed) break;
    const unsigned before = RopesOnBoard(gm);
    const levelgen::Twists::Landing expected = levelgen::PlayBraided(rules, ends, twists, braid, m);
    world_.Driver().TapPoint(m.from);
    world_.Driver().TapPoint(m.to);
    const unsigned left = before & ~RopesOnBoard(gm);
    Judge(t, expected, left, board.board.ropeCount);
    if (left != (expected.freed & ~expected.wound) && std::getenv("FAIRNESS_DEBUG")) DescribeContacts(world_, board.board.ropeCount);
    // At most five texts per solution, which leaves room for other boards when the tallies are
    // added up.
    if (left != (expected.freed & ~expected.wound) && t.faults.size() < 5)
      t.faults.push_back(board.Name() + " (recorded solution), " + pace.name + " pace, " +
                         std::to_string(std::lround(1.0f / world_.frameTime)) + " fps: " + MoveText(m) + ": left mask " +
                         std::to_string(left) + ", expected " + std::to_string(expected.freed & ~expected.wound));
    Wait(world_, pace.between);
  }
  // The last removals come a solver step after the landing.
  for (int i = 0; i < 60 && !won && !failed; ++i) world_.Frame();
  t.won += won;
  return t;
}

}  // namespace fairness
