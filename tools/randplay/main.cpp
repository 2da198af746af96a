// randplay: the randomized player. Plays the headless game with random valid input over a range
// of seeds and checks the game's rules after every step (see checker.h); a violation prints the
// seed, the rule and a shortened list of steps that reproduces it. See README.md.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <CLI/CLI.hpp>

#include "kill_run.h"
#include "runner.h"

namespace {

using randplay::SessionDef;

// Seeds pick the platform and the save the run starts from, so a range of seeds covers both
// platforms and the early levels, the first challenges and the end of the table.
SessionDef DefForSeed(std::uint64_t seed, const std::string& dataRoot) {
  // The definition follows from the seed and the data root alone, so --replay with the same --seed
  // rebuilds the platform, start save and focus a step list was found with.
  SessionDef d;
  d.seed = seed;
  // Platform, level and focus read separate bits of the seed, so 16 consecutive seeds give each
  // combination once. Seed 5 is android (odd), starts at level 29 (5 / 2 = 2) and is focused (5 /
  // 8 = 0). Seed 10 is desktop, starts at level 9 (10 / 2 = 5, 5 % 4 = 1) and is mostly random (10
  // / 8 = 1).
  d.android = seed % 2 == 1;
  static const int kLevels[] = {1, 9, 29, 78};
  d.startLevel = kLevels[(seed / 2) % 4];
  d.startGold = d.startLevel > 1 ? 3000 : 0;
  // Half the seeds play with a purpose (most wins and windows), half mostly at random.
  d.focus = (seed / 8) % 2 == 0 ? 0.5 : 0.15;
  // Explore, Replay and KillRun each delete this folder before they play, so nothing worth keeping
  // belongs in it.
  d.dataDir = dataRoot + "/seed-" + std::to_string(seed);
  return d;
}

std::string Describe(const SessionDef& d) {
  return std::string(d.android ? "android" : "desktop") + ", from level " + std::to_string(d.startLevel) +
         (d.focus >= 0.5 ? ", focused" : ", mostly random");
}

void PrintSteps(const std::vector<randplay::Step>& steps, std::ostream& out) {
  for (const auto& s : steps) out << randplay::FormatStep(s) << "\n";
}

}  // namespace

// Three modes share the options: --replay comes first, then --kills above 0, and otherwise the
// seeds are explored. The exit code is 0 without a reported violation, 1 with one and 2 when the
// replay file cannot be read; for bad options or --help, CLI11_PARSE returns from here itself.
int main(int argc, char** argv) {
  CLI::App cli{"randplay - the randomized player: random valid input, every rule checked after every step", "randplay"};
  std::uint64_t first = 1, count = 4;
  long steps = 5000;
  std::string dataRoot = "randplay-data";
  std::string replayFile;
  std::uint64_t replaySeed = 1;
  std::vector<std::string> ignoredList;
  int shrinkReplays = 150;
  bool keepGoing = false, trace = false;
  int kills = 0;
  cli.add_option("--first-seed", first, "First seed (default 1)");
  cli.add_option("--seeds", count, "How many seeds, from the first (default 4)");
  cli.add_option("--steps", steps, "Steps per seed (default 5000)");
  cli.add_option("--data-dir", dataRoot, "Folder for the runs' saves, one subfolder per seed (emptied first)");
  cli.add_option("--replay", replayFile, "Replay a step list (as printed for a failure) instead of exploring");
  cli.add_option("--seed", replaySeed, "The seed the replayed list was found with (platform and start save)");
  cli.add_option("--ignore", ignoredList, "Do not report this rule (a known open fault); counted apart");
  cli.add_option("--shrink-replays", shrinkReplays, "Most replays spent shortening a failing list (default 150)");
  cli.add_flag("--trace", trace, "With --replay: print every step and the events it caused");
  cli.add_option("--kills", kills,
                 "The kill variant: per seed, this many child processes play and are killed with SIGKILL at a "
                 "random moment; after each the save must reopen cleanly and keep its rules");
  cli.add_flag("--keep-going", keepGoing, "After a violation go on with the next seeds (long runs)");
  CLI11_PARSE(cli, argc, argv);
  randplay::Ignored ignored(ignoredList.begin(), ignoredList.end());

  if (!replayFile.empty()) {
    std::ifstream in(replayFile);
    if (!in) {
      std::fprintf(stderr, "randplay: %s cannot be read\n", replayFile.c_str());
      return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The list holds the steps but not the platform or the start save, so another --seed can play
    // them against a different game.
    SessionDef def = DefForSeed(replaySeed, dataRoot);
    randplay::RunResult r = randplay::Replay(def, randplay::ParseSteps(text), ignored, trace);
    if (!r.failure) {
      std::printf("replay: %zu steps, no violation\n", r.steps.size());
      return 0;
    }
    // The failure's step index counts from 0, hence the + 1. Replay stops at the failing step, so
    // the last entry of r.steps is the one to name.
    std::printf("replay: violation after step %zu (%s): %s: %s\n", r.failure->step + 1,
                randplay::FormatStep(r.steps.back()).c_str(), r.failure->violation.rule.c_str(),
                r.failure->violation.detail.c_str());
    return 1;
  }

  if (kills > 0) {
    long violationsFound = 0, killsDone = 0, childSteps = 0;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
      SessionDef def = DefForSeed(seed, dataRoot);
      // KillRun adds the kill number to this value for each child. The factor keeps neighbouring
      // seeds apart: seed 1 gives 7936 and seed 2 gives 15855, so their children share no chooser
      // seed unless a run has more than 7919 kills.
      randplay::KillResult r = randplay::KillRun(def, kills, seed * 7919 + 17);
      // Added before the violation is looked at, so a seed that ends early still counts. Children
      // report only every 16th round of choices, so the step total is a lower bound.
      killsDone += r.kills;
      childSteps += r.childSteps;
      if (r.violation) {
        ++violationsFound;
        std::printf("seed %llu (%s): VIOLATION of \"%s\" after kill %d: %s\n", static_cast<unsigned long long>(seed),
                    Describe(def).c_str(), r.violation->rule.c_str(), r.atKill, r.violation->detail.c_str());
        if (!keepGoing) break;
      } else {
        std::printf("seed %llu (%s): %d kills (about %ld steps played), the save reopened sound every time\n",
                    static_cast<unsigned long long>(seed), Describe(def).c_str(), r.kills, r.childSteps);
      }
      std::fflush(stdout);
    }
    std::printf("randplay --kills: %ld kills, about %ld steps, %ld violation%s\n", killsDone, childSteps,
                violationsFound, violationsFound == 1 ? "" : "s");
    return violationsFound == 0 ? 0 : 1;
  }

  long totalSteps = 0, totalFrames = 0, violations = 0, ignoredCount = 0;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    SessionDef def = DefForSeed(seed, dataRoot);
    // ignoredCount goes in by reference and grows over all the seeds; the replays that Shrink
    // makes later do not add to it.
    randplay::RunResult r = randplay::Explore(def, steps, seed * 7919 + 17, ignored, ignoredCount);
    totalSteps += static_cast<long>(r.steps.size());
    totalFrames += r.frames;
    std::string reached;
    for (const auto& w : r.windows) reached += " " + w;
    if (!r.failure) {
      std::printf(
          "seed %llu (%s): %zu steps, %ld frames, %d wins, %d challenge wins, windows:%s; checked %ld lifts, %ld gold "
          "changes, %ld level changes, %ld reopens; no violation\n",
          static_cast<unsigned long long>(seed), Describe(def).c_str(), r.steps.size(), r.frames, r.wins, r.challengeWins,
          reached.c_str(), r.checks.lifts, r.checks.goldChanges, r.checks.levelSteps, r.checks.reopens);
      std::fflush(stdout);
      continue;
    }
    ++violations;
    const randplay::Failure& f = *r.failure;
    std::printf("seed %llu (%s): VIOLATION of \"%s\" after step %zu (%s): %s\n", static_cast<unsigned long long>(seed),
                Describe(def).c_str(), f.violation.rule.c_str(), f.step + 1, randplay::FormatStep(r.steps.back()).c_str(),
                f.violation.detail.c_str());
    // Puts the violation on the screen before the shortening, which may take up to shrinkReplays
    // replays.
    std::fflush(stdout);
    std::vector<randplay::Step> shortList = randplay::Shrink(def, r.steps, f.violation.rule, ignored, shrinkReplays);
    // The file lies beside the seed's data folder, not in it, because each replay deletes that
    // folder: seed 3 gives randplay-data/seed-3.steps by default.
    const std::string file = dataRoot + "/seed-" + std::to_string(seed) + ".steps";
    // This temporary stream closes at the end of the statement, so the header is written before
    // the second stream appends the list. Opening it without append mode also drops a list left by
    // an earlier run.
    std::ofstream(file) << "# randplay --replay " << file << " --seed " << seed << "\n# " << f.violation.rule << ": "
                        << f.violation.detail << "\n";
    {
      std::ofstream out(file, std::ios::app);
      PrintSteps(shortList, out);
    }
    std::printf("  shortened to %zu steps (replay: randplay --replay %s --seed %llu):\n", shortList.size(), file.c_str(),
                static_cast<unsigned long long>(seed));
    std::ostringstream list;
    PrintSteps(shortList, list);
    std::istringstream lines(list.str());
    for (std::string line; std::getline(lines, line);) std::printf("    %s\n", line.c_str());
    std::fflush(stdout);
    if (!keepGoing) break;
  }
  std::printf("randplay: %ld steps, %ld frames, %ld violation%s", totalSteps, totalFrames, violations,
              violations == 1 ? "" : "s");
  if (!ignored.empty()) std::printf(", %ld of ignored rules", ignoredCount);
  std::printf("\n");
  // Ignored violations appear only in the count above and do not change the exit code.
  return violations == 0 ? 0 : 1;
}
