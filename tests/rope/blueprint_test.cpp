// The blueprint file: its documented fields, read and written back, and bad data named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/fatal.h"
#include "platform/rope/rope.h"

using namespace plat;

// The first text is the full documented form; what Parse works out for itself is checked next to
// what it reads.
TEST(RopeBlueprintTest, ParsesTheDocumentedFormat) {
  auto bp = RopeBlueprint::Parse(
      R"({"capacity": 8, "activeCount": 3, "radius": 0.05, "positions": [[0,0,0],[0,1,0],[0,2,0]],
          "groups": [{"name": "end", "particles": [0]}, {"name": "head", "particles": [2]}]})",
      "bp.json");
  EXPECT_EQ(bp.capacity, 8);
  EXPECT_EQ(bp.activeCount, 3);
  // The text has no spacing field. The points lie 1 apart along y, so the spacing comes out as 1,
  // and three active particles make two segments, a rest length of 2.
  EXPECT_FLOAT_EQ(bp.spacing, 1.0f);
  EXPECT_FLOAT_EQ(bp.RestLength(), 2.0f);
  ASSERT_EQ(bp.groups.size(), 2u);
  EXPECT_EQ(bp.groups[1].particles, std::vector<int>{2});
  // ToJson must write text that Parse accepts: a missing or malformed field would throw here and
  // fail the test.
  auto again = RopeBlueprint::Parse(bp.ToJson(), "again.json");
  EXPECT_EQ(again.positions, bp.positions);
  EXPECT_EQ(again.groups[0].name, "end");
}

TEST(RopeBlueprintTest, BadDataNamesFileAndField) {
  // A valid tail for two particles, without braces, capacity or activeCount, so the first four
  // cases can put their own bad head in front of it.
  const std::string ok = R"("radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}, {"particles": [1]}])";
  struct Case {
    std::string json;
    std::string field;
  };
  // Each field is a piece of text the message must contain. With two active particles the first
  // group must hold particle 0 and the last group particle 1; a lone group is both, so [1] fails
  // on the first rule and [0] on the second. The radius case also has a lone [0], so it passes
  // only if the radius is reported before the groups.
  const std::vector<Case> cases = {
      {R"({"activeCount": 2, )" + ok + "}", "\"capacity\": missing"},
      {R"({"capacity": 1, "activeCount": 2, )" + ok + "}", "\"capacity\""},
      {R"({"capacity": 4, "activeCount": 5, )" + ok + "}", "\"activeCount\""},
      {R"({"capacity": 4, "activeCount": 3, )" + ok + "}", "\"positions\": has 2 entries"},
      {R"({"capacity": 4, "activeCount": 2, "radius": -1, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}]})",
       "\"radius\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,"x",0]], "groups": [{"particles": [0, 1]}]})",
       "\"positions[1]\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [1]}]})",
       "\"groups[0].particles\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}, {"particles": [7]}]})",
       "\"groups[1].particles\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}]})",
       "\"groups[0].particles\": must hold the last"},
  };
  for (const auto& c : cases) {
    try {
      RopeBlueprint::Parse(c.json, "Blueprints/Short/Rope1/3.json");
      // Reached only when Parse did not throw. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Blueprints/Short/Rope1/3.json: field "), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
  EXPECT_THROW(RopeBlueprint::Load("Blueprints/Nowhere/Rope9/99"), DataError);
}
