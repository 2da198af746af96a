// The rules the game must keep whatever the player does, checked after every step of the
// randomized player:
//
//   gold       never below 0, and every change has a cause this step could have: a collect on the
//              win window (once per showing), the tripled reward of its video, the challenge
//              reward (once per showing), a challenge's price, the shop's draw (2000) and gold
//              video (800), a chest (50 to 149, three a visit) and the visit's doubling, at a restart the
//              plain reward of a result window the stop left unpaid, each video paid for
//              at most one completion, and only while the window that asked for it is still the
//              same showing
//   level      currLevel moves only one up after a normal win whose board was not reloaded since,
//              or after a completed skip video; the only other change is the draw past the last
//              table level (to 15..79); playerLevel moves up with it and with nothing else
//   agree      playerLevel <= 80: currLevel equals it; challenge n is open (not 0) exactly when
//              playerLevel >= 10 n; a won challenge stays won and has a score
//   lift       with only the main screen open on its play page, nothing moving and the board not
//              won, a tap on a point with an end lifts that end
//   camera     the camera is in the play view unless the shop is open
//   log        no exception, error or damaged-save line
//   reopen     after a restart the store holds exactly what the game left in it
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "session.h"
#include "steps.h"

namespace randplay {

struct Violation {
  std::string rule;    // one of the names above
  std::string detail;  // what was seen
};

// How often the rules that need a particular moment were actually put to the test.
struct CheckCounts {
  long lifts = 0;        // taps on an idle board that had to lift
  long goldChanges = 0;  // gold changes matched to a cause
  long levelSteps = 0;   // currLevel changes judged
  long reopens = 0;      // restarts whose store was compared
};

class Checker {
 public:
  explicit Checker(bool android) : android_(android) {}
  const CheckCounts& Counts() const { return counts_; }
  // The rules a save must keep at any moment (gold >= 0, agree), for a save reopened after a kill.
  std::vector<Violation> CheckSave() const;

  // Before a step: what it may cause, from the game as it is now.
  void Before(const Session& s, const Step& step);
  // After it: every rule; empty when all hold.
  std::vector<Violation> After(const Session& s, const Step& step);

 private:
  struct Token {
    std::string cause;
    int lo = 0, hi = 0;
  };
  struct Request {  // the latest rewarded video the game asked the host for
    std::string placement;
    std::string window;
    int showing = 0;
    bool answered = true;
  };

  void AddTokensForPath(const std::string& path);
  void AddTokensForVideo(const std::string& placement);
  void OnGold(int before, int after, std::vector<Violation>& out);
  void OnCurrLevel(int before, int after, std::vector<Violation>& out);
  void OnChallengeState(int n, int before, int after, std::vector<Violation>& out);
  void CheckAgreement(std::vector<Violation>& out) const;
  void CheckCamera(std::vector<Violation>& out) const;
  void CheckStack(std::vector<Violation>& out) const;

  bool android_;
  CheckCounts counts_;
  // Per step.
  std::vector<Token> tokens_;
  bool skipAllowed_ = false;
  bool liftExpected_ = false;
  int liftPoint_ = -1;
  int levelBalance_ = 0;  // currLevel steps up minus playerLevel steps up
  int winReward_ = 0, challengeReward_ = 0;
  std::array<int, 15> challengeCost_{};
  // Across steps.
  std::map<std::string, int> showing_;  // showings so far, by window
  bool winPaid_ = false, challengeWinPaid_ = false, boxDoubled_ = false;
  int boxGold_ = 0, boxChests_ = 0;
  bool pendingWin_ = false, pendingChallengeWin_ = false;
  Request request_;
  bool completionWaiting_ = false;  // a completion sent while paused, delivered at the resume
};

}  // namespace randplay
