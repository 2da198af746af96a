// The game as a program: what main() parsed, and the one entry point that sets up the runtime,
// loads the board and runs the chosen mode (window, headless frames, script, autoplay,
// screenshot).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace snarlix_app {

struct Options {
  bool headless = false;
  long frames = 0;
  std::string script;
  long autoplay = 0;
  bool autoplayChallenges = false;
  int autoplayPutBacks = 0;
  std::optional<std::uint64_t> seed;
  std::string dataDir;
  std::string host = "sim";
  std::string screenshot;
  std::string language;
  bool fullscreen = false;
  std::optional<bool> colourSafe;  // given: stored as the player's setting before the board loads
  std::string quality = "auto";  // auto | low | high: the render path
  float renderScale = 1.0f;      // 0.25..1
};

// Registers every component type the scene files may name (platform and game). Idempotent.
void RegisterAllComponents();

// Runs the game; returns the process exit code: 0, 1 when no window can be opened, 2 for bad data
// or a bad script (one line), 64 for a command-line mistake, 70 for any other failure (one line).
int Run(const Options& options);

}  // namespace snarlix_app
