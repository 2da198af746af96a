// One desktop frame of the real game in a real window: the runtime's frame, the UI draw list,
// the renderer and the swap, on whatever GL the window gets (Mesa's llvmpipe under Xvfb here).
// The first level from a fresh start, its ropes swinging in, and their meshes uploaded every
// frame as in play. Real time and the whole process's CPU (llvmpipe's threads included), for
// the low and the high path. Run under X, e.g.
//   xvfb-run -a -s "-screen 0 1024x1450x24" build/default/bench/app/bench_window   (a 750 x 1334 window)
// Without a display it uses SDL's offscreen driver.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game_app.h"
#include "platform/engine/log.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/root.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/rope/rope_mesh_builder.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/camera.h"
#include "platform/scene/renderer.h"

namespace {

struct Desktop {
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<plat::render::Window> window;
  plat::gui::DrawList ui;

  Desktop() {
    plat::SetLogSink([](std::string_view) {});
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    snarlix_app::RegisterAllComponents();
    auto dir = std::filesystem::temp_directory_path() / "snarlix-bench-window";
    std::filesystem::remove_all(dir);
    plat::RuntimeDef def;
    def.headless = false;
    def.dataDir = dir.string();
    def.seed = 1;
    rt = std::make_unique<plat::Runtime>(def);
    rt->LoadScene("scenes/board");
    plat::render::WindowDef wd;
    wd.offscreen = !std::getenv("DISPLAY");
    wd.vsync = false;
    std::string error;
    window = plat::render::Window::Open(wd, error);
    if (window) window->SyncScreenSize(rt->engine());
  }
  static Desktop& Get() {
    static Desktop d;
    return d;
  }
};

void RunFrames(benchmark::State& state, plat::render::Quality quality) {
  Desktop& d = Desktop::Get();
  if (!d.window) {
    state.SkipWithError("no window");
    return;
  }
  plat::render::RendererDef def;
  def.quality = quality;
  def.keepFrame = false;
  plat::render::Renderer renderer(def);
  d.rt->scene().SetLowDetail(renderer.LowQuality());  // as the desktop shell does
  auto frame = [&] {
    d.window->PumpEvents(d.rt->input(), d.rt->engine());
    d.rt->Frame(plat::Runtime::kFixedStep);
    // Ropes that came to rest keep their meshes; in play they move, so every frame uploads them.
    for (plat::RopeMeshBuilder* rope : d.rt->scene().FindObjectsOfType<plat::RopeMeshBuilder>())
      if (rope->Renderer() && rope->Renderer()->mesh) rope->Renderer()->mesh->Touch();
    d.ui.Clear();
    d.rt->ui().BuildDrawList(d.ui);
    plat::render::FrameInput in;
    in.scene = &d.rt->scene();
    in.camera = plat::Camera::Main();
    in.ui = &d.ui;
    in.drawableWidth = d.window->DrawableWidth();
    in.drawableHeight = d.window->DrawableHeight();
    in.viewport = d.window->GameArea();
    renderer.RenderFrame(in);
    d.window->Swap();
    glFinish();  // the software rasteriser works on our time: count all of it
  };
  for (int i = 0; i < 3; ++i) frame();  // uploads and shader variants outside the timing
  for (auto _ : state) frame();
  state.counters["low"] = renderer.LowQuality();
  state.counters["width"] = d.window->DrawableWidth();
  state.counters["height"] = d.window->DrawableHeight();
}

void BM_DesktopFrameLow(benchmark::State& state) { RunFrames(state, plat::render::Quality::Low); }
void BM_DesktopFrameHigh(benchmark::State& state) { RunFrames(state, plat::render::Quality::High); }
BENCHMARK(BM_DesktopFrameLow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DesktopFrameHigh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
