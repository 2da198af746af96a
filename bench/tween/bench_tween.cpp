// The cost of one tween update with many tweens running, and proof that a steady frame does not
// allocate: the "allocs/frame" counter must read 0.
#include <benchmark/benchmark.h>


#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"


static void BM_TweenUpdate(benchmark::State& state) {
  plat::Engine engine;
  plat::Scene scene;
  plat::TweenManager tweens;
  const int n = static_cast<int>(state.range(0));
  float sink = 0;
  for (int i = 0; i < n; ++i) {
    auto& obj = scene.CreateObject("o");
    switch (i % 3) {
      case 0: tweens.Value(0, 1, 0.5f, [&sink](float v) { sink += v; })->SetLoops(-1, plat::LoopType::Yoyo); break;
      case 1: tweens.Position(obj, glm::vec3(1, 2, 3), 0.7f)->SetLoops(-1)->SetEase(plat::Ease::OutBounce); break;
      default: tweens.Path(obj, {glm::vec3(1, 0, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 1)}, 0.9f)->SetLoops(-1); break;
    }
  }
  tweens.Update(1 / 60.0f, 1 / 60.0f);  // the first frame captures start values
  long before = g_allocs.load();
  long frames = 0;
  for (auto _ : state) {
    tweens.Update(1 / 60.0f, 1 / 60.0f);
    ++frames;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocs/frame"] = static_cast<double>(g_allocs.load() - before) / static_cast<double>(frames);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenUpdate)->Arg(16)->Arg(256);
