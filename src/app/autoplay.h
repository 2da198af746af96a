// The autoplay: plays levels as a player does, through the real screens and the real input path.
// It taps the start button, plays the board by its solution (camera, ray cast, handle
// controller), lets the game count the win, collects the plain reward on the win window, closes
// the chest and gift windows through their buttons and, when asked, enters each challenge as it
// opens. It never changes a stored value or loads a board itself: everything it does is a click
// or a tap the game answers.
#pragma once

#include <string>

#include "app/script_driver.h"

namespace snarlix_app {

struct AutoplayDef {
  int levels = 1;           // normal levels to play, from the player's current one
  bool challenges = false;  // enter every challenge that is open (and affordable) at a start page
  // Lift-and-put-back tries per move for a rope that crosses nothing but stayed (its contact test
  // found it touching). Off: the ropes keep the rule on every shipped board, and a put-back would
  // hide a rope that does not. Kept behind --autoplay-putbacks for looking at boards that do not.
  int putBacks = 0;
};

// Prints one line per board played and a summary line to the sink:
//   {"autoplay":true,"level":7,"challenge":false,"result":"win","moves":3,"putbacks":0}
//   {"autoplay":true,"summary":true,"played":80,"won":80,"challenges_played":0,"challenges_won":0,
//    "putbacks":0,"rewards":2755,"spent":0,"gold":2755,"currLevel":81,"playerLevel":81}
// ("rewards": the gold the collected windows showed, "spent": challenge prices). After the last
// level's win the run stops on the window that follows it, so that level's reward is not
// collected (collecting loads the next board). Returns 0 when every board played was won, 1
// otherwise (also when the game quit or the run has no UI to play through).
int RunAutoplay(const AutoplayDef& def, const DriverHooks& hooks);
int RunAutoplay(const AutoplayDef& def, ScriptDriver& driver);

// Plays the board that is loaded now by its recorded solution (Config/Solutions.json) or, for a
// board without one, by the shortest solution BoardRules finds; "win", "fail", "stuck" (the board
// did not clear) or "unsolvable". `moves` receives the number of moves made and `putBacks` the
// number of put-backs (at most `maxPutBacks` per move).
std::string PlayLoadedBoard(ScriptDriver& driver, int& moves, int& putBacks, int maxPutBacks);
std::string PlayLoadedBoard(ScriptDriver& driver, int& moves);

}  // namespace snarlix_app
