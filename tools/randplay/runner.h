// Runs of the randomized player: exploring (choose a step, play it, check every rule) and
// replaying a fixed list, and the delta debugging that shortens a failing list to the steps that
// still make the same rule fail.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "checker.h"
#include "session.h"
#include "steps.h"

namespace randplay {

struct Failure {
  std::size_t step = 0;  // index of the step after which the rule failed
  Violation violation;
};

struct RunResult {
  std::vector<Step> steps;  // the steps played, the failing one last
  std::optional<Failure> failure;
  long frames = 0;
  // How far the run got: wins of normal levels and of challenges, and every window it saw.
  int wins = 0, challengeWins = 0, restarts = 0;
  std::set<std::string> windows;
  CheckCounts checks;
};

// Rules the run does not report (known open faults); their violations are counted apart.
using Ignored = std::set<std::string>;

// Starts the game on an empty `def.dataDir` and plays `count` chosen steps (stops at the first
// reported violation).
RunResult Explore(const SessionDef& def, long count, std::uint64_t chooserSeed, const Ignored& ignored,
                  long& ignoredCount);
// Starts the game on an empty `def.dataDir` and plays `steps` (stops at the first violation).
// With `trace`, each step and the events it caused are printed.
RunResult Replay(const SessionDef& def, const std::vector<Step>& steps, const Ignored& ignored, bool trace = false);
// The shortest list found (by delta debugging, at most `maxReplays` replays) that still fails
// `rule` when replayed.
std::vector<Step> Shrink(const SessionDef& def, std::vector<Step> steps, const std::string& rule, const Ignored& ignored,
                         int maxReplays);

}  // namespace randplay
