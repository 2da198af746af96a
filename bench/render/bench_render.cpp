// CPU time of one rendered 750 x 1334 board frame with four ropes, on whatever GL the offscreen
// driver gives (Mesa's llvmpipe here). Peers side by side: the full frame, the frame whose rope
// meshes changed (as they do every frame in play: upload included), and the frame without
// multisampling or shadows (and with only one of them), to show what each costs, and the low path
// (at full and at half render scale). Times are wall
// clock; the CPU column is the whole process, llvmpipe's rasteriser threads included.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "../../tests/render/board_fixture.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

namespace {

struct Setup {
  std::unique_ptr<plat::render::Window> window;
  std::unique_ptr<plat::render::Renderer> renderer;
  snarlix_test::BoardFixture board;
  std::vector<plat::Mesh*> ropes;

  explicit Setup(const plat::render::RendererDef& def) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    plat::render::WindowDef wd;
    wd.offscreen = true;
    window = plat::render::Window::Open(wd, error);
    if (!window) return;
    renderer = std::make_unique<plat::render::Renderer>(def);
    for (int i = 1; i <= 4; ++i)
      ropes.push_back(board.scene.Find("Rope" + std::to_string(i))->GetComponent<plat::MeshRenderer>()->mesh.get());
  }
  void Frame() {
    renderer->RenderFrame(board.FrameIn(*window));
    glFinish();  // the software rasteriser works on our time: count all of it
  }
};

void RunFrames(benchmark::State& state, const plat::render::RendererDef& def, bool ropesChange) {
  Setup s(def);
  if (!s.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  s.Frame();  // first upload and shader warm-up outside the timing
  for (auto _ : state) {
    if (ropesChange)
      for (plat::Mesh* m : s.ropes) m->Touch();
    s.Frame();
  }
  state.counters["msaa"] = s.renderer->Samples();
}

plat::render::RendererDef High(int msaa, int shadow) {
  plat::render::RendererDef d;
  d.msaaSamples = msaa;
  d.shadowMapSize = shadow;
  return d;
}

// The low path as the window runs it: straight into the window's framebuffer.
plat::render::RendererDef Low(float scale) {
  plat::render::RendererDef d;
  d.quality = plat::render::Quality::Low;
  d.keepFrame = false;
  d.renderScale = scale;
  return d;
}

void BM_BoardFrame(benchmark::State& state) { RunFrames(state, {}, false); }
void BM_BoardFrameRopesChanged(benchmark::State& state) { RunFrames(state, {}, true); }
void BM_BoardFrameNoMsaaNoShadow(benchmark::State& state) { RunFrames(state, High(0, 0), true); }
void BM_BoardFrameMsaaOnly(benchmark::State& state) { RunFrames(state, High(4, 0), true); }
void BM_BoardFrameShadowOnly(benchmark::State& state) { RunFrames(state, High(0, 2048), true); }
void BM_BoardFrameLowPath(benchmark::State& state) { RunFrames(state, Low(1.0f), true); }
void BM_BoardFrameLowPathHalfScale(benchmark::State& state) { RunFrames(state, Low(0.5f), true); }

BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameRopesChanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameNoMsaaNoShadow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameMsaaOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameShadowOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameLowPath)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BoardFrameLowPathHalfScale)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
