/*
 * Turns the parsed options into one run of the game and an exit code. The data folder is locked
 * and the runtime built from the options, then the board scene loads and one of three paths takes
 * over: headless frames, a screenshot or the window. A script or an autoplay goes through the same
 * driver whether it runs headless or ahead of a screenshot. The runtime is passed by reference
 * down each path, and a quit request on its engine is what ends the headless loop early. Errors
 * thrown on the way become one line on stderr and a nonzero code.
 */
#include "app/game_app.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <mutex>

#include "app/autoplay.h"
#include "app/data_dir_lock.h"
#include "app/script.h"
#include "app/script_driver.h"
#include "app/stop_signals.h"
#include "board/register_board_components.h"
#include "game/register_game.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "platform/host/system_language.h"
#include "platform/pool/effect_pool.h"
#include "platform/rope/rope_solver.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/ui_components.h"
#include "player/android_helper.h"
#include "player/language_manager.h"
#include "player/my_game_info.h"
#include "ui/register_ui.h"
#ifdef SNARLIX_HAS_DESKTOP
#include "app/desktop_shell.h"
#endif

namespace snarlix_app {

// The once flag lets the game be run again in one process without registering the components
// twice.
void RegisterAllComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::RegisterPoolComponents();
    plat::RegisterRopeComponents();
    plat::RegisterUiSceneComponents();
    RegisterBoardComponents();
    RegisterGameModule();
    RegisterAndroidHelperComponent();
    RegisterLanguageComponents();
    RegisterUiModule();
  });
}

namespace {

// A variable that is set but empty counts as unset. A named SDL video driver is enough by itself,
// since SDL may then need no display server.
bool HasDisplay() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* s = std::getenv(v); s && *s) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

// One headless frame; a stop signal that arrived is this frame's quit.
void HeadlessFrame(plat::Runtime& rt) {
  // The signal is looked at after the frame, so the frame in progress completes and the loop in
  // RunHeadless stops before the next one.
  rt.Frame(plat::Runtime::kFixedStep);
  if (StopSignal() != 0) rt.engine().RequestQuit();
}

DriverHooks HeadlessHooks(plat::Runtime& rt) {
  DriverHooks hooks;
  hooks.frame = [&rt] { HeadlessFrame(rt); };
  // Flushed per line, so a program reading through a pipe sees each result as it happens.
  hooks.sink = [](const std::string& line) { std::printf("%s\n", line.c_str()), std::fflush(stdout); };
  hooks.click = [&rt](const std::string& path) {
    auto r = rt.ui().ClickByPath(path);
    if (!r) throw ScriptError(r.error);
    return true;
  };
  return hooks;
}

bool Driven(const Options& o) { return !o.script.empty() || o.autoplay > 0; }

// The script or the autoplay, in frames of 1/60 s, then `thenFrames` more frames unless the game
// quit; the script's or the autoplay's exit code.
int RunDriven(plat::Runtime& rt, const Options& o, long thenFrames) {
  ScriptDriver driver(HeadlessHooks(rt));
  int code = 0;
  if (!o.script.empty()) {
    driver.RunText(ReadScriptSource(o.script), ScriptOrigin(o.script));
  } else {
    AutoplayDef def;
    def.levels = static_cast<int>(o.autoplay);
    def.challenges = o.autoplayChallenges;
    def.putBacks = o.autoplayPutBacks;
    code = RunAutoplay(def, driver);
  }
  // RunScreenshot passes 0 here, because its own N frames must be rendered by the desktop shell.
  if (thenFrames > 0) driver.Frames(static_cast<int>(thenFrames));
  return code;
}

int RunHeadless(plat::Runtime& rt, const Options& o) {
  if (Driven(o)) return RunDriven(rt, o, o.frames);
  // 600 frames of 1/60 s are ten seconds of game time.
  long frames = o.frames > 0 ? o.frames : 600;
  for (long i = 0; i < frames && !rt.engine().QuitRequested(); ++i) HeadlessFrame(rt);
  return 0;
}

#ifdef SNARLIX_HAS_DESKTOP
DesktopOptions DesktopFor(const Options& o) {
  DesktopOptions d;
  d.quality = o.quality == "low"    ? plat::render::Quality::Low
              : o.quality == "high" ? plat::render::Quality::High
                                    : plat::render::Quality::Auto;
  d.renderScale = o.renderScale;
  return d;
}

int RunScreenshot(plat::Runtime& rt, const Options& o) {
  int code = 0;
  if (Driven(o)) {
    code = RunDriven(rt, o, 0);
    if (rt.engine().QuitRequested()) {
      std::fprintf(stderr, "snarlix: the game quit during the %s; no screenshot written\n",
                   o.script.empty() ? "autoplay" : "script");
      return 1;
    }
  }
  DesktopOptions d = DesktopFor(o);
  d.screenshot = o.screenshot;
  d.frames = o.frames;
  const int shot = RunDesktop(rt, d);
  // A failed screenshot outranks the driven run's code; with the PNG written, a lost autoplay
  // still returns 1.
  return shot != 0 ? shot : code;
}
#endif

// A second game started on a folder another one is playing on plays without saving: written
// beside the first, each game's save would overwrite the other's progress.
std::unique_ptr<DataDirLock> HoldDataDir(plat::RuntimeDef& def) {
  // Must run before the runtime is built from def, or clearing saveProgress would come too late.
  // An Unlockable folder gives a null lock and leaves saving on.
  const std::string dir = def.DataFolder();
  DataDirLock::Outcome outcome{};
  auto lock = DataDirLock::Take(dir, outcome);
  if (outcome == DataDirLock::Outcome::Busy) {
    plat::Log("Preferences: " + dir + " is in use by another running game; progress will not be saved this run");
    def.saveProgress = false;
  }
  return lock;
}

int RunGame(const Options& o) {
  plat::RuntimeDef def;
  // With --script and --screenshot together o.headless is true, yet def.headless is false because
  // rendering is needed; windowed is false too, so the display check is skipped.
  def.headless = o.headless && o.screenshot.empty();
  def.dataDir = o.dataDir;
  def.host = o.host;
  def.seed = o.seed;
  def.engine.systemLanguage = o.language.empty() ? plat::SystemLanguageFromEnvironment() : o.language;

  bool windowed = !o.headless && o.screenshot.empty();
  if (windowed && !HasDisplay()) {
    std::fprintf(stderr, "snarlix: no display found (DISPLAY/WAYLAND_DISPLAY unset); run with --headless\n");
    return 1;
  }
#ifndef SNARLIX_HAS_DESKTOP
  if (!def.headless) {
    std::fprintf(stderr, "snarlix: this build has no window support; run with --headless\n");
    return 1;
  }
#endif
  if (def.headless) CatchStopSignals();
  RegisterAllComponents();
  // Declared before rt, so it is destroyed after it and the folder stays locked while the runtime
  // shuts down.
  const std::unique_ptr<DataDirLock> folder = HoldDataDir(def);
  plat::Runtime rt(def);
  // Without either colour flag the optional is empty and the stored setting stays as it was.
  if (o.colourSafe) MyGameInfo::Instance().SetIsColourSafe(*o.colourSafe ? 1 : 0);
  rt.LoadScene("scenes/board");
  if (def.headless) return RunHeadless(rt, o);
#ifdef SNARLIX_HAS_DESKTOP
  if (!o.screenshot.empty()) return RunScreenshot(rt, o);
  DesktopOptions d = DesktopFor(o);
  d.fullscreen = o.fullscreen;
  return RunDesktop(rt, d);
#else
  return 1;
#endif
}

}  // namespace

int Run(const Options& o) {
  try {
    return RunGame(o);
  } catch (const plat::DataError& e) {
    std::fprintf(stderr, "snarlix: %s\n", e.what());
    return 2;
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "snarlix: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    // Anything else (a host that cannot start, a failed allocation, ...) still ends with one line
    // and an exit code rather than an abort.
    std::fprintf(stderr, "snarlix: %s\n", e.what());
    return 70;
  } catch (...) {
    std::fprintf(stderr, "snarlix: an unknown error stopped the game\n");
    return 70;
  }
}

}  // namespace snarlix_app
