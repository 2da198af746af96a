/*
 * Checks the progress store end to end against a real preference file. The fixture gives each test
 * its own temporary folder holding generated level tables and an open PrefStore, along with a
 * clock the test can move. Tests change state through the MyGameInfo setters and read it back from
 * the store, or plant raw values in the store and check what the getters or OnInit make of them.
 * Tests that need the level tables or the start-up repairs call OnInit themselves, since the
 * fixture only resets the instance.
 */
#include "player/my_game_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/engine/datetime.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/prefs/prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

// The skin setters hand over to the level manager through one registered listener; the test
// registers its own and records what the store held at the call.
namespace {
// Global, so it outlives a test; SetUp empties it so that calls recorded by an earlier test are
// not counted again.
std::vector<std::pair<std::string, int>> g_skinCalls;

// The listener captures nothing and asks for the current store at each call, so it stays valid
// when a test closes one store and opens another.
void RecordSkinChanges() {
  MyGameInfo::skinChanged = [](MyGameInfo::SkinKind kind) {
    using Kind = MyGameInfo::SkinKind;
    // Any kind other than Rope and Pin is recorded as currGang. The default of -1 would show up in
    // the recorded pair if the listener ran before the value was written.
    const char* key = kind == Kind::Rope ? "currSkin" : kind == Kind::Pin ? "currPin" : "currGang";
    g_skinCalls.emplace_back(key, plat::PrefStore::Current().GetInt(key, -1));
  };
}
}  // namespace

namespace {

// mkdtemp overwrites the X characters in place, so it needs a writable buffer that is still alive
// when the path is built from the result.
fs::path MakeTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "snarlix-info-XXXXXX").string();
  return mkdtemp(tmpl.data());
}

// An ofstream does not create folders, hence the first step. The stream is a temporary that closes
// at the end of its statement, so the file is complete when this returns.
void WriteJson(const fs::path& p, const json& j) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << j.dump(1);
}

// Full-size tables (the loader insists on levels 1..80 and challenges 1..14), with level 1 last.
void WriteTables(const fs::path& assets) {
  json levels = json::array();
  // Values are computed from the level number so that a test can tell which row it got: level 80
  // has newresult 30 + 80 = 110.
  for (int k = 2; k <= 80; ++k)
    levels.push_back({{"level", k}, {"ropeNumber", 2 + k % 3}, {"levelConfig", {1, 2, 3, 4}}, {"boxProgress", 10},
                      {"giftProgress", 20}, {"newresult", 30 + k}, {"type", k % 2}});
  // Level 1 gets values of its own and the last place. A lookup that took the row's position for
  // its level would return level 2 here instead.
  levels.push_back({{"level", 1}, {"ropeNumber", 2}, {"levelConfig", {6, 8}}, {"boxProgress", 34},
                    {"giftProgress", 50}, {"newresult", 40}, {"type", 0}});
  WriteJson(assets / "Config/LevelsConfig.json", {{"sheet", "LevelsConfig"}, {"rows", levels}});
  json challenges = json::array();
  // The cost also tells the rows apart: challenge 14 costs 10 * 14 = 140.
  for (int k = 1; k <= 14; ++k)
    challenges.push_back({{"level", k}, {"ropeNumber", 3}, {"levelConfig", {1, 2, 3}}, {"newresult", 100 * k},
                          {"challengeType", k % 2}, {"time", 60}, {"steps", 8}, {"type", 1}, {"cost", 10 * k}});
  WriteJson(assets / "Config/ChallengeLevelsConfig.json", {{"sheet", "ChallengeLevelsConfig"}, {"rows", challenges}});
}

// Assets folder, clock, skin listener and instance are process-wide, so whatever SetUp replaces
// TearDown must put back, or the next test inherits it.
class MyGameInfoTest : public ::testing::Test {
 protected:
  fs::path root = MakeTempDir();
  // Read while the fixture is being constructed, before SetUp points the assets folder at the
  // test's own tables.
  std::string oldAssets = plat::AssetsDir();
  std::unique_ptr<plat::PrefStore> store;
  // The clock reads this member at every call, so a test moves time simply by assigning to it.
  plat::LocalDateTime now{2026, 12, 22, 18, 30, 0};

  void SetUp() override {
    WriteTables(root / "assets");
    plat::SetAssetsDir((root / "assets").string());
    // The lambda holds this fixture's address, which is why TearDown has to replace the clock
    // before the fixture is gone.
    plat::SetLocalClock([this] { return now; });
    store = plat::PrefStore::Open((root / "data").string());
    g_skinCalls.clear();
    RecordSkinChanges();
    // Comes last, when tables, clock and store are in place, so no instance from an earlier test
    // is used with them.
    MyGameInfo::ResetInstanceForTests();
  }
  void TearDown() override {
    MyGameInfo::skinChanged = nullptr;
    MyGameInfo::ResetInstanceForTests();
    // Closes the database before its folder is removed below.
    store.reset();
    plat::SetLocalClock({});
    plat::SetAssetsDir(oldAssets);
    // With an error code a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Fetches the instance anew at each use, because FreshSave resets it in the middle of a test.
  MyGameInfo& Info() { return MyGameInfo::Instance(); }
  // An empty save and a progress store not yet started on it, for each case of a table.
  void FreshSave() {
    // The old store must be closed first: plain assignment would open the new one before
    // destroying the old, and the folder would be removed under an open database.
    store.reset();
    fs::remove_all(root / "data");
    store = plat::PrefStore::Open((root / "data").string());
    MyGameInfo::ResetInstanceForTests();
  }
};

}  // namespace

TEST_F(MyGameInfoTest, FreshInstallAfterOnInit) {
  EXPECT_TRUE(MyGameInfo::isVedioing);  // true from process start until start-up clears it
  Info().OnInit();
  auto& i = Info();
  EXPECT_EQ(i.Golds(), 0);
  EXPECT_EQ(i.keys(), 0);
  EXPECT_EQ(i.KeyProgress(), 0);
  EXPECT_EQ(i.BoxProgress(), 0);
  EXPECT_EQ(i.currLevel(), 1);
  EXPECT_EQ(i.playerLevel(), 1);
  EXPECT_EQ(i.currSkin(), 0);
  EXPECT_EQ(i.currPin(), 0);
  EXPECT_EQ(i.currGang(), 0);
  EXPECT_EQ(i.IsVibrator(), 0);
  EXPECT_EQ(i.IsFristLogin(), 0);
  EXPECT_EQ(i.maxLevel, 80);
  // The three kinds have different id ranges: skins 0 to 4, pins 0 to 5, gangs 0 to 6. In each,
  // only id 0 is owned from the start.
  for (int id = 0; id <= 6; ++id) {
    std::string s = std::to_string(id);
    if (id <= 4) {
      EXPECT_EQ(i.HaveSkin(s), id == 0) << s;
    }
    if (id <= 5) {
      EXPECT_EQ(i.HavePin(s), id == 0) << s;
    }
    EXPECT_EQ(i.HaveGang(s), id == 0) << s;
  }
  for (int n = 1; n <= 14; ++n) {
    EXPECT_EQ(i.GetChallengeLevelState(n), 0);
    EXPECT_EQ(i.ChallengeScore(n), "0");
  }
  // Start-up must not announce a skin change, even though it marks the default items as owned.
  EXPECT_TRUE(g_skinCalls.empty());
}

// The stored keys are the save format: they must be exactly these texts.
TEST_F(MyGameInfoTest, ValuesLiveUnderTheirExactKeys) {
  auto& i = Info();
  i.SetGolds(120);
  i.SetKeys(1);
  i.SetKeyProgress(60);
  i.SetBoxProgress(70);
  i.SetCurrLevel(12);
  // 13 is not a multiple of ten, so this setter opens no challenge and adds nothing to the states
  // checked below.
  i.SetPlayerLevel(13);
  i.SetCurrSkin(3);
  i.SetCurrPin(4);
  i.SetCurrGang(5);
  i.SetIsVibrator(1);
  i.SetIsFristLogin(1);
  i.UnlockSkin("2");
  i.UnlockPin("3");
  i.UnlockGang("6");
  i.SetChallengeLevelState(3, -1);
  i.SetChallengeScore(3, "00:5");
  const std::pair<const char*, int> ints[] = {
      {"golds", 120}, {"keys", 1},    {"keyPro", 60},  {"boxPro", 70},   {"currLevel", 12},
      {"playerLevel", 13}, {"currSkin", 3}, {"currPin", 4}, {"currGang", 5}, {"vibrator", 1},
      {"fristLogin", 1}, {"2", 1},     {"pin3", 1},    {"Gang6", 1},     {"challengeLevelState3", -1},
  };
  // The default is -99 because -1 is a real stored value here; a missing key therefore cannot pass
  // as a match.
  for (auto& [key, value] : ints) EXPECT_EQ(store->GetInt(key, -99), value) << key;
  EXPECT_EQ(store->GetString("challengeScore3"), "00:5");
  EXPECT_EQ(i.ChallengeScore(3), "00:5");
  EXPECT_EQ(i.GetChallengeLevelState(3), -1);
}

TEST_F(MyGameInfoTest, OwnedMeansExactlyOne) {
  auto skin = [this] { return Info().HaveSkin("1"); };
  auto pin = [this] { return Info().HavePin("2"); };
  auto gang = [this] { return Info().HaveGang("3"); };
  struct Case {
    const char* key;
    int stored;
    std::function<bool()> have;
    bool owned;
  };
  const Case cases[] = {{"1", 1, skin, true},     {"1", 2, skin, false},     {"1", -1, skin, false},
                        {"pin2", 1, pin, true},   {"pin2", 2, pin, false},   {"Gang3", 1, gang, true},
                        {"Gang3", 0, gang, false}, {"gang3", 1, gang, false}};  // the bar key has a capital G
  for (auto& c : cases) {
    store->SetInt(c.key, c.stored);
    EXPECT_EQ(c.have(), c.owned) << c.key << " = " << c.stored;
    // Leaves no key behind, so the next case is judged by its own key alone.
    store->DeleteKey(c.key);
  }
  store->SetString("4", "1");  // a text "1" is not the integer 1
  EXPECT_FALSE(Info().HaveSkin("4"));
}

TEST_F(MyGameInfoTest, GoldWritesRaiseUpdataGoldsEvenWhenUnchanged) {
  struct Listener {
    int calls = 0;
    int seen = -1;
    void Handler() {
      ++calls;
      seen = MyGameInfo::Instance().Golds();
    }
  } l;
  Info().SetGolds(5);  // nobody listening: nothing to raise, nothing breaks
  plat::Connection listening = Info().UpdataGolds.Connect(&l, &Listener::Handler);
  Info().SetGolds(5);
  Info().SetGolds(5);
  EXPECT_EQ(l.calls, 2);
  EXPECT_EQ(l.seen, 5);  // raised after the write
  listening.Disconnect();
  Info().SetGolds(9);
  EXPECT_EQ(l.calls, 2);
}

// The challenge number is the level divided by ten: 20 opens challenge 2 and 140 opens challenge
// 14, while 25 opens none.
TEST_F(MyGameInfoTest, PlayerLevelMultiplesOfTenOpenTheirChallenge) {
  Info().SetChallengeLevelState(2, 1);  // already won
  Info().SetPlayerLevel(20);
  EXPECT_EQ(Info().playerLevel(), 20);
  EXPECT_EQ(Info().GetChallengeLevelState(2), 2);  // overwritten whatever it was

  Info().SetChallengeLevelState(2, 1);
  Info().SetPlayerLevel(25);
  EXPECT_EQ(Info().playerLevel(), 25);
  // Runs one past each end of 1..14, so a write to a neighbouring challenge would also be noticed.
  for (int n = 0; n <= 15; ++n) EXPECT_EQ(Info().GetChallengeLevelState(n), n == 2 ? 1 : 0) << n;

  Info().SetPlayerLevel(140);
  EXPECT_EQ(Info().GetChallengeLevelState(14), 2);
}

// The last call repeats a value already stored and is still expected in the list: the setters
// notify on every write, not only on a change.
TEST_F(MyGameInfoTest, SkinSettersHandOverAfterTheWrite) {
  Info().SetCurrSkin(2);
  Info().SetCurrPin(5);
  Info().SetCurrGang(6);
  Info().SetCurrSkin(2);
  using Call = std::pair<std::string, int>;
  EXPECT_EQ(g_skinCalls, (std::vector<Call>{{"currSkin", 2}, {"currPin", 5}, {"currGang", 6}, {"currSkin", 2}}));
}

// IsClick answers whether the button was already pressed today. The first press of a day returns
// false and stores the time as the marker; later presses that day return true and leave it alone.
TEST_F(MyGameInfoTest, IsClickCountsTheFirstPressOfEachCalendarDay) {
  now = {2026, 12, 22, 23, 59, 30};
  EXPECT_FALSE(Info().IsClick(5));  // fresh install: the marker is the earliest date-time
  EXPECT_EQ(store->GetString("click5"), "2026-12-22 23:59:30");
  now.second = 59;
  EXPECT_TRUE(Info().IsClick(5));
  EXPECT_EQ(store->GetString("click5"), "2026-12-22 23:59:30");  // unchanged by a later press
  EXPECT_FALSE(Info().IsClick(2));                               // each button has its own marker

  now = {2026, 12, 23, 0, 0, 29};  // one minute later, across midnight
  EXPECT_FALSE(Info().IsClick(5));
  EXPECT_TRUE(Info().IsClick(5));
  now = {2027, 1, 1, 12, 0, 0};  // new year: same day of another month and year is another day
  EXPECT_FALSE(Info().IsClick(5));
  // The marker is now 2027-01-01, which shares both year and day number with this date. Only a
  // comparison that includes the month tells them apart.
  now = {2027, 2, 1, 12, 0, 0};
  EXPECT_FALSE(Info().IsClick(5));
}

TEST_F(MyGameInfoTest, AnUnreadableMarkerCountsAsNotTodayAndIsRewritten) {
  // The cases are a different field order, numbers out of range, an empty text, and today's date
  // without a time, which is not accepted as today either.
  for (const char* bad : {"22/12/2026 18:30:00", "2026-13-40 25:00:00", "", "2026-12-22"}) {
    SCOPED_TRACE(bad);
    store->SetString("click3", bad);
    plat::ScopedLogCapture log;
    EXPECT_FALSE(Info().IsClick(3));
    EXPECT_EQ(store->GetString("click3"), now.ToText());
    EXPECT_TRUE(log.Contains("click3")) << log.Text();
    // The failed read replaced the marker with a readable one, so the second press is recognised.
    EXPECT_TRUE(Info().IsClick(3));
  }
  store->SetInt("click4", 7);  // not even a text
  EXPECT_FALSE(Info().IsClick(4));
  EXPECT_TRUE(Info().IsClick(4));
}

// Covers the three ways a default item can be not owned: a stored 0, a value other than 1, and no
// key at all.
TEST_F(MyGameInfoTest, OnInitMarksTheDefaultItemsOwnedAgain) {
  store->SetInt("0", 0);
  store->SetInt("pin0", 2);
  store->DeleteKey("Gang0");
  store->SetInt("golds", 55);
  Info().OnInit();
  EXPECT_TRUE(Info().HaveSkin("0"));
  EXPECT_TRUE(Info().HavePin("0"));
  EXPECT_TRUE(Info().HaveGang("0"));
  EXPECT_EQ(Info().Golds(), 55);  // and nothing else is touched
}

TEST_F(MyGameInfoTest, LevelLookups) {
  EXPECT_EQ(Info().GetLevelConfig(1), nullptr);  // nothing before the tables are loaded
  Info().OnInit();
  auto one = Info().GetLevelConfig(1);  // the last row of the file
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->level(), 1);
  EXPECT_EQ(one->levelConfig(), (std::vector<int>{6, 8}));
  EXPECT_EQ(one->boxProgress(), 34);
  ASSERT_NE(Info().GetLevelConfig(80), nullptr);
  // 110 is 30 + 80, the value WriteTables computed for this level.
  EXPECT_EQ(Info().GetLevelConfig(80)->newresult(), 110);
  EXPECT_EQ(Info().GetLevelConfig(0), nullptr);
  EXPECT_EQ(Info().GetLevelConfig(81), nullptr);

  ASSERT_NE(Info().GetChallengeLevelsConfig(14), nullptr);
  EXPECT_EQ(Info().GetChallengeLevelsConfig(14)->cost(), 140);
  EXPECT_EQ(Info().GetChallengeLevelsConfig(0), nullptr);
  EXPECT_EQ(Info().GetChallengeLevelsConfig(15), nullptr);
}

TEST_F(MyGameInfoTest, OnInitStopsOnAMissingOrShortTable) {
  fs::remove(root / "assets/Config/ChallengeLevelsConfig.json");
  EXPECT_THROW(Info().OnInit(), plat::DataError);
  // The file now exists but has no rows, so the load gets as far as the level check, whose message
  // must name the file, the field and the missing level.
  WriteJson(root / "assets/Config/ChallengeLevelsConfig.json", {{"sheet", "ChallengeLevelsConfig"}, {"rows", json::array()}});
  try {
    Info().OnInit();
    ADD_FAILURE() << "loaded";
  } catch (const plat::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("ChallengeLevelsConfig.json: field 'level': no row has level 1"),
              std::string::npos)
        << e.what();
  }
}

// Each channel is one byte of the code: 0xFA8112 gives red 250, green 129, blue 18. Rounding after
// the multiplication absorbs the float error of the stored fraction.
TEST_F(MyGameInfoTest, RopeColoursMatchTheirHexCodes) {
  const unsigned hex[] = {0xFA8112, 0xFEC333, 0x34FFFF, 0xFA1500, 0x00809F, 0x3AAEBC, 0x1840DD};
  for (std::size_t k = 0; k < 7; ++k) {
    const glm::vec4& c = Info().ropeColors[k];
    EXPECT_EQ(std::lround(c.r * 255), (hex[k] >> 16) & 0xFF) << k;
    EXPECT_EQ(std::lround(c.g * 255), (hex[k] >> 8) & 0xFF) << k;
    EXPECT_EQ(std::lround(c.b * 255), hex[k] & 0xFF) << k;
    EXPECT_EQ(c.a, 1.0f);
  }
}

// Saves that an older build split between two writes of one step are completed at start-up, one
// log line per repair; a save that is whole, or damaged in another way, is left as it is.
TEST_F(MyGameInfoTest, OnInitRepairsASaveSplitBetweenTheWritesOfOneStep) {
  struct Case {
    const char* name;
    int curr, player;
    std::vector<std::pair<int, int>> states;  // challenge, stored state
    int wantPlayer;
    std::vector<std::pair<int, int>> wantStates;
    int logLines;
  };
  // Only a currLevel exactly one ahead counts as split, so 3 against 1 stays. Challenges up to
  // playerLevel / 10 must not be locked: 25 covers 1 and 2 but not 3. With 10 against 9, raising
  // the player level to 10 also calls for challenge 1, hence two log lines.
  const Case cases[] = {
      {"currLevel one ahead", 5, 4, {}, 5, {}, 1},
      {"ahead at a tenth level: the challenge it opens too", 10, 9, {}, 10, {{1, 2}}, 2},
      {"a challenge never opened", 1, 25, {{2, 1}}, 25, {{1, 2}, {2, 1}, {3, 0}}, 1},
      {"only locked challenges are opened", 30, 30, {{1, -1}, {2, 2}}, 30, {{1, -1}, {2, 2}, {3, 2}, {4, 0}}, 1},
      {"a whole save", 12, 12, {{1, 1}}, 12, {{1, 1}, {2, 0}}, 0},
      {"beyond the table", 37, 95, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 2}}, 95,
       {{9, 2}, {10, 0}}, 0},
      {"a gap no split leaves", 3, 1, {}, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSave();
    // Written straight to the store, because SetPlayerLevel would itself open the challenge at a
    // multiple of ten and hide the damage.
    store->SetInt("currLevel", c.curr);
    store->SetInt("playerLevel", c.player);
    for (auto [n, s] : c.states) store->SetInt("challengeLevelState" + std::to_string(n), s);
    plat::ScopedLogCapture log;
    Info().OnInit();
    EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), c.logLines) << log.Text();
    store.reset();
    // The old store is closed first, so the values below come from the file and not from its
    // memory.
    store = plat::PrefStore::Open((root / "data").string());  // the repair is on disk
    EXPECT_EQ(Info().currLevel(), c.curr);
    EXPECT_EQ(Info().playerLevel(), c.wantPlayer);
    for (auto [n, s] : c.wantStates) EXPECT_EQ(Info().GetChallengeLevelState(n), s) << "challenge " << n;
  }
}

// A run stopped on a result window (killed, or ended by the system during the video) left the
// win's gold owed: the next start pays it once, on disk, and a start with nothing owed pays none.
TEST_F(MyGameInfoTest, OnInitPaysTheRewardTheLastRunLeftUnpaidOnce) {
  // In the last case 2147483600 + 100 would pass the largest int, so the total is expected to stop
  // at 2147483647.
  const struct {
    const char* name;
    int gold, owed, wantGold, logLines;
  } cases[] = {
      {"owed", 100, 25, 125, 1},
      {"nothing owed", 100, 0, 100, 0},
      {"at the top of the range", 2147483600, 100, 2147483647, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSave();
    store->SetInt("golds", c.gold);
    // With nothing owed the key is left out altogether, as after a normal run.
    if (c.owed) store->SetInt("winReward", c.owed);
    // The second start works on what the first one left on disk: no payment and no log line may
    // follow.
    for (int start = 1; start <= 2; ++start) {
      plat::ScopedLogCapture log;
      Info().OnInit();
      EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), start == 1 ? c.logLines : 0) << log.Text();
      store.reset();
      store = plat::PrefStore::Open((root / "data").string());  // what is on disk
      EXPECT_EQ(Info().Golds(), c.wantGold) << "start " << start;
      // The debt must be removed along with the payment; if the key survived, the next start would
      // pay it again.
      EXPECT_FALSE(store->HasKey("winReward")) << "start " << start;
    }
  }
}
