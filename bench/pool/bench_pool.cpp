// One frame of the biggest effect (the win confetti) and of the chest loop, and proof that a
// playing effect does not allocate: the "allocs/frame" counter must read 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"
#include "platform/pool/effect_pool.h"
#include "platform/pool/particle_burst.h"
#include "platform/scene/scene.h"

static void BM_EffectFrame(benchmark::State& state, const char* effect) {
  plat::Engine engine;
  plat::Scene scene;
  plat::TweenManager tweens;
  plat::RegisterPoolComponents();
  auto* pool = scene.CreateObject("Effects").AddComponent<plat::EffectPool>();
  auto& obj = pool->Spawn(effect, glm::vec3(0), glm::vec3(-90, 0, 0));
  std::vector<plat::ParticleBurst*> bursts;
  obj.GetComponentsInChildren(bursts);
  auto frame = [&] {
    for (auto* b : bursts) b->Step(1 / 60.0f);
  };
  for (int i = 0; i < 90; ++i) frame();  // one whole cycle: every burst has sized its buffer
  long before = g_allocs.load();
  long frames = 0;
  for (auto _ : state) {
    if (++frames % 90 == 0)  // replay the first 1.5 s over and over
      for (auto* b : bursts) b->Restart();
    frame();
  }
  state.counters["allocs/frame"] = static_cast<double>(g_allocs.load() - before) / static_cast<double>(frames);
}
BENCHMARK_CAPTURE(BM_EffectFrame, shengli, "effect_shengli");
BENCHMARK_CAPTURE(BM_EffectFrame, baoxiangxx, "effect_baoxiangxx");
