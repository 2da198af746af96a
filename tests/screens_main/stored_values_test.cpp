// Counters at the ends of their range and counters a damaged save holds, played through the real
// windows: nothing wraps (signed overflow is undefined, and the sanitizer build stops on it), a
// value the game could never have written is logged once and read as its default, and the store
// does not grow past the challenges that exist.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"

namespace {

using mainflow::World;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr float kBars = 2.2f;  // the key bar, then the box bar

MyGameInfo& Info() { return MyGameInfo::Instance(); }

// Wins the board on the play page and collects the plain reward from the win window.
void WinAndCollect(World& w) {
  w.WinBoard();
  w.Wait(kBars);
  ASSERT_TRUE(w.Showing("WinView"));
  w.Wait(3.0f);  // the plain reward shows after three seconds
  w.Click("WinView/btnNo");
}

TEST(StoredValues, CountersAtTheTopStayAtTheTop) {
  World w([](MyGameInfo& info) {
    info.SetGolds(kMax - 3);
    info.SetPlayerLevel(kMax);
    info.SetBoxProgress(kMax - 1);  // outside the range: read as empty, see below
  });
  WinAndCollect(w);
  EXPECT_EQ(Info().Golds(), kMax) << "a reward at the top of the range keeps the top";
  EXPECT_EQ(Info().playerLevel(), kMax);
  EXPECT_EQ(Info().BoxProgress(), mainflow::kLevelReward) << "the damaged bar started again from 0";
  EXPECT_EQ(w.Text("MainView", "txtGold"), std::to_string(kMax));
}

TEST(StoredValues, ADamagedCounterIsLoggedOnceAndReadAsItsDefault) {
  plat::ScopedLogCapture log;
  World w([](MyGameInfo& info) {
    info.SetGolds(-5);
    info.SetKeyProgress(-1);
    info.SetChallengeLevelState(3, 7);
    plat::PrefStore::Current().SetString("playerLevel", "12");  // a text where a number belongs
    plat::PrefStore::Current().SetString("currLevel", "12");
  });
  EXPECT_EQ(w.Text("MainView", "txtGold"), "0");
  EXPECT_EQ(w.Text("MainView", "txtLevel"), "1");
  EXPECT_EQ(log.CountLines("Preferences: playerLevel holds a text, not a number (damaged); using 1"), 1) << log.Text();
  EXPECT_EQ(log.CountLines("Preferences: currLevel holds a text, not a number (damaged); using 1"), 1);
  EXPECT_EQ(Info().GetChallengeLevelState(3), 0);
  EXPECT_EQ(Info().Golds(), 0);
  EXPECT_EQ(log.CountLines("Preferences: golds holds -5, outside 0..2147483647 (damaged); using 0"), 1) << log.Text();
  EXPECT_EQ(log.CountLines("Preferences: challengeLevelState3 holds 7, outside -1..2 (damaged); using 0"), 1);
  WinAndCollect(w);
  EXPECT_EQ(Info().Golds(), mainflow::kLevelReward) << "the game plays on from the default";
  EXPECT_EQ(Info().KeyProgress(), mainflow::kLevelReward);
  EXPECT_EQ(log.CountLines("Preferences: golds holds -5, outside 0..2147483647 (damaged); using 0"), 1);
}

TEST(StoredValues, LevelsPastTheLastChallengeAddNoChallengeKeys) {
  World w([](MyGameInfo& info) { info.SetPlayerLevel(149); });
  WinAndCollect(w);
  EXPECT_EQ(Info().playerLevel(), 150);
  EXPECT_FALSE(plat::PrefStore::Current().HasKey("challengeLevelState15"));
  Info().SetPlayerLevel(140);
  EXPECT_EQ(Info().GetChallengeLevelState(14), 2) << "the last challenge still opens";
}

}  // namespace
