// The kill variant of the randomized player: a child process plays random steps on the data
// folder and is killed with SIGKILL at a random moment (no teardown, no flush: a phone that
// kills the app); then the game starts again on the same folder and the save must open cleanly
// and keep the rules a save keeps at any moment (gold, agree). Repeated `kills` times per seed.
#pragma once

#include <cstdint>
#include <optional>

#include "runner.h"

namespace randplay {

struct KillResult {
  int kills = 0;       // children killed while they played
  long childSteps = 0; // steps the children reported before they were killed (lower bound)
  std::optional<Violation> violation;
  int atKill = 0;      // which kill it followed, from 1
};

KillResult KillRun(const SessionDef& def, int kills, std::uint64_t chooserSeed);

}  // namespace randplay
