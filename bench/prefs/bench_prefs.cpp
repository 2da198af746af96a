// What a durable preference write costs (one transaction, WAL fsynced) next to a read (the
// in-memory copy). The store is opened on a temporary folder on the same disk as $TMPDIR.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/prefs.h"

namespace fs = std::filesystem;

namespace {

struct TempStore {
  fs::path dir;
  std::unique_ptr<plat::PrefStore> store;
  TempStore() {
    std::string tmpl = (fs::temp_directory_path() / "snarlix-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    store = plat::PrefStore::Open(dir.string());
    // About as many keys as the game keeps.
    for (int i = 0; i < 60; ++i) store->SetInt("key" + std::to_string(i), i);
  }
  ~TempStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_DurableSetInt(benchmark::State& state) {
  TempStore t;
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t.store->SetInt("golds", ++v));
}
BENCHMARK(BM_DurableSetInt)->Unit(benchmark::kMicrosecond);

void BM_DurableSetString(benchmark::State& state) {
  TempStore t;
  // Alternate two values: rewriting an identical value leaves no page dirty and costs no sync.
  const char* texts[] = {"2026-12-22 19:30:00", "2026-12-23 08:01:59"};
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t.store->SetString("click3", texts[++n & 1]));
}
BENCHMARK(BM_DurableSetString)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  TempStore t;
  for (auto _ : state) benchmark::DoNotOptimize(t.store->GetInt("key42", 0));
}
BENCHMARK(BM_GetInt);

void BM_GetIntMissing(benchmark::State& state) {
  TempStore t;
  for (auto _ : state) benchmark::DoNotOptimize(t.store->GetInt("absent", 7));
}
BENCHMARK(BM_GetIntMissing);

}  // namespace
