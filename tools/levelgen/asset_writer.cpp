/*
 * Renders generated content to text in memory first and touches the disk only in a second step.
 * RenderAssets builds the sheet rows and solution entries level by level while collecting the rest
 * shapes they use in a set, then turns all of it into a map from relative path to text.
 * WriteAssets treats that map as the full list of wanted rest shapes: it clears out those absent
 * from it, then writes every entry.
 */
#include "tools/levelgen/asset_writer.h"

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelgen/twists.h"

namespace levelgen {

namespace {

using nlohmann::ordered_json;

// One row per line: easy to read, and a change to one level is a one-line diff.
std::string Sheet(const std::string& name, const std::vector<ordered_json>& rows) {
  std::string out = "{\n  \"sheet\": " + ordered_json(name).dump() + ",\n  \"rows\": [\n";
  // JSON allows no comma after the last element, so only the rows before it get one. With no rows
  // the list is still well formed.
  for (std::size_t i = 0; i < rows.size(); ++i) out += "    " + rows[i].dump() + (i + 1 < rows.size() ? ",\n" : "\n");
  return out + "  ]\n}\n";
}

// Each move with the ropes still on the board after its landing, as the ropes play it (a wound
// rope stays), so a player of the solution can tell a rope that should have left from one that
// is meant to stay.
ordered_json Moves(const Board& board, const std::vector<BoardMove>& moves) {
  const BoardRules rules(board.ropeCount, board.type);
  // Play changes ends and twists in place, so the moves have to be replayed in order from the
  // board's start.
  BoardRules::Ends ends = board.ends;
  Twists twists = Twists::Initial(board);
  ordered_json list = ordered_json::array();
  for (const BoardMove& m : moves) {
    twists.Play(rules, ends, m);
    ordered_json onBoard = ordered_json::array();
    for (int k = 0; k < board.ropeCount; ++k)
      if (ends[std::size_t(k)] != BoardRules::kOffBoard) onBoard.push_back(k);
    // onBoard is taken after the landing, so the move that clears the board carries an empty list.
    list.push_back({{"rope", m.rope}, {"from", m.from}, {"to", m.to}, {"onBoard", onBoard}});
  }
  return list;
}

ordered_json Start(const Board& board) {
  ordered_json ends = ordered_json::array();
  // Slots past ropeCount are unused and left out, so a two-rope board gives two numbers.
  for (int k = 0; k < board.ropeCount; ++k) ends.push_back(board.ends[std::size_t(k)]);
  return ends;
}

// Levels and challenges are both numbered from 1, so a reader needs the challenge flag beside the
// level to find the right board.
ordered_json SolutionEntry(int level, bool challenge, const Board& board, const std::vector<BoardMove>& moves) {
  return {{"level", level}, {"challenge", challenge}, {"ropeNumber", board.ropeCount}, {"type", board.type},
          {"start", Start(board)}, {"moves", Moves(board, moves)}};
}

void AddShapes(const Board& board, std::set<RestShapeKey>& shapes) {
  // Boards may name the same shape; the set keeps one copy, so each is built and written once.
  for (int k = 0; k < board.ropeCount; ++k) shapes.insert(board.Shape(k));
}

}  // namespace

AssetFiles RenderAssets(const Content& content) {
  AssetFiles files;
  std::set<RestShapeKey> shapes;
  std::vector<ordered_json> levels, challenges, solutions;

  for (const LevelRow& r : content.levels) {
    levels.push_back({{"level", r.level},
                      {"ropeNumber", r.board.ropeCount},
                      {"levelConfig", r.board.LevelConfig()},
                      {"boxProgress", r.boxProgress},
                      {"giftProgress", r.giftProgress},
                      {"newresult", r.newresult},
                      {"type", r.board.type}});
    solutions.push_back(SolutionEntry(r.level, false, r.board, r.solution));
    AddShapes(r.board, shapes);
  }
  for (const ChallengeRow& r : content.challenges) {
    challenges.push_back({{"level", r.level},
                          {"ropeNumber", r.board.ropeCount},
                          {"levelConfig", r.board.LevelConfig()},
                          {"newresult", r.newresult},
                          {"challengeType", r.challengeType},
                          {"time", r.time},
                          {"steps", r.steps},
                          {"type", r.board.type},
                          {"cost", r.cost}});
    solutions.push_back(SolutionEntry(r.level, true, r.board, r.solution));
    AddShapes(r.board, shapes);
  }

  files["Config/LevelsConfig.json"] = Sheet("LevelsConfig", levels);
  files["Config/ChallengeLevelsConfig.json"] = Sheet("ChallengeLevelsConfig", challenges);
  // Written by hand rather than through Sheet because this file has a point count at the top and
  // calls its list "solutions".
  std::string sol = "{\n  \"points\": " + std::to_string(BoardRules::kPointCount) + ",\n  \"solutions\": [\n";
  for (std::size_t i = 0; i < solutions.size(); ++i)
    sol += "    " + solutions[i].dump() + (i + 1 < solutions.size() ? ",\n" : "\n");
  files["Config/Solutions.json"] = sol + "  ]\n}\n";
  for (const RestShapeKey& key : shapes) files[key.ResourcePath() + ".json"] = RestShapeJson(BuildRestShape(key));
  return files;
}

void WriteAssets(const AssetFiles& files, const std::filesystem::path& assetsDir) {
  namespace fs = std::filesystem;
  for (const char* kind : {"Short", "Long"}) {
    for (int rope = 1; rope <= BoardRules::kMaxRopes; ++rope) {
      const fs::path dir = assetsDir / "Blueprints" / kind / ("Rope" + std::to_string(rope));
      // Iterating a folder that does not exist would throw, and on a fresh assets folder none of
      // these exist yet.
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        // The map's keys are relative to the assets folder with forward slashes, so the path is
        // brought to that form before the lookup.
        const std::string rel = fs::relative(entry.path(), assetsDir).generic_string();
        if (entry.is_regular_file() && entry.path().extension() == ".json" && !files.contains(rel))
          fs::remove(entry.path());
      }
    }
  }
  for (const auto& [rel, text] : files) {
    const fs::path path = assetsDir / rel;
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends as they are, so the files have the same bytes on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, is
    // still caught by the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace levelgen
