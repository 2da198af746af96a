// The autoplay: plays levels by their solutions through the script driver, so every move goes the
// real input path (camera, ray cast, handle controller) and reports the same event lines.
#pragma once

#include <string>

#include "app/script_driver.h"

namespace snarlix_app {

// Plays the next n levels (from the player's current level) by their shortest solutions through
// the same input path, printing one result line per level to the sink:
//   {"autoplay":true,"level":7,"result":"win","moves":3}
// A board that is not won is skipped. Returns 0 when every level was won, 1 otherwise.
// Stops early when the game asks to quit; the levels not played then count as not won.
int RunAutoplay(int n, const DriverHooks& hooks);
int RunAutoplay(int n, ScriptDriver& driver);

// Plays the board that is loaded now by its recorded solution (Config/Solutions.json) or, for a
// board without one, by the shortest solution BoardRules finds; "win", "fail", "stuck" (the board
// did not clear) or "unsolvable". `moves` receives the number of moves made. A rope that crosses
// nothing but stayed (still touching at its contact test) is lifted and put back, up to 3 times a
// move, as a player would.
std::string PlayLoadedBoard(ScriptDriver& driver, int& moves);

}  // namespace snarlix_app
