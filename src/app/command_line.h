// The command line of the snarlix program, read into the app's Options (main.cpp's one job, in a
// library so the fuzz harness can feed it garbage).
#pragma once

#include <optional>

#include "app/game_app.h"

namespace snarlix_app {

// Mistakes on the command line end the program with this code (sysexits' EX_USAGE).
inline constexpr int kUsageError = 64;

// Reads argv into `o`. Nullopt: run the game with it. Otherwise the program's exit code: 0 after
// --help or --version (printed), kUsageError after the one message on a mistake. Never throws.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& o);

}  // namespace snarlix_app
