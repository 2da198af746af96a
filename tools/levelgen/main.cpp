// levelgen: writes the level sheets, their solutions and the rope rest shapes.
//
//   levelgen --out assets [--seed N] [--quiet] [--rules-only]
//
// The committed assets are this program's output for the default seed, with every board's
// solution played through the game first (tools/fairness/solution_check.h); tests/levels checks
// that they still are, so change the generator and run it rather than editing the files.
// --rules-only skips the playing (quick, for trying the generator; not what is committed).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "tools/fairness/solution_check.h"
#include "tools/levelgen/asset_writer.h"
#include "tools/levelgen/level_design.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "levelgen: %s\nusage: levelgen --out ASSETS_DIR [--seed N] [--quiet] [--rules-only]\n", why);
  return 2;
}

void PrintCurve(const levelgen::Content& content) {
  std::printf("level ropes type moves\n");
  for (const auto& r : content.levels)
    std::printf("%5d %5d %4d %5zu\n", r.level, r.board.ropeCount, r.board.type, r.solution.size());
  std::printf("challenge ropes type moves limit\n");
  for (const auto& r : content.challenges) {
    if (r.challengeType == 0)
      std::printf("%9d %5d %4d %5zu %.0fs\n", r.level, r.board.ropeCount, r.board.type, r.solution.size(), r.time);
    else
      std::printf("%9d %5d %4d %5zu %d steps\n", r.level, r.board.ropeCount, r.board.type, r.solution.size(), r.steps);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::uint64_t seed = levelgen::kDefaultSeed;
  bool quiet = false;
  bool rulesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      try {
        seed = std::stoull(argv[++i], nullptr, 0);
      } catch (const std::exception&) {
        return Usage("--seed wants a number");
      }
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--rules-only") {
      rulesOnly = true;
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  if (out.empty()) return Usage("--out is required");

  int accepted = 0, refused = 0;
  try {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<fairness::SolutionCheck> physics;
    levelgen::BoardCheck check;
    if (!rulesOnly) {
      physics = std::make_unique<fairness::SolutionCheck>();
      check = [&](const levelgen::Board& b, const std::vector<BoardMove>& s) {
        const bool ok = physics->PlaysThrough(b, s);
        ++(ok ? accepted : refused);
        return ok;
      };
    }
    const levelgen::Content content = levelgen::Generate(seed, check);
    const auto generated = std::chrono::steady_clock::now();
    const levelgen::AssetFiles files = levelgen::RenderAssets(content);
    levelgen::WriteAssets(files, out);
    const auto written = std::chrono::steady_clock::now();
    if (!quiet) {
      PrintCurve(content);
      const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
      std::printf("generate + solve %.1f ms, render + write %.1f ms, %zu files\n", ms(generated - start),
                  ms(written - generated), files.size());
      if (!rulesOnly) std::printf("played through the game: %d boards accepted, %d refused\n", accepted, refused);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
