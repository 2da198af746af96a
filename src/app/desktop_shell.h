// The desktop shell: the game in an SDL2 window with the OpenGL renderer and SDL2 sound.
//
// Each frame: OS events become input and pause state, the runtime runs one frame of real time,
// the renderer draws the scene and the UI, the window swaps (vsync; without it the loop sleeps
// to the engine's target frame rate). Minimised, the game waits for events and runs no frames.
//
// Screenshot mode renders `frames` frames of exactly 1/60 s each into a hidden window (SDL's
// offscreen driver when there is no display) and writes the last one as a PNG; no sound.
#pragma once

#include <string>

#include "platform/render/renderer.h"

namespace plat {
class Runtime;
}

namespace snarlix_app {

struct DesktopOptions {
  bool fullscreen = false;
  std::string screenshot;  // a PNG path: screenshot mode
  long frames = 1;         // screenshot mode: frames to run; the last is written
  // Auto: the low render path on a software GL driver, the high one elsewhere.
  plat::render::Quality quality = plat::render::Quality::Auto;
  float renderScale = 1.0f;  // 0.25..1
};

// The process exit code: 0 when the window was closed or the game quit (or the screenshot was
// written); 1 with one line on stderr when no window can be opened ("... run with --headless")
// or the screenshot cannot be written. Bad data thrown by the game passes through to the caller.
int RunDesktop(plat::Runtime& runtime, const DesktopOptions& options);

}  // namespace snarlix_app
