/*
 * Feeds sheet JSON held in memory to plat::SheetLoader and checks the typed rows that come out, or
 * the one-line error when the text is bad. Small builders make correct rows, Sheet wraps them in a
 * document, and Files answers the loader's path lookups from a map. Sheets are registered before
 * Load, and the text is fetched during Load, so a test can edit the map after registration and
 * then load or reload. Rows are then read by position through a sheet or by key through the
 * loader. The final test uses the default source and the real tables instead.
 */
#include "platform/sheets/sheets.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "rules/level_rows.h"
#include "platform/engine/fatal.h"

using nlohmann::json;

namespace {

// Three ropes go with exactly three rest shapes, so cutting the array to two is enough to break
// the row. The type follows the level's parity: level 1 gets 1, level 4 gets 0.
json LevelRow(int level) {
  return {{"level", level},      {"ropeNumber", 3},  {"levelConfig", {4, 1, 7}}, {"boxProgress", 20},
          {"giftProgress", 25},  {"newresult", 50},  {"type", level % 2}};
}
// Even levels get challengeType 0, limited by time, and odd ones 1, limited by steps. Both limits
// are filled in, so a test can zero either one and see whether it matters for that type.
json ChallengeRow(int level) {
  return {{"level", level}, {"ropeNumber", 2}, {"levelConfig", {0, 9}}, {"newresult", 100}, {"challengeType", level % 2},
          {"time", 45.5},   {"steps", 12},     {"type", 1},            {"cost", 30}};
}
// Index r holds key count - r. With five rows, index 0 is level 5 and index 4 is level 1; the
// tests below pick rows by this rule.
json Sheet(const char* name, std::function<json(int)> row, int count) {
  json rows = json::array();
  for (int k = count; k >= 1; --k) rows.push_back(row(k));  // keys in reverse: order must not matter
  return {{"sheet", name}, {"rows", rows}};
}

// An in-memory asset folder.
struct Files {
  std::map<std::string, std::string> byPath;
  plat::SheetSource Source() {
    // The lambda keeps a raw pointer to this object, so Files must stay in place and outlive the
    // loader. The map is searched at each call, which lets later edits of byPath reach the next
    // Load.
    return [this](const std::string& path) -> std::optional<plat::SheetFile> {
      auto it = byPath.find(path);
      if (it == byPath.end()) return std::nullopt;
      // The first member is the name that error messages begin with, such as
      // "assets/Config/LevelsConfig.json", while the lookup itself uses the bare path.
      return plat::SheetFile{"assets/" + path + ".json", it->second};
    };
  }
};

struct Tables {
  Files files;
  // Members are built in declaration order, so files must stay declared above loader, whose
  // initializer uses it.
  plat::SheetLoader loader{files.Source()};
  Tables() {
    files.byPath[kLevelsSheetPath] = Sheet("LevelsConfig", LevelRow, 5).dump();
    files.byPath[kChallengeLevelsSheetPath] = Sheet("ChallengeLevelsConfig", ChallengeRow, 3).dump();
    // The last argument sets the required keys: with 5, every level from 1 to 5 must have a row.
    // Further keys are allowed.
    loader.Register<SnarlixConfig_LevelsConfig_Sheet, LevelsConfig>(kLevelsSheetPath, 5);
    loader.Register<SnarlixConfig_ChallengeLevelsConfig_Sheet, ChallengeLevelsConfig>(kChallengeLevelsSheetPath, 3);
  }
};

}  // namespace

TEST(SheetLoader, LoadsBothTablesAndLooksRowsUpByKey) {
  Tables t;
  t.loader.Load();

  auto* sheet = t.loader.GetSheet<SnarlixConfig_LevelsConfig_Sheet>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->GetDataCount(), 5);
  EXPECT_EQ(sheet->GetData(0)->level(), 5);  // file order kept
  EXPECT_EQ(sheet->GetData(4)->level(), 1);

  auto one = t.loader.Get<LevelsConfig>(1);
  ASSERT_NE(one, nullptr);
  // Compares addresses: the lookup by key and the one by position lead to the same row object, not
  // to equal copies.
  EXPECT_EQ(one.get(), sheet->GetData(4));
  EXPECT_EQ(one->ropeNumber(), 3);
  EXPECT_EQ(one->levelConfig(), (std::vector<int>{4, 1, 7}));
  EXPECT_EQ(one->boxProgress(), 20);
  EXPECT_EQ(one->giftProgress(), 25);
  EXPECT_EQ(one->newresult(), 50);
  EXPECT_EQ(one->type(), 1);
  // 0 and 6 lie just outside the keys 1 to 5. An unknown key gives null and does not throw.
  EXPECT_EQ(t.loader.Get<LevelsConfig>(0), nullptr);
  EXPECT_EQ(t.loader.Get<LevelsConfig>(6), nullptr);

  auto c = t.loader.Get<ChallengeLevelsConfig>(2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->levelConfig(), (std::vector<int>{0, 9}));
  EXPECT_EQ(c->newresult(), 100);
  EXPECT_EQ(c->challengeType(), 0);
  EXPECT_FLOAT_EQ(c->time(), 45.5f);
  EXPECT_EQ(c->steps(), 12);
  EXPECT_EQ(c->type(), 1);
  EXPECT_EQ(c->cost(), 30);
  // The key spaces of the two row types are apart.
  EXPECT_EQ(t.loader.Get<ChallengeLevelsConfig>(4), nullptr);
  EXPECT_NE(t.loader.Get<LevelsConfig>(4), nullptr);
}

// A row of another type still takes up a slot, as null, so the count is 2 and the row added after
// it keeps index 1.
TEST(SheetLoader, SheetsAppendForeignRowsAsNoneAndGuardTheirIndex) {
  SnarlixConfig_LevelsConfig_Sheet sheet;
  sheet.AddData(std::make_shared<ChallengeLevelsConfig>());
  sheet.AddData(std::make_shared<LevelsConfig>());
  EXPECT_EQ(sheet.GetDataCount(), 2);
  EXPECT_EQ(sheet.GetData(0), nullptr);
  EXPECT_NE(sheet.GetData(1), nullptr);
  // With two slots, 2 is the first index past the end. Unlike an unknown key, a bad index throws.
  EXPECT_THROW(sheet.GetData(2), std::out_of_range);
  EXPECT_THROW(sheet.GetData(-1), std::out_of_range);
  sheet.OnAfterSerialized();  // skips the none
}

namespace {
// A row type that counts its hook calls, to see the loader's order: fill, hook, index.
struct CountingRow : plat::SheetRow {
  // Static because the loader creates the rows itself. The total outlives a single load, so it has
  // to be reset before counting.
  inline static int hooks = 0;
  int key = 0;
  void OnAfterSerialized() const override { ++hooks; }
  static plat::SheetSchema Schema() {
    return {"Counting", "id", {{"id", plat::ColumnKind::Int, 1, std::nullopt}}, {}};
  }
  // The row is filled while still mutable and returned as pointer to const, so holders of the
  // result cannot change it.
  static std::shared_ptr<const CountingRow> FromRecord(const plat::SheetRecord& r) {
    auto row = std::make_shared<CountingRow>();
    row->key = r.Int("id");
    return row;
  }
};
struct CountingSheet : plat::TypedSheet<CountingRow> {};
}  // namespace

TEST(SheetLoader, RunsEveryRowHookOnceAfterFilling) {
  Files f;
  f.byPath["c"] = R"({"sheet": "Counting", "rows": [{"id": 3}, {"id": 1}, {"id": 2}]})";
  plat::SheetLoader loader(f.Source());
  // No required key count is given here.
  loader.Register<CountingSheet, CountingRow>("c");
  CountingRow::hooks = 0;
  loader.Load();
  // One call for each of the three rows; running the hooks twice, say from both loader and sheet,
  // would give 6.
  EXPECT_EQ(CountingRow::hooks, 3);
  EXPECT_EQ(loader.Get<CountingRow>(2)->key, 2);
}

// Every way a generated table can be wrong stops the load with one line naming the file, the row
// and the field.
TEST(SheetLoader, BadSheetsThrowOneLineNamingFileRowAndField) {
  struct Case {
    const char* what;
    bool challenge;  // which table to spoil
    std::function<void(json&)> spoil;
    const char* message;  // the part after "assets/Config/<table>.json: "
  };
  // Returns a reference so that edits land in the document itself. r counts from 0 but messages
  // count from 1: index 2 is reported as "row 3 (level 3)".
  auto row = [](json& j, int r) -> json& { return j["rows"][static_cast<std::size_t>(r)]; };
  // Messages add "(level N)" once the key has been read as an integer, so a key of the wrong type
  // shows the row number alone. The duplicate case turns the keys into 5, 4, 3, 4, 1: level 2 is
  // now missing too, but the duplicate is what gets reported. 2147483648 is one more than a 32-bit
  // int holds, and 1e39 exceeds the largest float, about 3.4e38.
  const Case cases[] = {
      {"ropes below 2", false, [&](json& j) { row(j, 2)["ropeNumber"] = 1; },
       "row 3 (level 3): field 'ropeNumber': 1 is outside 2..4"},
      {"ropes above 4", false, [&](json& j) { row(j, 0)["ropeNumber"] = 5; },
       "row 1 (level 5): field 'ropeNumber': 5 is outside 2..4"},
      {"too few rest shapes", false, [&](json& j) { row(j, 1)["levelConfig"] = {1, 2}; },
       "row 2 (level 4): field 'levelConfig': 2 rest shapes for 3 ropes"},
      {"rest shape not an integer", false, [&](json& j) { row(j, 1)["levelConfig"] = {1, "2", 3}; },
       "row 2 (level 4): field 'levelConfig': element 1 is a text, expected a 32-bit integer"},
      {"negative rest shape", false, [&](json& j) { row(j, 1)["levelConfig"] = {1, -2, 3}; },
       "row 2 (level 4): field 'levelConfig': element 1 is -2, below 0"},
      {"levelConfig not an array", false, [&](json& j) { row(j, 1)["levelConfig"] = 3; },
       "row 2 (level 4): field 'levelConfig': expected an array of integers, found the integer 3"},
      {"key as a float", false, [&](json& j) { row(j, 0)["level"] = 5.0; },
       "row 1: field 'level': expected a 32-bit integer, found the number 5.0"},
      {"key as a text", false, [&](json& j) { row(j, 0)["level"] = "5"; },
       "row 1: field 'level': expected a 32-bit integer, found a text"},
      {"key zero", false, [&](json& j) { row(j, 4)["level"] = 0; }, "row 5 (level 0): field 'level': 0 is below 1"},
      {"integer beyond 32 bits", false, [&](json& j) { row(j, 0)["newresult"] = 2147483648LL; },
       "row 1 (level 5): field 'newresult': expected a 32-bit integer, found the integer 2147483648"},
      {"negative reward", false, [&](json& j) { row(j, 0)["newresult"] = -1; },
       "row 1 (level 5): field 'newresult': -1 is below 0"},
      {"missing column", false, [&](json& j) { row(j, 3).erase("giftProgress"); },
       "row 4 (level 2): field 'giftProgress': missing"},
      {"unknown column", false, [&](json& j) { row(j, 3)["ropeNumer"] = 2; },
       "row 4 (level 2): field 'ropeNumer': not a column of LevelsConfig"},
      {"row not an object", false, [&](json& j) { row(j, 3) = json::array({1, 2}); },
       "row 4: expected an object, found an array"},
      {"duplicate key", false, [&](json& j) { row(j, 3)["level"] = 4; },
       "row 4 (level 4): field 'level': duplicate key 4 (first used in row 2)"},
      {"missing key", false, [&](json& j) { j["rows"].erase(2); },
       "field 'level': no row has level 3 (every level from 1 to 5 is needed)"},
      {"swapped files", false, [&](json& j) { j["sheet"] = "ChallengeLevelsConfig"; },
       "this is the sheet \"ChallengeLevelsConfig\", expected \"LevelsConfig\""},
      {"rows not an array", false, [&](json& j) { j["rows"] = json::object(); },
       "member \"rows\" must be an array of row objects"},
      {"stray member", false, [&](json& j) { j["version"] = 2; },
       "unexpected member \"version\" (only \"sheet\" and \"rows\")"},
      {"top level not an object", false, [&](json& j) { j = json::array(); },
       "expected an object with \"sheet\" and \"rows\", found an array"},
      {"challenge type 2", true, [&](json& j) { row(j, 0)["challengeType"] = 2; },
       "row 1 (level 3): field 'challengeType': 2 is outside 0..1"},
      {"timed challenge without time", true, [&](json& j) { row(j, 1)["time"] = 0; },  // level 2: timed
       "row 2 (level 2): field 'time': a time-limited challenge needs a time above 0"},
      {"time limit beyond the clock", true, [&](json& j) { row(j, 1)["time"] = 3e9; },
       "row 2 (level 2): field 'time': a time limit is at most 3600 seconds"},
      {"step challenge without steps", true, [&](json& j) { row(j, 0)["steps"] = 0; },  // level 3: steps
       "row 1 (level 3): field 'steps': a step-limited challenge needs steps above 0"},
      {"time as text", true, [&](json& j) { row(j, 0)["time"] = "45"; },
       "row 1 (level 3): field 'time': expected a number, found a text"},
      {"time beyond a float", true, [&](json& j) { row(j, 0)["time"] = 1e39; },
       "row 1 (level 3): field 'time': 1e+39 does not fit a 32-bit float"},
      {"negative cost", true, [&](json& j) { row(j, 0)["cost"] = -5; }, "row 1 (level 3): field 'cost': -5 is below 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh tables for each case, so one case's damage cannot show up in the next.
    Tables t;
    const char* path = c.challenge ? kChallengeLevelsSheetPath : kLevelsSheetPath;
    json doc = json::parse(t.files.byPath[path]);
    c.spoil(doc);
    // Written back as text so the loader's own parsing is tested too. The dump keeps 5.0 as "5.0",
    // so the float key is still a float when read.
    t.files.byPath[path] = doc.dump();
    try {
      t.loader.Load();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const plat::DataError& e) {
      EXPECT_EQ(std::string(e.what()), "assets/" + std::string(path) + ".json: " + c.message);
    }
    EXPECT_FALSE(t.loader.Loaded());
  }
}

TEST(SheetLoader, UnreadableFilesNameTheFile) {
  Tables t;
  // Cut off inside the array, with a line break and a control character in the text; neither may
  // leak into the one-line message.
  t.files.byPath[kLevelsSheetPath] = "{\"sheet\": \"LevelsConfig\",\n \"rows\": [\x01";
  try {
    t.loader.Load();
    ADD_FAILURE() << "loaded";
  } catch (const plat::DataError& e) {
    std::string msg = e.what();
    // rfind from position 0 matches only at the start, making this a prefix check. The parser's
    // own wording after the bracket is left open.
    EXPECT_EQ(msg.rfind("assets/Config/LevelsConfig.json: not valid JSON (", 0), 0u) << msg;
    EXPECT_EQ(msg.find_first_of("\n\r\x01"), std::string::npos) << msg;
  }
  t.files.byPath.erase(kLevelsSheetPath);
  // The inner catch checks the text and rethrows, so that EXPECT_THROW still sees the exception
  // and its type.
  EXPECT_THROW(
      {
        try {
          t.loader.Load();
        } catch (const plat::DataError& e) {
          EXPECT_NE(std::string(e.what()).find("Config/LevelsConfig.json: sheet file is missing"), std::string::npos);
          throw;
        }
      },
      plat::DataError);
}

TEST(SheetLoader, AcceptsWhatTheFormatAllows) {
  Tables t;
  json levels = json::parse(t.files.byPath[kLevelsSheetPath]);
  levels["rows"][0]["levelConfig"] = {1, 2, 3, 4, 5};  // more rest shapes than ropes
  levels["rows"][1]["type"] = 2;                       // any type but 1 is short ropes
  // Keys need not be contiguous past the required range: 1 to 5 are present, and 99 is accepted
  // without 6 to 98.
  levels["rows"].push_back(LevelRow(99));              // beyond the required keys
  t.files.byPath[kLevelsSheetPath] = levels.dump();
  json challenges = json::parse(t.files.byPath[kChallengeLevelsSheetPath]);
  challenges["rows"][0]["time"] = 0;   // level 3 is step-limited: its time is unused
  challenges["rows"][1]["steps"] = 0;  // level 2 is timed: its steps are unused
  challenges["rows"][2]["time"] = 30;  // an integer is a number
  t.files.byPath[kChallengeLevelsSheetPath] = challenges.dump();
  ASSERT_NO_THROW(t.loader.Load());
  EXPECT_EQ(t.loader.Get<LevelsConfig>(99)->level(), 99);
  EXPECT_EQ(t.loader.Get<LevelsConfig>(4)->type(), 2);
  EXPECT_FLOAT_EQ(t.loader.Get<ChallengeLevelsConfig>(1)->time(), 30.0f);
}

TEST(SheetLoader, AFailedReloadKeepsTheRowsLoadedBefore) {
  Tables t;
  t.loader.Load();
  // Holding this pointer keeps the old row alive, so a newly loaded row cannot end up at the same
  // address and pass the comparison below.
  auto before = t.loader.Get<LevelsConfig>(2);
  t.files.byPath[kChallengeLevelsSheetPath] = "[]";
  EXPECT_THROW(t.loader.Load(), plat::DataError);
  // The levels text is still good, and only the challenge table fails. Getting the same object
  // back means no reloaded levels were swapped in before the whole load had succeeded.
  EXPECT_EQ(t.loader.Get<LevelsConfig>(2), before);
  EXPECT_NE(t.loader.Get<ChallengeLevelsConfig>(1), nullptr);
}

// The generated tables in assets/ meet the format and hold every level the game can ask for.
TEST(SheetLoader, ShippedTablesLoad) {
  plat::SheetLoader loader;  // the engine's resources
  // Requires every level from 1 to 80, and the next line every challenge from 1 to 14; a gap in
  // either makes Load throw.
  loader.Register<SnarlixConfig_LevelsConfig_Sheet, LevelsConfig>(kLevelsSheetPath, 80);
  loader.Register<SnarlixConfig_ChallengeLevelsConfig_Sheet, ChallengeLevelsConfig>(kChallengeLevelsSheetPath, 14);
  ASSERT_NO_THROW(loader.Load());
  EXPECT_EQ(loader.Get<LevelsConfig>(1)->level(), 1);
  EXPECT_EQ(loader.Get<ChallengeLevelsConfig>(14)->level(), 14);
}
