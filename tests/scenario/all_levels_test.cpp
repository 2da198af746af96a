// Every normal level and every challenge, played by its recorded shortest solution through the
// driver with the real rope physics (as a player plays: a look at the board first, a pause between
// moves, and no put-back of an end whose untangled rope stayed), must end in a win. A rope that
// should leave but keeps touching, or an end the ray cannot reach, fails here.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "player/my_game_info.h"
#include "tests/board/board_world.h"

namespace {

std::string Left(const MyGameManager& gm) {
  std::string s;
  for (int id : gm.currRopes) s += (s.empty() ? "" : ", ") + std::to_string(id);
  return "ropes left: " + s;
}

TEST(AllLevelsTest, EveryBoardIsWonByItsRecordedSolution) {
  boardtest::BoardWorld w;
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  const int levels = MyGameInfo::Instance().maxLevel;
  for (int level = 1; level <= levels; ++level) {
    gm.LoadLevel(level);
    w.Frames(2);
    int moves = 0;
    EXPECT_EQ(snarlix_app::PlayLoadedBoard(w.Driver(), moves), "win") << "level " << level << ", " << Left(gm);
  }
  for (int challenge = 1; challenge <= 14; ++challenge) {
    gm.LoadChallengeLevel(challenge);
    w.Frames(2);
    int moves = 0;
    EXPECT_EQ(snarlix_app::PlayLoadedBoard(w.Driver(), moves), "win") << "challenge " << challenge << ", " << Left(gm);
  }
}

}  // namespace
