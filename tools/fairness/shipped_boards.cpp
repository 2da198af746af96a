/*
 * Rebuilds boards from the JSON configuration. Each sheet row becomes a board by decoding its rest
 * shape numbers, one per rope, into end point, layer and winding. Only when both sheets are in are
 * the recorded moves attached, matched by level number and challenge flag. Unreadable files,
 * missing lists and undecodable shapes end in std::runtime_error.
 */
#include "tools/fairness/shipped_boards.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tools/levelgen/rest_shape.h"

namespace fairness {

namespace {

using nlohmann::json;

// The array `field` of the JSON file at `path`.
json ReadList(const std::string& path, const char* field) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
  // error as a missing field.
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.contains(field) || !doc[field].is_array())
    throw std::runtime_error(path + ": " + field + ": missing or not a list");
  return doc[field];
}

ShippedBoard FromRow(const json& row, bool challenge, const std::string& path) {
  ShippedBoard b;
  b.challenge = challenge;
  b.level = row.value("level", 0);
  const std::string where = path + ": level " + std::to_string(b.level) + ": ";
  b.board.ropeCount = row.value("ropeNumber", 0);
  b.board.type = row.value("type", 0) == 1 ? 1 : 0;
  const json shapes = row.value("levelConfig", json::array());
  // Checked before the loop because ropeCount bounds the indexing of both the board's fixed arrays
  // and shapes. Extra shapes are allowed and ignored.
  if (b.board.ropeCount < 2 || b.board.ropeCount > BoardRules::kMaxRopes ||
      static_cast<int>(shapes.size()) < b.board.ropeCount)
    throw std::runtime_error(where + "ropeNumber/levelConfig: not 2..4 ropes with a shape each");
  b.board.ends.fill(BoardRules::kOffBoard);
  for (int k = 0; k < b.board.ropeCount; ++k) {
    levelgen::RestShapeKey key;
    // The shape's own rope count has to agree as well: one made for a three-rope board is refused
    // on a four-rope row.
    if (!shapes[std::size_t(k)].is_number_integer() ||
        !levelgen::DecodeRestShape(b.board.type, k, shapes[std::size_t(k)].get<int>(), key) ||
        key.ropeCount != b.board.ropeCount)
      throw std::runtime_error(where + "levelConfig: element " + std::to_string(k) + " is not a generated rest shape");
    b.board.ends[std::size_t(k)] = key.point;
    b.board.layers[std::size_t(k)] = key.layer;
    b.board.woundWith[std::size_t(k)] = key.partner;
    b.board.winding[std::size_t(k)] = key.winding;
  }
  if (challenge && row.value("challengeType", 0) == 1) b.stepLimit = row.value("steps", 0);
  return b;
}

}  // namespace

std::vector<ShippedBoard> ReadShippedBoards(const std::string& assetsDir) {
  std::vector<ShippedBoard> out;
  for (bool challenge : {false, true}) {
    const std::string path = assetsDir + (challenge ? "/Config/ChallengeLevelsConfig.json" : "/Config/LevelsConfig.json");
    for (const json& row : ReadList(path, "rows")) out.push_back(FromRow(row, challenge, path));
  }
  const std::string path = assetsDir + "/Config/Solutions.json";
  // An entry that matches no board is passed over, and a board without an entry keeps an empty
  // solution.
  for (const json& s : ReadList(path, "solutions"))
    for (ShippedBoard& b : out)
      if (b.challenge == s.value("challenge", false) && b.level == s.value("level", -1))
        for (const json& m : s.value("moves", json::array()))
          b.solution.push_back({m.value("rope", -1), m.value("from", -1), m.value("to", -1)});
  return out;
}

}  // namespace fairness
