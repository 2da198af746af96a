// Challenges and their step limit, and the win interstitial's pacing the host sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "board/rope_handle_control.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "player/android_control.h"
#include "tests/board/test_tables.h"

namespace {

using boardtest::TablesBoard;

TEST(ChallengeTest, TheLastStepFailsOnceWhenRopesRemain) {
  TablesBoard b;
  b.gm.LoadChallengeLevel(1);  // one step
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);  // still crossed
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 1);
  b.Driver().TapPoint(1);
  b.Driver().TapPoint(0);
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 1) << "later moves raise nothing";
}

TEST(ChallengeTest, TheLastStepDoesNotFailWithOneRopeLeft) {
  TablesBoard b;
  b.gm.LoadChallengeLevel(1);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  b.gm.RemoveRope(1);  // a rope leaves within the 0.2 s
  b.Frames(20);
  EXPECT_EQ(b.Count("fail"), 0);
  // Moves are no longer limited: they count below zero and never fail.
  b.Driver().TapPoint(3);
  b.Driver().TapPoint(4);
  b.Frames(20);
  EXPECT_LT(b.gm.steps, 0);
  EXPECT_EQ(b.Count("fail"), 0);
}

TEST(ChallengeTest, ADraggedLastStepThatClearsTheBoardIsAWin) {
  TablesBoard b;
  b.gm.LoadChallengeLevel(1);
  b.Driver().DragPoint(2, 5);
  b.Frames(20);
  EXPECT_EQ(b.Count("win"), 1);
  EXPECT_EQ(b.Count("fail"), 0);
}

TEST(ChallengeTest, ReturningToTheOriginCostsNoStep) {
  TablesBoard b;
  b.gm.LoadChallengeLevel(3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(2);
  EXPECT_EQ(b.gm.steps, 3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  EXPECT_EQ(b.gm.steps, 2);
}

TEST(ChallengeTest, LoadingAStepChallengeTwiceSubscribesOnce) {
  TablesBoard b;
  const std::size_t base = b.Control().OnMove.Count();
  b.gm.LoadChallengeLevel(3);
  b.Driver().TapPoint(2);
  b.Driver().TapPoint(1);
  b.gm.LoadChallengeLevel(3);
  EXPECT_EQ(b.Control().OnMove.Count(), base + 1);
  EXPECT_EQ(b.gm.steps, 3);
  EXPECT_TRUE(b.gm.IsChallengeLevel());
  b.gm.LoadChallengeLevel(2);  // time-limited
  EXPECT_EQ(b.Control().OnMove.Count(), base);
  b.gm.LoadChallengeLevel(3);
  b.gm.LoadLevel(1);
  EXPECT_EQ(b.Control().OnMove.Count(), base);
  EXPECT_FALSE(b.gm.IsChallengeLevel());
}

TEST(PacingTest, TheWinInterstitialFollowsTheHostsText) {
  TablesBoard b;
  struct Case {
    std::optional<std::string> text;
    std::vector<int> shown, hidden;
  };
  const Case cases[] = {
      {std::nullopt, {1, 2, 3}, {}},
      {"", {1, 2, 3}, {}},
      {"3,2", {4, 6, 8}, {1, 2, 3, 5}},
      {"0,1", {1, 2, 3, 4, 5}, {}},
      {"5|5", {5, 10, 15}, {1, 4, 6, 9}},
      {"5,2,9", {6, 8}, {4, 5, 7}},
      // Read by characters: any one character separates, a full-width comma or a CJK one too.
      {"3\xef\xbc\x8c" "2", {4, 6, 8}, {1, 2, 3, 5}},
      {"2\xe3\x80\x81" "4", {4, 8}, {2, 3, 6}},
      {"1\xf0\x9f\x99\x82" "3", {3, 6}, {1, 2, 4}},
      // Texts that cannot be read are ignored like an empty one: every win.
      {"3", {1, 2, 3}, {}},
      {"3,", {1, 2, 7}, {}},
      {"a,2", {1, 2, 3}, {}},
      {"3,x", {1, 2, 3}, {}},
      {"3,0", {1, 2, 3}, {}},
      {"3\xef\xbc", {1, 2, 3}, {}},   // a cut separator is two characters: no digit at the third
      {"3\xef\xbc" "2", {1, 2, 5}, {}},  // likewise: the third character is a broken byte
      {"\xef\xbc\x8c" "3" "2", {1, 2, 5}, {}},
  };
  MyGameManager& gm = b.gm;
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    plat::Connection recording = b.host.OnCall.Connect([&](const std::string& m, const plat::HostArgs& args) {
      calls.push_back(m + (args.empty() ? "" : " " + args.front().text));
    });
    if (c.text) gm.OnWinExtraParams(*c.text);
    recording.Disconnect();
    const std::string label = c.text ? "\"" + *c.text + "\"" : "no answer";
    for (int level : c.shown) EXPECT_TRUE(gm.HaveWinIntAd(level)) << label << " level " << level;
    for (int level : c.hidden) EXPECT_FALSE(gm.HaveWinIntAd(level)) << label << " level " << level;
    if (c.text) {
      EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& s) { return s.find("level_fail") != std::string::npos; }))
          << label << ": the level_fail request is still made";
    }
  }
}

// The host decides how often and how long its pacing texts come: the game's lines about them are
// rate-limited with the answers and cut short, so a host repeating a long text cannot fill the log.
TEST(PacingTest, AHostRepeatingALongTextCannotFillTheLog) {
  TablesBoard b;
  plat::ScopedLogCapture log;  // the board's start-up asked for the texts
  const std::string longText = "3," + std::string(60000, '7');
  for (int i = 0; i < 500; ++i) AndroidControl::Instance().IntExtraParamsCompleteCallback(longText);
  const std::string& text = log.Text();
  EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 20) << text.substr(0, 2000);
  EXPECT_LT(text.size(), 20u * 400u) << "each line cut short";
  EXPECT_NE(text.find("胜利插屏信息：3,777"), std::string::npos) << "the text still begins the line";
}

}  // namespace
