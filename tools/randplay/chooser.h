// Picks the randomized player's next steps: any valid input a player could give now. Some of
// them are moves of the board's shortest solution, so levels are won and the screens after a
// win, the chests, the gifts and the challenges are reached, not only the first board.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "session.h"
#include "steps.h"

namespace randplay {

class Chooser {
 public:
  // `focus`: how often the player goes straight for progress (the next solution move, the start
  // button, a button of the window on top) instead of any input at all.
  Chooser(std::uint64_t seed, double focus) : rng_(seed), focus_(focus) {}
  // One or two steps (a solution move is a tap on its end and a tap on its point).
  std::vector<Step> Next(const Session& s);

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  std::vector<Step> SolutionMove();
  Step HostAnswer();
  Step SomeFrames();
  std::string SomeObject(const Session& s);
  std::vector<Step> Progress(const Session& s);

  std::mt19937_64 rng_;
  double focus_;
};

}  // namespace randplay
