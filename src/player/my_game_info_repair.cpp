// Start-up repair of progress split by a kill between two writes of one step.
//
// Builds before steps were one transaction wrote a win as separate writes, so a save may hold a
// step half done. Two halves can be recognised for certain and are completed at start-up, one
// log line each, in one transaction:
//
//  1. currLevel one ahead of playerLevel. Both count up together (a win, a skip), so playerLevel
//     is never below currLevel in a save that was not split (beyond the table currLevel is drawn
//     from 15..79 and playerLevel is above 80). A win that stored currLevel and not playerLevel
//     leaves playerLevel exactly one below; it is raised to currLevel, which also lets rule 2 open
//     a challenge whose moment was lost with it. A larger gap is not a split (an edited or
//     damaged save) and is left as it is.
//  2. A challenge still locked although the player level reached it. Challenge n opens when the
//     player level becomes 10 × n and is never locked again, so state 0 with playerLevel >= 10 × n
//     means the opening write was lost (or its moment was skipped by rule 1); it is opened (2).
//
// What cannot be told apart from a real save is left alone: bar progress counted for a level
// that was then not counted looks like any other progress, and a value of 100 or more is turned
// into a chest or a gift by the next win anyway.
#include <string>

#include "platform/engine/log.h"
#include "player/my_game_info.h"


void MyGameInfo::RepairSplitProgress() {
  auto step = BeginStep();
  const int curr = currLevel();
  const int player = playerLevel();
  if (player == curr - 1) {
    plat::Log("MyGameInfo: currLevel " + std::to_string(curr) + " is ahead of playerLevel " + std::to_string(player) +
              " (a win saved half-way); playerLevel set to " + std::to_string(curr));
    plat::PrefStore::Current().SetInt("playerLevel", curr);
  }
  for (int n = 1; n <= kChallengeCount && playerLevel() >= 10 * n; ++n) {
    if (GetChallengeLevelState(n) != 0) continue;
    plat::Log("MyGameInfo: challenge " + std::to_string(n) + " was never opened at playerLevel " +
              std::to_string(playerLevel()) + "; opened");
    SetChallengeLevelState(n, 2);
  }
  step.Commit();
}
