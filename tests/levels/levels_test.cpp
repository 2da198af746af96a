// The committed level content: every board it describes is fair (nothing leaves for free, ropes
// start apart, wound pairs made for each other) and can be cleared as promised, along a curve
// that rises as designed. The boards are rebuilt from the committed files alone, the way the game
// sets them up. That the files are the generator's output is generator_output_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/board_rules.h"
#include "rules/level_rows.h"
#include "platform/engine/resources.h"
#include "platform/rope/blueprint.h"
#include "platform/sheets/sheets.h"
#include "tools/levelgen/level_design.h"
#include "tools/levelgen/rest_shape.h"
#include "tools/levelgen/twists.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(SNARLIX_SOURCE_DIR) / "assets";
std::string Read(const fs::path& path) {
  auto text = plat::ReadFile(path.string());
  return text ? *text : std::string();
}

// A board as the game sets it up from a sheet row.
struct StartedBoard {
  int type = 0;
  BoardRules rules;
  BoardRules::Ends ends{};
  std::vector<std::vector<glm::vec3>> shapes;
  levelgen::Board board;  // the same board as the numbers describe it (with depth layers)
  std::vector<levelgen::RestShapeKey> partnerKeys;  // each rope's decoded shape number
};

StartedBoard StartBoard(int ropeNumber, const std::vector<int>& levelConfig, int type, const std::string& name) {
  StartedBoard board{type, BoardRules(ropeNumber, type), {}, {}, {ropeNumber, type, {}, {}}};
  board.ends.fill(BoardRules::kOffBoard);
  board.board.ends.fill(BoardRules::kOffBoard);
  for (int d = 0; d < ropeNumber; ++d) {
    levelgen::RestShapeKey key;
    EXPECT_TRUE(levelgen::DecodeRestShape(type, d, levelConfig[std::size_t(d)], key)) << name << " rope " << d;
    EXPECT_EQ(key.ropeCount, ropeNumber) << name << " rope " << d << ": shape made for another rope count";
    board.board.ends[std::size_t(d)] = key.point;
    board.board.layers[std::size_t(d)] = key.layer;
    board.board.woundWith[std::size_t(d)] = key.partner;
    board.board.winding[std::size_t(d)] = key.winding;
    board.partnerKeys.push_back(key);
    const std::string rel = std::string("Blueprints/") + (type == 1 ? "Long" : "Short") + "/Rope" + std::to_string(d + 1) +
                            "/" + std::to_string(levelConfig[std::size_t(d)]) + ".json";
    const fs::path file = kAssets / rel;
    EXPECT_TRUE(fs::exists(file)) << name << ": " << rel << " is missing";
    if (!fs::exists(file)) continue;
    const plat::RopeBlueprint bp = plat::RopeBlueprint::Parse(Read(file), rel);
    // The head particle must sit where the bar puts this rope's head, or the rope would jump.
    const glm::vec3 head = BoardLayout::HeadPosition(d, ropeNumber, type);
    EXPECT_NEAR(bp.positions.back().x, head.x, 1e-4) << name << " rope " << d;
    EXPECT_NEAR(bp.positions.back().y, head.y, 1e-4) << name << " rope " << d;
    // The end goes 0.35 in front of particle 0 and then onto the nearest point.
    const glm::vec3 end = bp.positions.front() + glm::vec3(0.0f, 0.0f, -0.35f);
    float best = 10.0f;
    int chosen = 0;
    for (int p = 0; p < BoardRules::kPointCount; ++p) {
      const float dist = glm::length(BoardLayout::PointPosition(p) - end);
      if (dist < best) {
        best = dist;
        chosen = p;
      }
    }
    // Particle 0 lies on the floor, one rope radius above the point: nowhere near a neighbour.
    EXPECT_LE(best, levelgen::RopeRadius(type) + 1e-4f) << name << " rope " << d << " does not start on a point";
    board.ends[std::size_t(d)] = chosen;
    board.shapes.push_back(bp.positions);
  }
  return board;
}

struct Expectation {
  int minMoves = 2;
  int maxMoves = 10;
};

// Shared by both tables: fair start, solvable, the recorded solution shortest and replayable.
// Returns the shortest length.
int CheckBoard(const StartedBoard& b, const nlohmann::json& solution, const Expectation& expect, const std::string& name) {
  const int n = b.rules.RopeCount();
  EXPECT_TRUE(b.rules.IsValid(b.ends)) << name << ": two ends start on one point";
  // Nothing leaves for free: every rope crosses another or starts wound round one, and the two
  // shapes of a wound pair were made for each other.
  const std::vector<int> crossing = b.rules.CrossingRopes(b.ends);
  for (int k = 0; k < n; ++k) {
    const levelgen::RestShapeKey& key = b.partnerKeys[std::size_t(k)];
    if (key.partner < 0) {
      EXPECT_NE(std::find(crossing.begin(), crossing.end(), k), crossing.end()) << name << ": rope " << k << " crosses nothing";
      continue;
    }
    const levelgen::RestShapeKey& other = b.partnerKeys[std::size_t(key.partner)];
    EXPECT_FALSE(b.rules.Crosses(b.ends, k, key.partner)) << name << ": a wound pair crosses flat";
    EXPECT_TRUE(other.partner == k && other.point == key.partnerPoint && other.layer == key.partnerLayer &&
                other.winding == key.winding)
        << name << ": rope " << k << " is wound with a shape made for another board";
  }
  for (std::size_t i = 0; i < b.shapes.size(); ++i)
    for (std::size_t j = i + 1; j < b.shapes.size(); ++j)
      EXPECT_GE(levelgen::MinDistance(b.shapes[i], b.shapes[j]), 2.0f * levelgen::RopeRadius(b.type) + 0.01f)
          << name << ": ropes " << i << " and " << j << " start touching";

  // Shortest as the ropes play it: wound ropes stay until unwound (twists.h).
  const auto shortest = levelgen::Twists::Solve(b.board);
  EXPECT_TRUE(shortest.has_value()) << name << " cannot be cleared";
  if (!shortest) return -1;
  const int moves = int(shortest->size());
  EXPECT_GE(moves, expect.minMoves) << name;
  EXPECT_LE(moves, expect.maxMoves) << name;

  std::vector<int> start;
  for (int k = 0; k < n; ++k) start.push_back(b.ends[std::size_t(k)]);
  EXPECT_EQ(solution.at("start").get<std::vector<int>>(), start) << name;
  EXPECT_EQ(b.board.ends, b.ends) << name << ": the shape numbers name other points than the shapes start on";
  BoardRules::Ends at = b.ends;
  levelgen::Twists twists = levelgen::Twists::Initial(b.board);
  for (const auto& m : solution.at("moves")) {
    const BoardMove move{m.at("rope").get<int>(), m.at("from").get<int>(), m.at("to").get<int>()};
    const auto legal = b.rules.LegalMoves(at);
    EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << name << ": recorded move is not legal";
    twists.Play(b.rules, at, move);
  }
  EXPECT_TRUE(BoardRules::IsClear(at)) << name << ": recorded solution leaves ropes";
  EXPECT_EQ(int(solution.at("moves").size()), moves) << name << ": recorded solution is not a shortest one";
  return moves;
}

class CommittedLevels : public testing::Test {
 protected:
  void SetUp() override {
    const auto solutions = nlohmann::json::parse(Read(kAssets / "Config/Solutions.json"));
    for (const auto& s : solutions.at("solutions"))
      (s.at("challenge").get<bool>() ? challengeSolutions : levelSolutions)[s.at("level").get<int>()] = s;
  }
  template <class Row>
  std::vector<plat::SheetRecord> Parse(const char* file, int required) {
    return plat::SheetLoader::ParseSheet({file, Read(kAssets / file)}, Row::Schema(), required);
  }
  std::map<int, nlohmann::json> levelSolutions, challengeSolutions;
};

TEST_F(CommittedLevels, NormalLevelsAreFairAndSolvableWithRisingRopeCounts) {
  const auto rows = Parse<LevelsConfig>("Config/LevelsConfig.json", levelgen::kNormalLevelCount);
  ASSERT_EQ(rows.size(), std::size_t(levelgen::kNormalLevelCount));
  std::vector<int> keyBar, moves;
  int lastRopes = 2, longLevels = 0, woundStarts = 0;
  for (const auto& r : rows) {
    const int level = r.Int("level");
    const std::string name = "level " + std::to_string(level);
    ASSERT_TRUE(levelSolutions.contains(level)) << name << " has no recorded solution";
    const StartedBoard b = StartBoard(r.Int("ropeNumber"), r.IntArray("levelConfig"), r.Int("type"), name);
    // The tutorial is one move; every later level asks for a few.
    const Expectation expect = level == 1 ? Expectation{1, 1} : Expectation{2, 10};
    moves.push_back(CheckBoard(b, levelSolutions[level], expect, name));
    woundStarts += b.board.WoundPairs() > 0;
    if (level == 1) {
      EXPECT_EQ(levelSolutions[level]["moves"][0]["rope"], 0) << "the tutorial pointer shows rope 0";
    }
    // Rope counts only ever step down by one, for a breather.
    EXPECT_GE(r.Int("ropeNumber"), lastRopes - 1) << name;
    lastRopes = r.Int("ropeNumber");
    longLevels += r.Int("type") == 1;
    keyBar.push_back(r.Int("boxProgress"));
    EXPECT_GE(r.Int("giftProgress"), 20) << name;
    EXPECT_LT(r.Int("giftProgress"), 100) << name;
  }
  // The curve: gentle for three levels, six to ten moves by the last one, and a last stretch
  // that is mostly that long.
  EXPECT_LE(*std::max_element(moves.begin(), moves.begin() + 3), 2);
  EXPECT_GE(moves.back(), 6);
  EXPECT_GE(std::count_if(moves.end() - 10, moves.end(), [](int m) { return m >= 6; }), 8);
  EXPECT_GT(woundStarts, 20) << "boards that start wound";
  EXPECT_EQ(rows.front().Int("ropeNumber"), 2);
  EXPECT_EQ(rows.back().Int("ropeNumber"), 4);
  EXPECT_GT(longLevels, 10);
  EXPECT_LT(longLevels, 70);
  // The key bar (100) fills within five levels and never in one.
  for (std::size_t i = 0; i + 5 <= keyBar.size(); ++i) {
    int sum = 0;
    for (std::size_t j = i; j < i + 5; ++j) sum += keyBar[j];
    EXPECT_GE(sum, 100) << "levels " << i + 1 << ".." << i + 5;
  }
  for (int p : keyBar) EXPECT_LT(p, 100);
}

TEST_F(CommittedLevels, ChallengesAreSolvableWithinTheirLimitsAndPayMoreThanTheyCost) {
  const auto rows = Parse<ChallengeLevelsConfig>("Config/ChallengeLevelsConfig.json", levelgen::kChallengeCount);
  ASSERT_EQ(rows.size(), std::size_t(levelgen::kChallengeCount));
  int lastCost = 0, hardest = 0;
  for (const auto& r : rows) {
    const int level = r.Int("level");
    const std::string name = "challenge " + std::to_string(level);
    ASSERT_TRUE(challengeSolutions.contains(level)) << name << " has no recorded solution";
    const StartedBoard b = StartBoard(r.Int("ropeNumber"), r.IntArray("levelConfig"), r.Int("type"), name);
    const int moves = CheckBoard(b, challengeSolutions[level], {2, 10}, name);
    hardest = std::max(hardest, moves);
    EXPECT_EQ(r.Int("challengeType"), (level - 1) % 2) << name << ": time and step limits alternate";
    if (r.Int("challengeType") == 1) {
      EXPECT_GE(r.Int("steps"), moves + 1) << name << ": no room for a single slip";
      EXPECT_LE(r.Int("steps"), moves + 3) << name << ": the limit does not bite";
    } else {
      EXPECT_GE(r.Float("time"), 10.0f + 4.0f * float(moves)) << name << ": too little time";
      EXPECT_LE(r.Float("time"), 25.0f + 4.0f * float(moves)) << name << ": the limit does not bite";
    }
    EXPECT_GT(r.Int("cost"), lastCost) << name;
    EXPECT_GT(r.Int("newresult"), r.Int("cost")) << name;
    lastCost = r.Int("cost");
  }
  EXPECT_GE(hardest, 8) << "the hardest challenges are among the longest boards";
}

}  // namespace
