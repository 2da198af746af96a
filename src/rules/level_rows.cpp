#include "rules/level_rows.h"

#include <string>

using plat::ColumnKind;
using plat::SheetFieldError;
using plat::SheetRecord;
using plat::SheetSchema;

namespace {

// The columns both tables open with, and the check that ties the rest shapes to the rope count:
// the board loads one rest shape per rope, so a shorter list would leave a rope without one.
SheetSchema BoardSchema(const char* rowType) {
  SheetSchema s;
  s.rowType = rowType;
  s.keyColumn = "level";
  s.columns = {
      {"level", ColumnKind::Int, 1, std::nullopt},
      {"ropeNumber", ColumnKind::Int, 2, 4},
      {"levelConfig", ColumnKind::IntArray, 0, std::nullopt},
  };
  s.checks.push_back([](const SheetRecord& r) -> std::optional<SheetFieldError> {
    auto have = r.IntArray("levelConfig").size();
    auto need = static_cast<std::size_t>(r.Int("ropeNumber"));
    if (have >= need) return std::nullopt;
    return SheetFieldError{"levelConfig", std::to_string(have) + " rest shapes for " + std::to_string(need) + " ropes"};
  });
  return s;
}

}  // namespace

SheetSchema LevelsConfig::Schema() {
  auto s = BoardSchema("LevelsConfig");
  s.columns.insert(s.columns.end(), {
                                        {"boxProgress", ColumnKind::Int, 0, std::nullopt},
                                        {"giftProgress", ColumnKind::Int, 0, std::nullopt},
                                        {"newresult", ColumnKind::Int, 0, std::nullopt},
                                        {"type", ColumnKind::Int, std::nullopt, std::nullopt},
                                    });
  return s;
}

std::shared_ptr<const LevelsConfig> LevelsConfig::FromRecord(const SheetRecord& r) {
  auto row = std::make_shared<LevelsConfig>();
  row->_level = r.Int("level");
  row->_ropeNumber = r.Int("ropeNumber");
  row->_levelConfig = r.IntArray("levelConfig");
  row->_boxProgress = r.Int("boxProgress");
  row->_giftProgress = r.Int("giftProgress");
  row->_newresult = r.Int("newresult");
  row->_type = r.Int("type");
  return row;
}

SheetSchema ChallengeLevelsConfig::Schema() {
  auto s = BoardSchema("ChallengeLevelsConfig");
  s.columns.insert(s.columns.end(), {
                                        {"newresult", ColumnKind::Int, 0, std::nullopt},
                                        {"challengeType", ColumnKind::Int, 0, 1},
                                        {"time", ColumnKind::Float, 0, std::nullopt},
                                        {"steps", ColumnKind::Int, 0, std::nullopt},
                                        {"type", ColumnKind::Int, std::nullopt, std::nullopt},
                                        {"cost", ColumnKind::Int, 0, std::nullopt},
                                    });
  // The limit a challenge plays by must leave the player something: a zero time or step limit
  // would fail the level before the first move. The unused limit may be zero.
  s.checks.push_back([](const SheetRecord& r) -> std::optional<SheetFieldError> {
    if (r.Int("challengeType") == 0 && !(r.Float("time") > 0))
      return SheetFieldError{"time", "a time-limited challenge needs a time above 0"};
    if (r.Int("challengeType") == 1 && r.Int("steps") <= 0)
      return SheetFieldError{"steps", "a step-limited challenge needs steps above 0"};
    return std::nullopt;
  });
  return s;
}

std::shared_ptr<const ChallengeLevelsConfig> ChallengeLevelsConfig::FromRecord(const SheetRecord& r) {
  auto row = std::make_shared<ChallengeLevelsConfig>();
  row->_level = r.Int("level");
  row->_ropeNumber = r.Int("ropeNumber");
  row->_levelConfig = r.IntArray("levelConfig");
  row->_newresult = r.Int("newresult");
  row->_challengeType = r.Int("challengeType");
  row->_time = r.Float("time");
  row->_steps = r.Int("steps");
  row->_type = r.Int("type");
  row->_cost = r.Int("cost");
  return row;
}
