// One headless frame of the real game: the board scene with the first level's ropes settled,
// every component, the rope solver, tweens and the UI, no drawing; and proof that such an idle
// frame allocates nothing: the "allocs/frame" counter must read 0. Run:
//   build/default/bench/app/bench_frame
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "bench/support/alloc_counter.h"
#include "platform/engine/log.h"
#include "platform/runtime/runtime.h"

namespace {

std::string FreshDataDir() {
  auto dir = std::filesystem::temp_directory_path() / "snarlix-bench-frame";
  std::filesystem::remove_all(dir);
  return dir.string();
}

// The game's services are process-wide single instances tied to the first board, so the runtime
// is built once and shared by every run of the benchmark function.
plat::Runtime& Game() {
  static plat::Runtime* rt = [] {
    plat::SetLogSink([](std::string_view) {});
    snarlix_app::RegisterAllComponents();
    plat::RuntimeDef def;
    def.dataDir = FreshDataDir();
    def.seed = 1;
    auto* r = new plat::Runtime(def);
    r->LoadScene("scenes/board");
    for (int i = 0; i < 180; ++i) r->Frame(plat::Runtime::kFixedStep);  // start-up and settling
    return r;
  }();
  return *rt;
}

void BM_HeadlessFrame(benchmark::State& state) {
  plat::Runtime& rt = Game();
  const long before = g_allocs.load();
  long frames = 0;
  for (auto _ : state) {
    rt.Frame(plat::Runtime::kFixedStep);
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(g_allocs.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
