#include "rules/level_rows.h"

#include <string>
#include <variant>

using plat::ColumnKind;
using plat::SheetFieldError;
using plat::SheetRecord;
using plat::SheetSchema;

// The columns of each level table, each with the row member it fills, so a table's schema and its
// reader are made from one list and cannot drift apart.
struct LevelRowColumns {
  template <class Row>
  struct Column {
    using Member = std::variant<int Row::*, float Row::*, std::vector<int> Row::*>;
    const char* name;
    Member member;
    std::optional<double> min, max;

    ColumnKind Kind() const {
      if (std::holds_alternative<int Row::*>(member)) return ColumnKind::Int;
      if (std::holds_alternative<float Row::*>(member)) return ColumnKind::Float;
      return ColumnKind::IntArray;
    }
    void Read(const SheetRecord& r, Row& row) const {
      if (auto* m = std::get_if<int Row::*>(&member)) row.*(*m) = r.Int(name);
      else if (auto* f = std::get_if<float Row::*>(&member)) row.*(*f) = r.Float(name);
      else row.*std::get<std::vector<int> Row::*>(member) = r.IntArray(name);
    }
  };
  template <class Row>
  using Columns = std::vector<Column<Row>>;

  // The columns both tables open with (BoardLevelRow's).
  template <class Row>
  static Columns<Row> Board() {
    return {
        {"level", &BoardLevelRow::_level, 1, std::nullopt},
        {"ropeNumber", &BoardLevelRow::_ropeNumber, 2, 4},
        {"levelConfig", &BoardLevelRow::_levelConfig, 0, std::nullopt},
    };
  }

  static const Columns<LevelsConfig>& Levels() {
    static const Columns<LevelsConfig> columns = [] {
      auto c = Board<LevelsConfig>();
      c.insert(c.end(), {
                            {"boxProgress", &LevelsConfig::_boxProgress, 0, std::nullopt},
                            {"giftProgress", &LevelsConfig::_giftProgress, 0, std::nullopt},
                            {"newresult", &LevelsConfig::_newresult, 0, std::nullopt},
                            {"type", &LevelsConfig::_type, std::nullopt, std::nullopt},
                        });
      return c;
    }();
    return columns;
  }

  static const Columns<ChallengeLevelsConfig>& Challenges() {
    using C = ChallengeLevelsConfig;
    static const Columns<C> columns = [] {
      auto c = Board<C>();
      c.insert(c.end(), {
                            {"newresult", &C::_newresult, 0, std::nullopt},
                            {"challengeType", &C::_challengeType, 0, 1},
                            {"time", &C::_time, 0, std::nullopt},
                            {"steps", &C::_steps, 0, std::nullopt},
                            {"type", &C::_type, std::nullopt, std::nullopt},
                            {"cost", &C::_cost, 0, std::nullopt},
                        });
      return c;
    }();
    return columns;
  }

  // The schema of a table, with the check that ties the rest shapes to the rope count: the board
  // loads one rest shape per rope, so a shorter list would leave a rope without one.
  template <class Row>
  static SheetSchema Schema(const char* rowType, const Columns<Row>& columns) {
    SheetSchema s;
    s.rowType = rowType;
    s.keyColumn = "level";
    for (const auto& c : columns) s.columns.push_back({c.name, c.Kind(), c.min, c.max});
    s.checks.push_back([](const SheetRecord& r) -> std::optional<SheetFieldError> {
      auto have = r.IntArray("levelConfig").size();
      auto need = static_cast<std::size_t>(r.Int("ropeNumber"));
      if (have >= need) return std::nullopt;
      return SheetFieldError{"levelConfig", std::to_string(have) + " rest shapes for " + std::to_string(need) + " ropes"};
    });
    return s;
  }

  template <class Row>
  static std::shared_ptr<const Row> Read(const SheetRecord& r, const Columns<Row>& columns) {
    auto row = std::make_shared<Row>();
    for (const auto& c : columns) c.Read(r, *row);
    return row;
  }
};

SheetSchema LevelsConfig::Schema() { return LevelRowColumns::Schema("LevelsConfig", LevelRowColumns::Levels()); }

std::shared_ptr<const LevelsConfig> LevelsConfig::FromRecord(const SheetRecord& r) {
  return LevelRowColumns::Read(r, LevelRowColumns::Levels());
}

SheetSchema ChallengeLevelsConfig::Schema() {
  auto s = LevelRowColumns::Schema("ChallengeLevelsConfig", LevelRowColumns::Challenges());
  // The limit a challenge plays by must leave the player something: a zero time or step limit
  // would fail the level before the first move. The unused limit may be zero.
  s.checks.push_back([](const SheetRecord& r) -> std::optional<SheetFieldError> {
    if (r.Int("challengeType") == 0 && !(r.Float("time") > 0))
      return SheetFieldError{"time", "a time-limited challenge needs a time above 0"};
    // The clock counts whole seconds in an int; an hour is far beyond any board and far inside it.
    if (r.Int("challengeType") == 0 && r.Float("time") > 3600)
      return SheetFieldError{"time", "a time limit is at most 3600 seconds"};
    if (r.Int("challengeType") == 1 && r.Int("steps") <= 0)
      return SheetFieldError{"steps", "a step-limited challenge needs steps above 0"};
    return std::nullopt;
  });
  return s;
}

std::shared_ptr<const ChallengeLevelsConfig> ChallengeLevelsConfig::FromRecord(const SheetRecord& r) {
  return LevelRowColumns::Read(r, LevelRowColumns::Challenges());
}
