// The game's own boards in the rope benchmark: each of the 80 levels and 14 challenges loaded by
// the real game (headless runtime, the board scene, the level manager), settled for five seconds,
// then timed three ways on that settled board:
//   GameBoardStep/<board>    one rope solver step as the game runs it (1/60 s in its substeps,
//                            rope-rope contacts, the collision event and the game's handler)
//   GameBoardFrame/<board>   one whole headless frame (every component, the solver, tweens, UI)
//   BulletBoardStep/<board>  Bullet soft-body ropes with the same particles (count, positions,
//                            radius, both ends pinned, the floor), stepped 1/60 s in 10 substeps;
//                            Bullet has no rope-rope collision, so it runs without
// PrintGameBoardSummary prints the worst and median board of each and the ratio to Bullet.
#pragma once

#include <map>
#include <string>

namespace gameboards {

void RegisterGameBoards();
// Off: the boards' ropes never sleep (the solver as it was before sleeping, bit for bit).
void SetSleeping(bool on);
bool Sleeping();
// Loads every board, plays `steps` headless frames on it and prints a hash of every particle's
// position and velocity bits after each frame: speed work on the solver must leave it unchanged.
void PrintBoardChecksums(int steps);
// `medians`: median CPU time per benchmark name, in microseconds.
void PrintGameBoardSummary(const std::map<std::string, double>& medians);

}  // namespace gameboards
