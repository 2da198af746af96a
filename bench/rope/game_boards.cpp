/*
 * Times the rope solver on every board of the game, by itself, inside a whole frame and with one
 * rope end being carried, and times Bullet on the same particles. All of it goes through one
 * shared Game, whose Show loads and settles a board unless that board is already on the table. A
 * board's name ties the parts together: it tells Show what is loaded, it ends each benchmark's
 * name, and the summary finds the medians by it. The same boards can instead be stepped and
 * hashed, to compare two builds of the solver.
 */
#include "game_boards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "board/rope_handle_control.h"
#include "bullet_ropes.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/rope/rope.h"
#include "platform/runtime/runtime.h"
#include "player/my_game_info.h"

namespace gameboards {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSettleFrames = 300;
bool g_sleeping = true;
// The carried end: lifted as the game lifts it, then across the board and back at the game's
// pace for a tap-move (0.2 s per unit across).
const glm::vec3 kLift(0.0f, 0.6f, -1.0f);
constexpr float kCarrySpeed = 5.0f;
// 12 steps of 1/60 s make a lift of 0.2 s.
constexpr int kLiftFrames = 12;

struct Board {
  bool challenge;
  int level;
  // Must be unique per board, since it serves as a key: {true, 3} gives "challenge3" and {false,
  // 3} gives "level3".
  std::string Name() const { return (challenge ? "challenge" : "level") + std::to_string(level); }
};

// Registration, checksums and summary all walk this list, so a board added here reaches all three.
// Its order also decides the combined checksum.
std::vector<Board> AllBoards() {
  std::vector<Board> out;
  for (int l = 1; l <= 80; ++l) out.push_back({false, l});
  for (int c = 1; c <= MyGameInfo::kChallengeCount; ++c) out.push_back({true, c});
  return out;
}

// One game for the whole run (its services are process-wide single instances); the board
// benchmarks load their board into it when it is not the one on the table.
class Game {
 public:
  // Built on the first call, so a run whose filter leaves out the game's boards never starts the
  // game.
  static Game& Get() {
    static Game game;
    return game;
  }

  // Returns the solver with board b settled. Loading and settling happen here, before a caller's
  // timed loop, and are skipped when b is already shown.
  plat::RopeSolver& Show(const Board& b) {
    if (shown_ != b.Name()) {
      MyGameManager& gm = MyGameManager::Instance();
      gm.SetIsChallengeLevel(b.challenge);
      if (b.challenge)
        gm.LoadChallengeLevel(b.level);
      else
        gm.LoadLevel(b.level);
      // Set after the load and before the settling frames, so that the ropes settle under the
      // chosen setting.
      rt_->scene().FindObjectOfType<plat::RopeSolver>()->World().Settings().sleeping = g_sleeping;
      for (int i = 0; i < kSettleFrames; ++i) rt_->Frame(plat::Runtime::kFixedStep);
      shown_ = b.Name();
    }
    return *rt_->scene().FindObjectOfType<plat::RopeSolver>();
  }
  // The board on the table was played on: the next Show loads it again.
  void Disturbed() { shown_.clear(); }
  plat::Runtime& Runtime() { return *rt_; }

 private:
  // An emptied data folder and a fixed seed keep earlier runs from influencing this one.
  // Components are registered before the scene that uses them is loaded.
  Game() {
    plat::SetLogSink([](std::string_view) {});
    snarlix_app::RegisterAllComponents();
    auto dir = std::filesystem::temp_directory_path() / "snarlix-bench-boards";
    std::filesystem::remove_all(dir);
    plat::RuntimeDef def;
    def.dataDir = dir.string();
    def.seed = 1;
    rt_ = std::make_unique<plat::Runtime>(def);
    rt_->LoadScene("scenes/board");
    for (int i = 0; i < 60; ++i) rt_->Frame(plat::Runtime::kFixedStep);  // start-up
  }
  std::unique_ptr<plat::Runtime> rt_;
  // Empty means no known board is on the table; no board has an empty name, so the next Show is
  // sure to load.
  std::string shown_;
};

// Bullet ropes with the particles of the solver's enabled ropes.
struct BulletBoard {
  benchrope::BulletRopes bullet;
  int particles = 0;

  explicit BulletBoard(const plat::RopeWorld& w) {
    if (w.Settings().floorEnabled) bullet.AddFloor(w.Settings().floorHeight);
    std::vector<int> ids;
    for (int p = 0; p < w.ParticleSlots(); ++p) {
      // A negative rope index marks a slot that belongs to no rope. Many slots share a rope, hence
      // the search that keeps each id once.
      const int r = w.RopeOfParticle(p);
      if (r >= 0 && w.RopeEnabled(r) && std::find(ids.begin(), ids.end(), r) == ids.end()) ids.push_back(r);
    }
    std::vector<glm::vec3> pos;
    for (int id : ids) {
      w.CopyPositions(id, pos);
      // AddRope needs at least three positions, as it passes the count minus two to Bullet.
      if (pos.size() < 3) continue;
      bullet.AddRope(pos, w.Radius(id));
      particles += static_cast<int>(pos.size());
    }
    // One second of steps lets Bullet's ropes settle under its own solver before the timing.
    bullet.Steps(60);
  }
};

// The share of the enabled ropes that sleep.
double AsleepShare(const plat::RopeWorld& w) {
  int ropes = 0, asleep = 0;
  for (int p = 0; p < w.ParticleSlots(); ++p) {
    const int r = w.RopeOfParticle(p);
    // Counts a rope only at its first particle, so a rope of 64 particles still counts once.
    if (r < 0 || !w.RopeEnabled(r) || w.FirstParticle(r) != p) continue;
    ++ropes;
    asleep += w.Asleep(r);
  }
  // With no enabled ropes the share is 0 rather than a division by zero.
  return ropes ? static_cast<double>(asleep) / ropes : 0.0;
}

// Steps only the solver, without the rest of the game's frame. The board counts as undisturbed, so
// the next benchmark of the same board can reuse it.
void OursStep(benchmark::State& state, Board b) {
  plat::RopeSolver& solver = Game::Get().Show(b);
  state.counters["asleep"] = AsleepShare(solver.World());  // when the timing starts
  for (auto _ : state) solver.Step(kDt);
  state.counters["pairs"] = solver.World().CandidatePairs();
  state.counters["slots"] = solver.World().ParticleSlots();
}

// The board in motion: the first rope's end lifted and carried across the board and back, for
// ever, while the solver steps; whatever it drags or touches is awake.
void Carry(benchmark::State& state, Board b) {
  Game& g = Game::Get();
  plat::RopeSolver& solver = g.Show(b);
  MyGameManager& gm = MyGameManager::Instance();
  RopeHandleControl& control = *gm.handleControl;
  plat::GameObject& end = *control.ends[static_cast<std::size_t>(gm.currRopes.front())];
  const glm::vec3 from = end.transform().Position();
  // Picks the board point farthest from the end's start in x, on either side, to give the longest
  // sweep.
  glm::vec3 far = from;
  for (plat::GameObject* point : control.points) {
    const glm::vec3 p = point->transform().Position();
    if (std::abs(p.x - from.x) > std::abs(far.x - from.x)) far = p;
  }
  // The lift is stepped outside the timing and gradually: at i = 6 the end is halfway, at (0, 0.3,
  // -0.5) from its start.
  for (int i = 1; i <= kLiftFrames; ++i) {
    end.transform().SetPosition(from + kLift * (static_cast<float>(i) / kLiftFrames));
    solver.Step(kDt);
  }
  const glm::vec3 a = from + kLift, across = far + kLift - a;
  // Time for the way there and back: a sweep of 2.4 units takes 2 * 2.4 / 5 = 0.96 s.
  const float period = 2.0f * glm::length(across) / kCarrySpeed;
  float t = 0.0f;
  for (auto _ : state) {
    t += kDt;
    const float phase = std::fmod(t, period) / period;
    // A triangle wave: phase 0.25 is halfway out, 0.5 is the far point and 0.75 is halfway back,
    // so the end never jumps when the phase wraps to 0.
    end.transform().SetPosition(a + across * (phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase));
    solver.Step(kDt);
  }
  state.counters["asleep"] = AsleepShare(solver.World());
  state.counters["pairs"] = solver.World().CandidatePairs();
  // The end is left wherever the loop stopped, so the next Show must reload even the same board.
  g.Disturbed();
}

void Frame(benchmark::State& state, Board b) {
  Game& g = Game::Get();
  g.Show(b);
  for (auto _ : state) g.Runtime().Frame(plat::Runtime::kFixedStep);
}

// Bullet starts from the positions the game's solver settled into, and the game's own solver is
// not stepped during the timing.
void BulletStep(benchmark::State& state, Board b) {
  BulletBoard bullet(Game::Get().Show(b).World());
  for (auto _ : state) bullet.bullet.Step();
  state.counters["particles"] = bullet.particles;
}

struct Stats {
  // A median left at 0 tells the summary that no benchmark of this kind ran.
  double worst = 0, median = 0;
  std::string worstName;
  int over = 0;  // boards over the limit given
};

Stats Of(const std::map<std::string, double>& medians, const std::string& prefix, double limit) {
  std::vector<double> v;
  Stats s;
  for (const Board& b : AllBoards()) {
    auto it = medians.find(prefix + b.Name());
    // A filtered run has results for some boards only; the others are left out of the statistics.
    if (it == medians.end()) continue;
    v.push_back(it->second);
    if (it->second > s.worst) s.worst = it->second, s.worstName = b.Name();
    // Strictly over: a board at exactly the limit is not counted.
    s.over += it->second > limit;
  }
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  // For an even count this is the upper of the two middle values: of 94 boards, the 48th smallest.
  s.median = v[v.size() / 2];
  return s;
}

}  // namespace

// Takes effect when Show next loads a board; one already on the table keeps its setting. Call it
// before the first board is shown, as bench_rope's main does while it reads the flags.
void SetSleeping(bool on) { g_sleeping = on; }
bool Sleeping() { return g_sleeping; }

void PrintBoardChecksums(int steps) {
  std::uint64_t all = 1469598103934665603ull;
  // XOR, then multiply modulo 2^64, so the order of the words matters as well as their values.
  auto mix = [](std::uint64_t h, std::uint32_t word) { return (h ^ word) * 1099511628211ull; };
  for (const Board& b : AllBoards()) {
    plat::RopeSolver& solver = Game::Get().Show(b);
    std::uint64_t h = 1469598103934665603ull;
    for (int step = 0; step < steps; ++step) {
      Game::Get().Runtime().Frame(plat::Runtime::kFixedStep);
      const plat::RopeWorld& w = solver.World();
      for (int p = 0; p < w.ParticleSlots(); ++p) {
        if (w.RopeOfParticle(p) < 0) continue;
        const glm::vec3 x = w.Position(p), v = w.Velocity(p);
        for (float f : {x.x, x.y, x.z, v.x, v.y, v.z}) {
          std::uint32_t bits;
          // Hashes the float's bits rather than its value, so even 0.0 and -0.0, which compare
          // equal, give different sums.
          std::memcpy(&bits, &f, sizeof bits);
          h = mix(h, bits);
        }
      }
    }
    std::printf("%-12s %016llx\n", b.Name().c_str(), static_cast<unsigned long long>(h));
    // mix takes 32-bit words, so the board's 64-bit hash goes in as its low half, then its high
    // half.
    all = mix(mix(all, static_cast<std::uint32_t>(h)), static_cast<std::uint32_t>(h >> 32));
  }
  std::printf("all boards   %016llx\n", static_cast<unsigned long long>(all));
}

void RegisterGameBoards() {
  for (const Board& b : AllBoards()) {
    // The first three benchmarks leave the board usable and can share one load. Carry comes last
    // because it forces a reload.
    benchmark::RegisterBenchmark(("GameBoardStep/" + b.Name()).c_str(), OursStep, b)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("GameBoardFrame/" + b.Name()).c_str(), Frame, b)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BulletBoardStep/" + b.Name()).c_str(), BulletStep, b)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("GameBoardCarry/" + b.Name()).c_str(), Carry, b)->Unit(benchmark::kMicrosecond);
  }
}

void PrintGameBoardSummary(const std::map<std::string, double>& medians) {
  const Stats ours = Of(medians, "GameBoardStep/", 100.0);
  const Stats frame = Of(medians, "GameBoardFrame/", 150.0);
  const Stats carry = Of(medians, "GameBoardCarry/", 100.0);
  // Bullet has no target here, so the limit is set out of reach and its count is not printed.
  const Stats bullet = Of(medians, "BulletBoardStep/", 1e30);
  std::printf("\n");
  if (ours.median > 0)
    std::printf("the game's boards, rope step: worst %.1f us (%s), median %.1f us, %d over 100 us (targets: worst <= 100, median <= 50)\n",
                ours.worst, ours.worstName.c_str(), ours.median, ours.over);
  if (frame.median > 0)
    std::printf("the game's boards, headless frame: worst %.1f us (%s), median %.1f us, %d over 150 us (target: worst <= 150)\n",
                frame.worst, frame.worstName.c_str(), frame.median, frame.over);
  if (carry.median > 0)
    std::printf("the game's boards, one end carried across and back: worst %.1f us (%s), median %.1f us, %d over 100 us\n",
                carry.worst, carry.worstName.c_str(), carry.median, carry.over);
  // Without Bullet results there is nothing to form the ratios below from.
  if (bullet.median <= 0) return;
  std::printf("Bullet on the same boards (settled, no rope-rope collision): worst %.1f us (%s), median %.1f us\n",
              bullet.worst, bullet.worstName.c_str(), bullet.median);
  // Per board: ours against Bullet on the same particles.
  for (const char* what : {"GameBoardStep/", "GameBoardCarry/"}) {
    std::vector<double> ratio;
    for (const Board& b : AllBoards()) {
      auto o = medians.find(what + b.Name()), u = medians.find("BulletBoardStep/" + b.Name());
      // Divides board by board, since the two overall medians may come from different boards. 20
      // us against Bullet's 100 us gives 0.2, within the 0.25 target.
      if (o != medians.end() && u != medians.end() && u->second > 0) ratio.push_back(o->second / u->second);
    }
    if (ratio.empty()) continue;
    std::sort(ratio.begin(), ratio.end());
    std::printf("  %s / Bullet per board: median %.3f, worst %.3f (target <= 0.25)\n", what, ratio[ratio.size() / 2], ratio.back());
  }
}

}  // namespace gameboards
