#include "app/web_shell.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "platform/audio/web_audio.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/gui/text.h"
#include "platform/host/system_language.h"
#include "platform/host/web_host_backend.h"
#include "platform/render/frame_signature.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/camera.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_events.h"

namespace snarlix_app {

namespace {

using json = nlohmann::json;

// Where the data package puts things in the page's file system (see src/app/web/CMakeLists.txt).
constexpr const char* kAssetsDir = "/assets";
constexpr const char* kFontPath = "/fonts/ui.ttf";
constexpr long kFramesPerBatch = 30;

EM_JS(void, snarlix_page_event, (const char* type, const char* detailJson), {
  window.dispatchEvent(new CustomEvent(UTF8ToString(type), {detail : JSON.parse(UTF8ToString(detailJson))}));
});

EM_JS(void, snarlix_page_problem, (const char* message), {
  const text = UTF8ToString(message);
  if (typeof window['snarlixShowProblem'] === 'function') window['snarlixShowProblem'](text);
});

EM_JS(double, snarlix_ms_since_navigation, (), { return performance.now(); });

// WebGL reports "WebKit WebGL" as its renderer; the driver underneath (SwiftShader, llvmpipe or a
// GPU) is behind this extension, which Chromium and Firefox offer. malloc'ed.
EM_JS(char*, snarlix_unmasked_renderer, (), {
  let name = "";
  try {
    const gl = Module['canvas'].getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    if (info) name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL));
  } catch (e) {
  }
  const size = lengthBytesUTF8(name) + 1;
  const out = _malloc(size);
  stringToUTF8(name, out, size);
  return out;
});

plat::render::RendererDef RendererFor(const std::string& quality) {
  plat::render::RendererDef def;
  // No screenshots are read back in a page: the low path may draw straight to the canvas.
  def.keepFrame = false;
  if (quality == "low") {
    def.quality = plat::render::Quality::Low;
  } else if (quality == "high") {
    def.quality = plat::render::Quality::High;
  } else {
    char* name = snarlix_unmasked_renderer();
    const bool software = plat::render::IsSoftwareRenderer(name);
    std::free(name);
    def.quality = software ? plat::render::Quality::Low : plat::render::Quality::High;
  }
  return def;
}

void Notify(const char* type, const json& detail) { snarlix_page_event(type, detail.dump().c_str()); }

struct WebGame {
  WebOptions options;
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<plat::web::Canvas> canvas;
  std::unique_ptr<plat::render::Renderer> renderer;
  std::unique_ptr<plat::web::PageEvents> events;
  std::unique_ptr<ScriptDriver> reporter;  // the game's events, for the page
  plat::gui::DrawList ui;
  double lastMs = 0;
  float nextDt = 0;
  bool shown = false;
  bool over = false;
  std::uint64_t shownSignature = 0;  // what the canvas shows
  plat::render::ShownPlaces places;  // where its meshes stand in it
  long drawnFrames = 0;
  // Game logic time per frame (the runtime's frame, not the drawing), for the stats probe.
  long logicFrames = 0;
  double logicMsSum = 0, logicMsMax = 0;
};

WebGame* g_game = nullptr;

// Draws the frame when its picture changed (as the desktop shell does, a mesh's sub-pixel moves
// included): a canvas nobody draws into keeps showing its last frame, so an idle board costs no
// rendering. A resize changes the signature (and clears the canvas), so it is always redrawn.
void Draw(WebGame& g) {
  plat::Runtime& rt = *g.rt;
  g.ui.Clear();
  rt.ui().BuildDrawList(g.ui);
  plat::render::FrameInput in;
  in.scene = &rt.scene();
  in.camera = plat::Camera::Main();
  in.ui = &g.ui;
  in.drawableWidth = g.canvas->DrawableWidth();
  in.drawableHeight = g.canvas->DrawableHeight();
  in.viewport = g.canvas->GameArea();
  const std::uint64_t signature = plat::render::FrameSignature(in, &g.places);
  if (g.shown && signature == g.shownSignature) return;
  g.renderer->RenderFrame(in);
  g.shownSignature = g.places.FrameDrawn();
  ++g.drawnFrames;
}

void Stop(WebGame& g, const char* event) {
  g.over = true;
  emscripten_cancel_main_loop();
  Notify(event, json::object());
}

void ShowProblem(const std::string& line) {
  std::fprintf(stderr, "snarlix: %s\n", line.c_str());
  snarlix_page_problem(line.c_str());
}

void RunFrame(WebGame& g) {
  g.canvas->SyncSize(g.rt->engine());
  const double now = emscripten_get_now();
  const float realDt = g.lastMs > 0 ? static_cast<float>((now - g.lastMs) / 1000.0) : plat::Runtime::kFixedStep;
  g.lastMs = now;
  const long freezeAt = g.options.freezeAt;
  const bool frozen = freezeAt > 0 && g.rt->FramesRun() >= freezeAt;
  if (!frozen) {
    g.nextDt = g.options.fixedStep ? plat::Runtime::kFixedStep : realDt;
    // Frames of fixed time on their way to a freeze are a picture being prepared (as the
    // desktop's --screenshot frames are): several run per animation frame and only the last is
    // drawn, so a software-rendered browser gets there in a second rather than in a minute.
    const long batch = g.options.fixedStep && freezeAt > 0 ? std::min(kFramesPerBatch, freezeAt - g.rt->FramesRun()) : 1;
    for (long i = 0; i < batch && !g.reporter->QuitRequested(); ++i) {
      const double start = emscripten_get_now();
      g.reporter->Frames(1);
      const double logicMs = emscripten_get_now() - start;
      ++g.logicFrames;
      g.logicMsSum += logicMs;
      if (logicMs > g.logicMsMax) g.logicMsMax = logicMs;
    }
  }
  if (g.reporter->QuitRequested()) {
    Stop(g, "snarlix:quit");
    return;
  }
  Draw(g);
  if (!g.shown) {
    g.shown = true;
    Notify("snarlix:firstframe", snarlix_ms_since_navigation());
  }
}

void MainLoop(void* arg) {
  auto& g = *static_cast<WebGame*>(arg);
  if (g.over) return;
  // As on the desktop, bad data and anything unexpected end the game with one line; in a page
  // that line is also shown over the canvas.
  try {
    RunFrame(g);
  } catch (const std::exception& e) {
    ShowProblem(e.what());
    Stop(g, "snarlix:stopped");
  }
}

std::optional<std::uint64_t> ParseSeed(std::string_view s) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

WebOptions ParseWebOptions(int argc, char** argv) {
  WebOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0;
    const std::string_view value = hasValue ? std::string_view(argv[i + 1]) : std::string_view();
    auto number = [&](const char* what) -> std::optional<std::uint64_t> {
      auto v = ParseSeed(value);
      if (!v) plat::Log(std::string("web: ") + std::string(arg) + " needs " + what + "; ignored");
      return v;
    };
    if (arg == "--fixed-step") {
      o.fixedStep = true;
      if (hasValue) ++i;  // "?fixed-step=1" arrives as a value
      continue;
    }
    if (arg == "--seed") {
      o.seed = number("a whole number");
    } else if (arg == "--freeze-at") {
      if (auto n = number("a frame count"); n && *n < 1000000000) o.freezeAt = static_cast<long>(*n);
    } else if (arg == "--host") {
      o.host = std::string(value);
    } else if (arg == "--quality") {
      if (value == "auto" || value == "low" || value == "high") o.quality = std::string(value);
      else plat::Log("web: --quality must be auto, low or high; ignored");
    } else if (arg == "--language") {
      o.language = std::string(value);
    } else {
      plat::Log("web: unknown option " + std::string(arg) + "; ignored");
      if (hasValue) ++i;
      continue;
    }
    if (hasValue) ++i;
  }
  return o;
}

int StartWebGame(const WebOptions& options) {
  try {
    static WebGame game;
    g_game = &game;
    game.options = options;

    plat::RuntimeDef def;
    def.headless = false;
    def.assetsDir = kAssetsDir;
    def.seed = options.seed;
    def.host = !options.host.empty() ? options.host : (plat::JsHostBackend::PageHasHost() ? "js" : "sim");
    // The browser's language arrives as LANG (emscripten derives it from navigator.languages).
    def.engine.systemLanguage = options.language.empty() ? plat::SystemLanguageFromEnvironment() : options.language;
    plat::gui::TextEngine::SetSharedFontPath(kFontPath);

    std::string error;
    game.canvas = plat::web::Canvas::Open(plat::web::CanvasDef{}, error);
    if (!game.canvas) {
      ShowProblem(error);
      return 1;
    }
    game.renderer = std::make_unique<plat::render::Renderer>(RendererFor(options.quality));
    plat::AudioPlayer::Install(std::make_unique<plat::WebAudioPlayer>());

    RegisterAllComponents();
    game.rt = std::make_unique<plat::Runtime>(def);
    game.rt->scene().SetLowDetail(game.renderer->LowQuality());
    game.rt->LoadScene("scenes/board");
    game.canvas->SyncSize(game.rt->engine());
    game.events = std::make_unique<plat::web::PageEvents>(*game.canvas, game.rt->input(), game.rt->engine());
    DriverHooks hooks;
    hooks.frame = [] { g_game->rt->Frame(g_game->nextDt); };
    hooks.sink = [](const std::string& line) { snarlix_page_event("snarlix:event", line.c_str()); };
    game.reporter = std::make_unique<ScriptDriver>(std::move(hooks));
  } catch (const std::exception& e) {
    ShowProblem(e.what());
    return dynamic_cast<const plat::DataError*>(&e) ? 2 : 70;
  }
  // The browser calls MainLoop at its display's rate; main() returns at once and the game's
  // objects live on (they are static), as the page does.
  emscripten_set_main_loop_arg(MainLoop, g_game, 0, 0);
  return 0;
}

}  // namespace snarlix_app

// Probes for the page and its tests (window.snarlix in the page's script): where things are on
// the screen and how long the game's logic takes.
extern "C" {

// A JSON answer, valid until the next call: "stats", "point:K" (floor point K) and
// "ui:Window/object" (the centre of a showing UI object) give {"x":..,"y":..} in CSS pixels of
// the canvas; null when there is no such thing.
EMSCRIPTEN_KEEPALIVE const char* snarlix_probe(const char* what) {
  using snarlix_app::g_game;
  nlohmann::json out = nullptr;
  const std::string_view w = what ? what : "";
  if (g_game && g_game->rt && g_game->canvas) {
    auto& g = *g_game;
    if (w == "stats") {
      out = {{"frames", g.rt->FramesRun()},
             {"drawn", g.drawnFrames},
             {"logicMsMean", g.logicFrames ? g.logicMsSum / static_cast<double>(g.logicFrames) : 0.0},
             {"logicMsMax", g.logicMsMax},
             // Real milliseconds of logic per second of game time: under 1000 the logic keeps up
             // with 60 fixed steps a second whatever the drawing rate.
             {"logicMsPerGameSecond", g.rt->engine().UnscaledTime() > 0
                                          ? g.logicMsSum / static_cast<double>(g.rt->engine().UnscaledTime())
                                          : 0.0},
             {"drawable", {g.canvas->DrawableWidth(), g.canvas->DrawableHeight()}},
             {"paused", g.rt->engine().IsPaused()}};
    } else if (w.rfind("point:", 0) == 0) {
      try {
        glm::vec2 css = g.canvas->ToCss(g.reporter->PointScreen(std::stoi(std::string(w.substr(6)))));
        out = {{"x", css.x}, {"y", css.y}};
      } catch (const std::exception&) {
      }
    } else if (w.rfind("ui:", 0) == 0) {
      // The centre of a UI object by its path ("MainView/btnShop"), when it is showing.
      plat::gui::Root& root = g.rt->ui();
      plat::gui::GObject* o = root.FindByPath(w.substr(3), nullptr);
      for (plat::gui::GObject* up = o; up; up = up->Parent())
        if (!up->IsShown()) o = nullptr;
      if (o) {
        const plat::gui::Xform x = o->LocalToRoot();
        glm::vec2 topLeft = root.RootToScreen(x.Apply(o->Size() * 0.5f));
        // RootToScreen gives top-left-origin pixels of the game area.
        glm::vec2 css = g.canvas->ToCss({topLeft.x, static_cast<float>(g.canvas->GameArea().height) - topLeft.y});
        out = {{"x", css.x}, {"y", css.y}};
      }
    }
  }
  static std::string text;
  text = out.dump();
  return text.c_str();
}
}
