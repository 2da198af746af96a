// fairness: plays every legal move of every reachable position of the shipped boards through the
// whole game, at several paces and frame rates, and reports how often the ropes do what the rule
// says (README.md). Boards are shared out over worker processes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "platform/engine/resources.h"
#include "tests/board/board_world.h"
#include "tools/fairness/board_player.h"
#include "tools/fairness/shipped_boards.h"

namespace {

using nlohmann::json;

// One row of the report. Results are matched to configurations by position, so every process must
// build the same list in the same order.
struct Config {
  std::string pace;
  int fps = 60;
};

// The keys have to match those in FromJson. A new Tally counter needs an entry in both and in
// Tally::Add, or it is lost between worker and parent.
json ToJson(const fairness::Tally& t) {
  return {{"freedUnwound", t.freedUnwound}, {"freedLeft", t.freedLeft}, {"acrossWrap", t.acrossWrap},
          {"acrossWrapLeft", t.acrossWrapLeft}, {"wound", t.wound},
          {"woundStayed", t.woundStayed},   {"moves", t.moves},         {"unreached", t.unreached},
          {"plays", t.plays},               {"solved", t.solved},       {"won", t.won},
          {"faults", t.faults}};
}

// A missing key reads as zero or an empty list without complaint; a value of the wrong type
// throws, which main turns into exit code 2.
fairness::Tally FromJson(const json& j) {
  fairness::Tally t;
  t.freedUnwound = j.value("freedUnwound", 0L);
  t.freedLeft = j.value("freedLeft", 0L);
  t.acrossWrap = j.value("acrossWrap", 0L);
  t.acrossWrapLeft = j.value("acrossWrapLeft", 0L);
  t.wound = j.value("wound", 0L);
  t.woundStayed = j.value("woundStayed", 0L);
  t.moves = j.value("moves", 0L);
  t.unreached = j.value("unreached", 0L);
  t.plays = j.value("plays", 0L);
  t.solved = j.value("solved", 0L);
  t.won = j.value("won", 0L);
  t.faults = j.value("faults", std::vector<std::string>{});
  return t;
}

std::string Percent(long part, long whole) {
  // Nothing to measure is shown as a dash, as wide as "100.00%" so the columns stay aligned.
  if (whole == 0) return "   -   ";
  // Rounded down, so a single miss in 65,000 reads 99.99 % and never 100.00 %.
  const long hundredths = part * 10000 / whole;
  char buf[32];
  // Whole and fractional parts are printed as integers, so printf cannot round up: 1 of 3 gives
  // 3333 and prints " 33.33%".
  std::snprintf(buf, sizeof buf, "%3ld.%02ld%%", hundredths / 100, hundredths % 100);
  return buf;
}

// Plays this worker's share of the boards; one JSON line per configuration.
std::vector<fairness::Tally> RunShard(const std::vector<fairness::ShippedBoard>& boards, const std::vector<Config>& configs,
                                      int shard, int shards, long maxMoves, bool solutions) {
  snarlix_app::RegisterAllComponents();
  std::vector<fairness::Tally> out(configs.size());
  boardtest::BoardWorld world;
  // BoardPlayer needs a started world, and this one serves every configuration in turn.
  world.Start(1);
  for (std::size_t c = 0; c < configs.size(); ++c) {
    // Set before any board is played, because the player turns its pauses into frames with it.
    world.frameTime = 1.0f / static_cast<float>(configs[c].fps);
    const fairness::Pace pace = configs[c].pace == "fast" ? fairness::FastPace() : fairness::NormalPace();
    fairness::BoardPlayer player(world);
    // Boards are dealt out in turn: with 4 shards, shard 1 gets boards 1, 5, 9 and so on. Each
    // board falls to exactly one shard, so the summed tallies count none twice.
    for (std::size_t b = 0; b < boards.size(); ++b)
      if (static_cast<int>(b % std::size_t(shards)) == shard)
        out[c].Add(solutions ? player.PlaySolution(boards[b], pace) : player.Play(boards[b], pace, maxMoves));
  }
  return out;
}

// "60,30" yields 60 and 30. An empty text gives an empty list and a trailing comma is accepted,
// but an empty or non-numeric item makes stoi throw.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    out.push_back(std::stoi(text.substr(i, j - i)));
    i = j + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays every reachable position of the shipped boards through the game and reports fairness."};
  std::string assets = std::string(SNARLIX_SOURCE_DIR) + "/assets";
  std::string paces = "normal,fast";
  std::string fpsList = "60,30,20,10";
  std::string only;
  int jobs = 1;
  long maxMoves = 0;
  int stride = 1;
  std::string shardText;
  bool strict = false;
  bool solutions = false;
  // At zero both floors are met by any result, so they have no effect unless given.
  double minLeft = 0, minStayed = 0;
  app.add_option("--assets", assets, "Assets folder whose level sheets are played");
  app.add_option("--paces", paces, "normal and/or fast, comma separated");
  app.add_option("--fps", fpsList, "Frame rates, comma separated");
  app.add_option("--only", only, "Just these boards: L<n> or C<n>, comma separated (default every board)");
  app.add_option("--stride", stride, "Every n-th board only (a slice)")->check(CLI::PositiveNumber);
  app.add_option("--max-moves", maxMoves, "Stop each board after this many judged moves (a slice)");
  app.add_option("--jobs", jobs, "Worker processes")->check(CLI::Range(1, 64));
  app.add_option("--shard", shardText, "Internal: k/n, play the k-th share and print JSON");
  app.add_flag("--solutions", solutions, "Play only each board's recorded solution, with no put-back, and count wins");
  app.add_option("--min-left", minLeft, "Exit 1 when freed, unwound ropes leave less often than this (percent)");
  app.add_option("--min-stayed", minStayed, "Exit 1 when wound ropes stay less often than this (percent)");
  app.add_flag("--strict", strict, "Exit 1 unless both figures are 100% everywhere and nothing was unreached");
  CLI11_PARSE(app, argc, argv);

  try {
    std::vector<fairness::ShippedBoard> all = fairness::ReadShippedBoards(assets), boards;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::string tag = (all[i].challenge ? "C" : "L") + std::to_string(all[i].level);
      // Commas are put around both the list and the tag so that only whole tags match: "L1" is not
      // found in "L12".
      if (!only.empty() && ("," + only + ",").find("," + tag + ",") == std::string::npos) continue;
      boards.push_back(all[i]);
    }
    std::vector<fairness::ShippedBoard> picked;
    // The stride counts through the boards that `--only` left, not the full list: a stride of 3
    // keeps the first, fourth and seventh of them.
    for (std::size_t i = 0; i < boards.size(); i += std::size_t(stride)) picked.push_back(boards[i]);
    // The order is normal before fast whatever order `--paces` gives, with the rates as listed
    // inside each. The defaults make eight configurations; pace names other than these two are
    // ignored.
    std::vector<Config> configs;
    for (const std::string& p : {std::string("normal"), std::string("fast")})
      if (("," + paces + ",").find("," + p + ",") != std::string::npos)
        for (int fps : ParseList(fpsList)) configs.push_back({p, fps});
    // Ask the assets folder the boards came from for every resource too.
    plat::SetAssetsDir(assets);

    // Worker mode. The parent parses everything on standard output as one JSON array, so nothing
    // else may be printed there before this returns.
    if (!shardText.empty()) {
      // "2/8" is share 2 of 8; shares are numbered from 0.
      const int k = std::stoi(shardText.substr(0, shardText.find('/')));
      const int n = std::stoi(shardText.substr(shardText.find('/') + 1));
      json out = json::array();
      for (const auto& t : RunShard(picked, configs, k, n, maxMoves, solutions)) out.push_back(ToJson(t));
      std::printf("%s\n", out.dump().c_str());
      return 0;
    }

    std::vector<fairness::Tally> total(configs.size());
    if (jobs == 1) {
      total = RunShard(picked, configs, 0, 1, maxMoves, solutions);
    } else {
      // The workers are this program; popen runs a shell, so name the file itself.
      const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
      // All workers are started before any output is read, so they run side by side.
      std::vector<FILE*> workers;
      for (int k = 0; k < jobs; ++k) {
        // A worker picks its boards and configurations again from these options, so any option
        // that changes either must be passed on. The floors and `--strict` are not, because only
        // the parent judges the totals.
        std::string cmd = "'" + self + "' --assets '" + assets + "' --paces " + paces +
                          " --fps " + fpsList + " --stride " + std::to_string(stride) + " --max-moves " +
                          std::to_string(maxMoves) + " --shard " + std::to_string(k) + "/" + std::to_string(jobs);
        if (!only.empty()) cmd += " --only " + only;
        if (solutions) cmd += " --solutions";
        FILE* f = popen(cmd.c_str(), "r");
        if (!f) throw std::runtime_error("cannot start a worker");
        workers.push_back(f);
      }
      // Each pipe is read to its end before pclose waits for the worker; a worker blocked on a
      // full pipe would never exit.
      for (FILE* f : workers) {
        std::string text;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
        // A worker that caught an exception exits with 2. Stopping here avoids a report that lacks
        // its share of the boards.
        if (pclose(f) != 0) throw std::runtime_error("a worker failed");
        json j = json::parse(text);
        // Element c of the worker's array belongs to configs[c], as both sides built the list from
        // the same options.
        for (std::size_t c = 0; c < configs.size(); ++c) total[c].Add(FromJson(j[c]));
      }
    }

    bool fair = true, aboveFloors = true;
    // An empty group counts as 100, so a configuration with no wound ropes cannot fail its floor.
    // The value is not rounded down as in Percent.
    auto share = [](long part, long whole) { return whole == 0 ? 100.0 : 100.0 * double(part) / double(whole); };
    std::printf("%zu boards\n", picked.size());
    std::printf("pace    fps  freed+unwound left   wound stayed   moves  unreached  plays  across a wrap left%s\n",
                solutions ? "  won without put-backs" : "");
    for (std::size_t c = 0; c < configs.size(); ++c) {
      const fairness::Tally& t = total[c];
      std::printf("%-6s %4d  %s (%ld/%ld)  %s (%ld/%ld)  %ld  %ld  %ld", configs[c].pace.c_str(), configs[c].fps,
                  Percent(t.freedLeft, t.freedUnwound).c_str(), t.freedLeft, t.freedUnwound,
                  Percent(t.woundStayed, t.wound).c_str(), t.woundStayed, t.wound, t.moves, t.unreached, t.plays);
      std::printf("  %ld/%ld", t.acrossWrapLeft, t.acrossWrap);
      if (solutions) std::printf("  %ld/%ld", t.won, t.solved);
      std::printf("\n");
      // Every configuration has to reach both floors by itself; a good one does not make up for a
      // poor one.
      aboveFloors = aboveFloors && share(t.freedLeft, t.freedUnwound) >= minLeft && share(t.woundStayed, t.wound) >= minStayed;
      // Compares the counts themselves, so one miss in any number is enough. Play leaves won and
      // solved at zero, so that last test matters only with `--solutions`.
      fair = fair && t.freedLeft == t.freedUnwound && t.woundStayed == t.wound && t.unreached == 0 && t.won == t.solved;
    }
    // Printed after the table, with at most twenty lines for each configuration because of the
    // limit in Tally::Add.
    for (std::size_t c = 0; c < configs.size(); ++c)
      for (const auto& f : total[c].faults) std::printf("  %s\n", f.c_str());
    if (!aboveFloors) std::printf("below the floors: --min-left %.1f --min-stayed %.1f\n", minLeft, minStayed);
    // A missed floor gives 1 even without `--strict`, while the exact test counts only with it.
    // Exit code 2 is kept for errors, so a caller can tell an unfair result from a run that broke.
    return (strict && !fair) || !aboveFloors ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fairness: %s\n", e.what());
    return 2;
  }
}
