#include "app/desktop_shell.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/audio/sdl_audio.h"
#include "platform/engine/log.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/root.h"
#include "platform/render/frame_signature.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/camera.h"

namespace snarlix_app {

namespace {

// The SDL backend is installed for the run and the silent one put back afterwards, so the
// device closes before SDL shuts down, also when the game throws.
struct SoundForRun {
  explicit SoundForRun(bool on) {
    if (on) plat::AudioPlayer::Install(std::make_unique<plat::SdlAudioPlayer>());
  }
  ~SoundForRun() { plat::AudioPlayer::Install(nullptr); }
  SoundForRun(const SoundForRun&) = delete;
  SoundForRun& operator=(const SoundForRun&) = delete;
};

// What the renderer reads this frame; `ui` is rebuilt from the UI toolkit.
plat::render::FrameInput FrameFor(plat::Runtime& rt, const plat::render::Window& window, plat::gui::DrawList& ui) {
  ui.Clear();
  rt.ui().BuildDrawList(ui);
  plat::render::FrameInput in;
  in.scene = &rt.scene();
  in.camera = plat::Camera::Main();
  in.ui = &ui;
  in.drawableWidth = window.DrawableWidth();
  in.drawableHeight = window.DrawableHeight();
  in.viewport = window.GameArea();
  return in;
}

// For the start-up benchmark (bench/desktop/first_frame.sh): the wall clock when the first frame
// was presented, and the CPU time spent until then (the whole process, and the main thread, whose
// work is what the start waits for), on stderr, when SNARLIX_REPORT_FIRST_FRAME is set.
void ReportFirstFrame() {
  if (!std::getenv("SNARLIX_REPORT_FIRST_FRAME")) return;
  glFinish();
  auto ns = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  };
  std::fprintf(stderr, "first frame presented at %lld ns, cpu %lld ns, main thread cpu %lld ns\n", ns(CLOCK_REALTIME),
               ns(CLOCK_PROCESS_CPUTIME_ID), ns(CLOCK_THREAD_CPUTIME_ID));
}

}  // namespace

int RunDesktop(plat::Runtime& rt, const DesktopOptions& options) {
  const bool screenshot = !options.screenshot.empty();
  plat::render::WindowDef def;
  def.fullscreen = options.fullscreen;
  def.offscreen = screenshot;
  std::string error;
  std::unique_ptr<plat::render::Window> window = plat::render::Window::Open(def, error);
  if (!window) {
    std::fprintf(stderr, "snarlix: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<plat::render::Renderer> renderer;
  try {
    plat::render::RendererDef rdef;
    rdef.quality = options.quality;
    rdef.renderScale = options.renderScale;
    rdef.keepFrame = screenshot;
    renderer = std::make_unique<plat::render::Renderer>(rdef);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "snarlix: %s; run with --headless\n", e.what());
    return 1;
  }
  if (!screenshot && options.quality == plat::render::Quality::Auto && renderer->LowQuality())
    plat::Log("render: low quality path for " + renderer->GlRenderer() + " (--quality high overrides)");
  rt.scene().SetLowDetail(renderer->LowQuality());
  plat::Engine& engine = rt.engine();
  window->SyncScreenSize(engine);
  SoundForRun sound(!screenshot);
  plat::gui::DrawList ui;

  if (screenshot) {
    const long frames = options.frames > 0 ? options.frames : 1;
    for (long i = 0; i < frames; ++i) {
      window->PumpEvents(rt.input(), engine);
      rt.Frame(plat::Runtime::kFixedStep);
      renderer->RenderFrame(FrameFor(rt, *window, ui));
    }
    int w = 0, h = 0;
    const auto pixels = renderer->ReadPixels(w, h);
    if (!plat::render::WritePng(options.screenshot, w, h, pixels)) {
      std::fprintf(stderr, "snarlix: cannot write the screenshot %s\n", options.screenshot.c_str());
      return 1;
    }
    return 0;
  }

  if (!window->VsyncActive()) plat::Log("desktop: no vsync; pacing frames by the clock");
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  std::uint64_t shown = 0;  // the signature of the frame the window shows
  plat::render::ShownPlaces places;  // where its meshes stand in it
  while (true) {
    if (!window->PumpEvents(rt.input(), engine) || engine.QuitRequested()) break;
    if (window->Minimized()) {
      // Nothing to see: sleep until the window comes back, and do not count the time away as a
      // frame (the runtime clamps long frames anyway).
      SDL_WaitEventTimeout(nullptr, 200);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    window->SyncScreenSize(engine);  // moving to a display of another pixel density changes it silently
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    rt.Frame(dt);
    // The game runs every frame (its clocks, tweens and ropes); the picture is drawn only when it
    // changed. An idle board keeps showing the last frame and the loop sleeps in the event queue.
    const plat::render::FrameInput in = FrameFor(rt, *window, ui);
    const std::uint64_t signature = plat::render::FrameSignature(in, &places);
    const bool redraw = window->TakeRedrawRequest();
    const bool draw = redraw || signature != shown;
    if (draw) {
      renderer->RenderFrame(in);
      window->Swap();
      if (shown == 0) ReportFirstFrame();
      shown = places.FrameDrawn();
    }
    if (!draw || !window->VsyncActive()) {
      const int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60;
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      const double budget = 1.0 / fps;
      // Input wakes the loop at once; otherwise the next frame starts on time.
      if (spent < budget) SDL_WaitEventTimeout(nullptr, static_cast<int>((budget - spent) * 1000.0));
    }
  }
  return 0;
}

}  // namespace snarlix_app
