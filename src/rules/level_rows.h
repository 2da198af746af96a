// The two level tables: one row record per normal level and per challenge level, and the sheet
// classes that hold them. Rows are read-only after load; the columns and their ranges are listed
// with the file format in platform/sheets/sheets.h.
#pragma once

#include <memory>
#include <vector>

#include "platform/sheets/sheets.h"

struct LevelRowColumns;

// What both level tables hold: the level, its rope count and a rest shape per rope.
class BoardLevelRow : public plat::SheetRow {
 public:
  int level() const { return _level; }
  int ropeNumber() const { return _ropeNumber; }
  const std::vector<int>& levelConfig() const { return _levelConfig; }

  void OnAfterSerialized() const override {}

 private:
  friend struct LevelRowColumns;  // the column table that reads the row
  int _level = 0;
  int _ropeNumber = 0;
  std::vector<int> _levelConfig;
};

// One normal level.
class LevelsConfig : public BoardLevelRow {
 public:
  int boxProgress() const { return _boxProgress; }
  int giftProgress() const { return _giftProgress; }
  int newresult() const { return _newresult; }
  int type() const { return _type; }

  static plat::SheetSchema Schema();
  static std::shared_ptr<const LevelsConfig> FromRecord(const plat::SheetRecord& r);

 private:
  friend struct LevelRowColumns;
  int _boxProgress = 0;
  int _giftProgress = 0;
  int _newresult = 0;
  int _type = 0;
};

// One challenge level.
class ChallengeLevelsConfig : public BoardLevelRow {
 public:
  int newresult() const { return _newresult; }
  int challengeType() const { return _challengeType; }  // 0 time-limited, 1 step-limited
  float time() const { return _time; }                  // seconds
  int steps() const { return _steps; }
  int type() const { return _type; }
  int cost() const { return _cost; }

  static plat::SheetSchema Schema();
  static std::shared_ptr<const ChallengeLevelsConfig> FromRecord(const plat::SheetRecord& r);

 private:
  friend struct LevelRowColumns;
  int _newresult = 0;
  int _challengeType = 0;
  float _time = 0;
  int _steps = 0;
  int _type = 0;
  int _cost = 0;
};

// Sheets: `elements` holds the rows in file order; AddData keeps only rows of the sheet's own
// type (a foreign row is appended as none).
class SnarlixConfig_LevelsConfig_Sheet : public plat::TypedSheet<LevelsConfig> {};
class SnarlixConfig_ChallengeLevelsConfig_Sheet : public plat::TypedSheet<ChallengeLevelsConfig> {};

// Where the generated tables live, as resource paths (".json" is added by the loader).
inline constexpr const char* kLevelsSheetPath = "Config/LevelsConfig";
inline constexpr const char* kChallengeLevelsSheetPath = "Config/ChallengeLevelsConfig";
