// Our rope step against Bullet's soft-body ropes, side by side in one run.
//
// The scene is the board's (BoardLayout): four ropes of 64 particles (spacing 0.06, so 3.78 long)
// hang from the heads of a four-rope level on the short bar to the floor, crossing one another,
// with the slack lying on the floor. Two layouts:
//   board  the game's floor points 3, 1, 4, 2 (x = 0.4, -1.2, 1.2, -0.4): three pairs cross, each
//          in its own place
//   knot   under the heads mirrored (x = 0.9, 0.3, -0.3, -0.9): every rope crosses every other
//          one, all in one tangle at the centre (the worst case for contacts)
// One benchmark iteration is one fixed step of 1/60 s in 10 substeps.
//
//   OurStep/contacts:1    rope-rope capsule contacts on, the collision event subscribed
//                         (its allocs/step are plat::Event::Invoke's snapshot of the handler list)
//   OurStep/contacts:0    every rope in one phase (no rope-rope contacts), nobody subscribed
//   BulletStep            btSoftBodyHelpers::CreateRope ropes of the same shape, stepped as
//                         stepSimulation(1/60, 10, 1/600) with one position iteration; Bullet
//                         has no rope-rope collision, so it runs without
//
// Both sides collide with the floor. main() prints the medians and their ratio.
//
// Beside these synthetic layouts, the same run times the game's own 94 boards (game_boards.h):
// filter with --benchmark_filter=GameBoard or =Bullet... as usual. `bench_rope --board_checksums`
// times nothing: it prints a hash of every board's particles over 120 frames, to show that a
// change meant only for speed leaves the simulation bit for bit the same. `--scalar` turns the
// solver's eight-wide paths off, for timing or hashing the scalar pass they stand in for.
// `--no_sleep` keeps the boards' ropes from sleeping (rope_world.h), for timing or hashing the
// solver as it steps every rope.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bullet_ropes.h"
#include "game_boards.h"
#include "platform/rope/rope.h"
#include "platform/rope/rope_contact_screen.h"
#include "platform/scene/scene.h"
#include "rules/board_layout.h"

// Every heap allocation of the process is counted, so a steady step's allocations show up as the
// "allocs/step" counter.
std::atomic<long> g_allocations{0};

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kParticles = 64;
constexpr float kSpacing = 0.06f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRopes = 4;
constexpr int kBoardPoints[kRopes] = {3, 1, 4, 2};
constexpr float kRadius = 0.045f;

// Where rope k's end rests: on a floor point (board) or under the mirrored head (knot).
float FloorX(int layout, int k) {
  return layout == 0 ? BoardLayout::PointPosition(kBoardPoints[k]).x : BoardLayout::HeadX(kRopes - 1 - k, kRopes);
}

// The rest shape of rope k: from its floor point along the floor (away from the camera) for the
// slack, then straight up to its head, resampled to 64 points 0.06 apart.
std::vector<glm::vec3> Shape(int layout, int k) {
  const glm::vec3 head = BoardLayout::HeadPosition(k, kRopes, 0);
  const glm::vec3 floor(FloorX(layout, k), BoardLayout::kFloorY + kRadius, BoardLayout::kFloorParticleZ);
  const float total = kSpacing * (kParticles - 1);
  float lo = 0.0f, hi = total;
  for (int i = 0; i < 60; ++i) {  // slack s: s + |head - (floor + s z)| = total
    float s = 0.5f * (lo + hi);
    float len = s + glm::length(head - (floor + glm::vec3(0, 0, s)));
    (len > total ? hi : lo) = s;
  }
  const glm::vec3 bend = floor + glm::vec3(0, 0, lo);
  std::vector<glm::vec3> out;
  for (int i = 0; i < kParticles; ++i) {
    float at = kSpacing * static_cast<float>(i);
    out.push_back(at <= lo ? glm::mix(floor, bend, at / std::max(lo, 1e-6f))
                           : glm::mix(bend, head, std::min((at - lo) / glm::length(head - bend), 1.0f)));
  }
  return out;
}

struct OurBoard {
  plat::Scene scene;
  plat::RopeSolver* solver = nullptr;
  std::vector<plat::RopeActor*> actors;
  std::size_t contacts = 0;
  plat::Connection counting;

  void OnContacts(const std::vector<plat::Contact>& c) { contacts += c.size(); }

  OurBoard(bool collide, int layout) {
    plat::GameObject& root = scene.CreateObject("UluSolver");
    solver = root.AddComponent<plat::RopeSolver>();
    solver->World().Settings().floorHeight = BoardLayout::kFloorY;
    solver->World().Settings().sleeping = gameboards::Sleeping();
    for (int k = 0; k < kRopes; ++k) {
      auto bp = std::make_shared<plat::RopeBlueprint>();
      bp->positions = Shape(layout, k);
      bp->activeCount = kParticles;
      bp->capacity = kParticles;
      bp->radius = kRadius;
      bp->spacing = kSpacing;
      bp->groups = {{"end", {0}}, {"head", {kParticles - 1}}};
      plat::GameObject& go = scene.CreateObject("Rope" + std::to_string(k + 1), &root);
      auto* actor = go.AddComponent<plat::RopeActor>();
      actor->particlePhase = collide ? k : 0;
      actor->SetBlueprint(bp);
      for (int end = 0; end < 2; ++end) {
        plat::GameObject& target = scene.CreateObject("Pin" + std::to_string(k) + std::to_string(end));
        target.transform().SetPosition(end == 0 ? bp->positions.front() : bp->positions.back());
        auto* a = go.AddComponent<plat::ParticleAttachment>();
        a->SetTarget(&target);
        a->SetParticleGroup(end == 0 ? 0 : 1);
      }
      actors.push_back(actor);
    }
    if (collide) counting = solver->OnParticleCollision.Connect(this, &OurBoard::OnContacts);
    for (int i = 0; i < 180; ++i) solver->Step(kDt);  // settle into the crossings
  }
};

// Bullet with the same four ropes on the same floor.
struct BulletBoard {
  benchrope::BulletRopes bullet;
  BulletBoard() {
    bullet.AddFloor(BoardLayout::kFloorY);
    for (int k = 0; k < kRopes; ++k) bullet.AddRope(Shape(0, k), kRadius);
    bullet.Steps(180);
  }
};

void OurStep(benchmark::State& state) {
  const bool collide = state.range(0) != 0;
  OurBoard board(collide, static_cast<int>(state.range(1)));
  board.contacts = 0;
  const long allocsBefore = g_allocations.load();
  for (auto _ : state) board.solver->Step(kDt);
  state.counters["allocs/step"] =
      static_cast<double>(g_allocations.load() - allocsBefore) / static_cast<double>(state.iterations());
  state.counters["contacts/step"] = static_cast<double>(board.contacts) / static_cast<double>(state.iterations());
  state.counters["pairs"] = board.solver->World().CandidatePairs();
}
BENCHMARK(OurStep)
    ->ArgNames({"contacts", "knot"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

void BulletStep(benchmark::State& state) {
  BulletBoard board;
  for (auto _ : state) board.bullet.Step();
}
BENCHMARK(BulletStep)->Unit(benchmark::kMicrosecond);

// Keeps the medians of the repeated runs for the summary lines: CPU time, which on an idle machine
// is the real time of these single-threaded steps and on a busy one is not inflated by waiting.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // --scalar: the solver's eight-wide paths off, to time (or hash) the scalar pass they replace.
  std::vector<char*> rest;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--scalar")
      plat::contact_screen::SetEnabled(false);
    else if (std::string(argv[i]) == "--no_sleep")
      gameboards::SetSleeping(false);
    else
      rest.push_back(argv[i]);
  }
  if (rest.size() == 1 && std::string(rest[0]) == "--board_checksums") {
    gameboards::PrintBoardChecksums(120);
    return 0;
  }
  // Medians over repetitions unless the caller asks otherwise (later flags win).
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=9"),
                          const_cast<char*>("--benchmark_report_aggregates_only=true")};
  args.insert(args.end(), rest.begin(), rest.end());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  gameboards::RegisterGameBoards();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto get = [&](const std::string& name) {
    auto it = reporter.medians.find(name);
    return it == reporter.medians.end() ? -1.0 : it->second;
  };
  double ours = get("OurStep/contacts:1/knot:0"), knot = get("OurStep/contacts:1/knot:1");
  double oursFree = get("OurStep/contacts:0/knot:0"), bullet = get("BulletStep");
  std::printf("\nmedian step: ours with contacts %.1f us (board), %.1f us (knot); ours without %.1f us; "
              "Bullet without %.1f us\n",
              ours, knot, oursFree, bullet);
  if (bullet > 0 && oursFree > 0)
    std::printf("ratio ours without / Bullet = %.2f (target <= 0.5); target with contacts <= 100 us\n",
                oursFree / bullet);
  gameboards::PrintGameBoardSummary(reporter.medians);
  return 0;
}
