#include "game_boards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/game_app.h"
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

struct Board {
  bool challenge;
  int level;
  std::string Name() const { return (challenge ? "challenge" : "level") + std::to_string(level); }
};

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
  static Game& Get() {
    static Game game;
    return game;
  }

  plat::RopeSolver& Show(const Board& b) {
    if (shown_ != b.Name()) {
      MyGameManager& gm = MyGameManager::Instance();
      gm.SetIsChallengeLevel(b.challenge);
      if (b.challenge)
        gm.LoadChallengeLevel(b.level);
      else
        gm.LoadLevel(b.level);
      for (int i = 0; i < kSettleFrames; ++i) rt_->Frame(plat::Runtime::kFixedStep);
      shown_ = b.Name();
    }
    return *rt_->scene().FindObjectOfType<plat::RopeSolver>();
  }
  plat::Runtime& Runtime() { return *rt_; }

 private:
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
      const int r = w.RopeOfParticle(p);
      if (r >= 0 && w.RopeEnabled(r) && std::find(ids.begin(), ids.end(), r) == ids.end()) ids.push_back(r);
    }
    std::vector<glm::vec3> pos;
    for (int id : ids) {
      w.CopyPositions(id, pos);
      if (pos.size() < 3) continue;
      bullet.AddRope(pos, w.Radius(id));
      particles += static_cast<int>(pos.size());
    }
    bullet.Steps(60);
  }
};

void OursStep(benchmark::State& state, Board b) {
  plat::RopeSolver& solver = Game::Get().Show(b);
  for (auto _ : state) solver.Step(kDt);
  state.counters["pairs"] = solver.World().CandidatePairs();
  state.counters["slots"] = solver.World().ParticleSlots();
}

void Frame(benchmark::State& state, Board b) {
  Game& g = Game::Get();
  g.Show(b);
  for (auto _ : state) g.Runtime().Frame(plat::Runtime::kFixedStep);
}

void BulletStep(benchmark::State& state, Board b) {
  BulletBoard bullet(Game::Get().Show(b).World());
  for (auto _ : state) bullet.bullet.Step();
  state.counters["particles"] = bullet.particles;
}

struct Stats {
  double worst = 0, median = 0;
  std::string worstName;
  int over = 0;  // boards over the limit given
};

Stats Of(const std::map<std::string, double>& medians, const std::string& prefix, double limit) {
  std::vector<double> v;
  Stats s;
  for (const Board& b : AllBoards()) {
    auto it = medians.find(prefix + b.Name());
    if (it == medians.end()) continue;
    v.push_back(it->second);
    if (it->second > s.worst) s.worst = it->second, s.worstName = b.Name();
    s.over += it->second > limit;
  }
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  return s;
}

}  // namespace

void PrintBoardChecksums(int steps) {
  std::uint64_t all = 1469598103934665603ull;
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
          std::memcpy(&bits, &f, sizeof bits);
          h = mix(h, bits);
        }
      }
    }
    std::printf("%-12s %016llx\n", b.Name().c_str(), static_cast<unsigned long long>(h));
    all = mix(mix(all, static_cast<std::uint32_t>(h)), static_cast<std::uint32_t>(h >> 32));
  }
  std::printf("all boards   %016llx\n", static_cast<unsigned long long>(all));
}

void RegisterGameBoards() {
  for (const Board& b : AllBoards()) {
    benchmark::RegisterBenchmark(("GameBoardStep/" + b.Name()).c_str(), OursStep, b)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("GameBoardFrame/" + b.Name()).c_str(), Frame, b)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BulletBoardStep/" + b.Name()).c_str(), BulletStep, b)->Unit(benchmark::kMicrosecond);
  }
}

void PrintGameBoardSummary(const std::map<std::string, double>& medians) {
  const Stats ours = Of(medians, "GameBoardStep/", 100.0);
  const Stats frame = Of(medians, "GameBoardFrame/", 150.0);
  const Stats bullet = Of(medians, "BulletBoardStep/", 1e30);
  if (ours.median <= 0) return;
  std::printf("\nthe game's boards, rope step: worst %.1f us (%s), median %.1f us, %d over 100 us (targets: worst <= 100, median <= 50)\n",
              ours.worst, ours.worstName.c_str(), ours.median, ours.over);
  if (frame.median > 0)
    std::printf("the game's boards, headless frame: worst %.1f us (%s), median %.1f us, %d over 150 us (target: worst <= 150)\n",
                frame.worst, frame.worstName.c_str(), frame.median, frame.over);
  if (bullet.median > 0) {
    // Per board: ours against Bullet on the same particles.
    std::vector<double> ratio;
    for (const Board& b : AllBoards()) {
      auto o = medians.find("GameBoardStep/" + b.Name()), u = medians.find("BulletBoardStep/" + b.Name());
      if (o != medians.end() && u != medians.end() && u->second > 0) ratio.push_back(o->second / u->second);
    }
    std::sort(ratio.begin(), ratio.end());
    std::printf("Bullet on the same boards (no rope-rope collision): worst %.1f us (%s), median %.1f us; "
                "ours / Bullet per board: median %.2f, worst %.2f (target <= 0.25)\n",
                bullet.worst, bullet.worstName.c_str(), bullet.median, ratio[ratio.size() / 2], ratio.back());
  }
}

}  // namespace gameboards
