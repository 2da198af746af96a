/*
 * Plays a game session under the checker, with steps the chooser picks or from a fixed list, and
 * shortens a failing list by replaying smaller ones. Both kinds of run empty the data folder
 * before building the Session, so no earlier save leaks in, and send each step through PlayStep.
 * The first violation that is not ignored ends the run, which leaves the failing step last in the
 * result; Shrink uses that to cut off the tail.
 */
#include "runner.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <filesystem>

#include "chooser.h"
#include "platform/engine/engine.h"
#include "platform/runtime/runtime.h"

namespace randplay {

namespace {

// One step with its checks; a step that throws is a violation of its own.
std::optional<Violation> PlayStep(Session& s, Checker& c, const Step& step, const Ignored& ignored, long* ignoredCount) {
  try {
    c.Before(s, step);
    s.Run(step);
    // Ignored violations are passed over one by one, so a reported rule broken by the same step is
    // still found behind them.
    for (Violation& v : c.After(s, step)) {
      if (ignored.count(v.rule)) {
        if (ignoredCount) ++*ignoredCount;
        continue;
      }
      return v;
    }
  } catch (const std::exception& e) {
    // The ignored rules are not consulted here: a throwing step ends the run whatever they
    // contain.
    return Violation{"crash", e.what()};
  }
  return std::nullopt;
}

void Tally(const Session& s, const Step& step, RunResult& out) {
  if (step.kind == Step::Kind::Restart) ++out.restarts;
  for (const GameEvent& e : s.Events()) {
    if (e.kind == GameEvent::Kind::Win) ++(e.challenge ? out.challengeWins : out.wins);
    if (e.kind == GameEvent::Kind::Shown) out.windows.insert(e.text);
  }
}

long FramesNow() { return plat::Runtime::HasCurrent() ? plat::Runtime::Current().FramesRun() : 0; }

}  // namespace

RunResult Explore(const SessionDef& def, long count, std::uint64_t chooserSeed, const Ignored& ignored,
                  long& ignoredCount) {
  std::filesystem::remove_all(def.dataDir);
  RunResult out;
  Session s(def);
  Checker c(def.android);
  Chooser chooser(chooserSeed, def.focus);
  long framesBefore = 0;
  // The count is tested only between the chooser's batches. A solution move is four steps, so a
  // run of 5000 that stands at 4998 can end at 5002.
  while (static_cast<long>(out.steps.size()) < count) {
    for (const Step& step : chooser.Next(s)) {
      const bool restart = step.kind == Step::Kind::Restart;
      // Read before the step runs, because the frame count is taken to begin again with the
      // restarted game: 300 frames before and 120 after make 420.
      if (restart) framesBefore += FramesNow();
      out.steps.push_back(step);
      auto v = PlayStep(s, c, step, ignored, &ignoredCount);
      Tally(s, step, out);
      if (v) {
        out.failure = Failure{out.steps.size() - 1, *v};
        out.frames = framesBefore + FramesNow();
        out.checks = c.Counts();
        return out;
      }
    }
  }
  out.frames = framesBefore + FramesNow();
  out.checks = c.Counts();
  return out;
}

namespace {

void Trace(const Step& step, const Session& s) {
  std::printf("%s\n", FormatStep(step).c_str());
  // Indexed by the value of GameEvent::Kind, so the names must stay in the order of that enum.
  static const char* kNames[] = {"write", "shown", "hidden", "win", "load", "lift", "host", "log", "fail"};
  for (const GameEvent& e : s.Events()) {
    std::printf("    %s %s", kNames[static_cast<int>(e.kind)], e.text.c_str());
    if (e.kind == GameEvent::Kind::Write) std::printf(" %d -> %d", e.before, e.after);
    if (!e.arg.empty()) std::printf(" %s", e.arg.c_str());
    if (e.kind == GameEvent::Kind::Win || e.kind == GameEvent::Kind::Load) std::printf(e.challenge ? " challenge" : " normal");
    if (e.kind == GameEvent::Kind::Lift) std::printf(" point %d", e.after);
    std::printf("\n");
  }
}

}  // namespace

RunResult Replay(const SessionDef& def, const std::vector<Step>& steps, const Ignored& ignored, bool trace) {
  std::filesystem::remove_all(def.dataDir);
  RunResult out;
  Session s(def);
  Checker c(def.android);
  for (const Step& step : steps) {
    out.steps.push_back(step);
    auto v = PlayStep(s, c, step, ignored, nullptr);
    if (trace) Trace(step, s);
    if (v) {
      out.failure = Failure{out.steps.size() - 1, *v};
      return out;
    }
  }
  return out;
}

std::vector<Step> Shrink(const SessionDef& def, std::vector<Step> steps, const std::string& rule, const Ignored& ignored,
                         int maxReplays) {
  int replays = 0;
  auto fails = [&](const std::vector<Step>& candidate) {
    ++replays;
    RunResult r = Replay(def, candidate, ignored);
    // A candidate that breaks a different rule is refused, so the shortened list still shows the
    // violation it was made for.
    if (!r.failure || r.failure->violation.rule != rule) return false;
    steps = r.steps;  // what follows the failing step is not needed
    return true;
  };
  // Classic ddmin: drop one of n chunks at a time; finer chunks when no chunk can go.
  std::size_t n = 2;
  while (steps.size() >= 2 && replays < maxReplays) {
    // Rounded up so that n chunks cover the list: 10 steps with n = 4 give chunks of 3, 3, 3 and
    // 1.
    const std::size_t chunk = (steps.size() + n - 1) / n;
    bool reduced = false;
    for (std::size_t start = 0; start < steps.size() && replays < maxReplays; start += chunk) {
      std::vector<Step> candidate(steps.begin(), steps.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(), steps.begin() + static_cast<long>(std::min(steps.size(), start + chunk)), steps.end());
      if (fails(candidate)) {
        // One chunk fewer keeps the chunk size about the same: 100 steps in 4 chunks become 75 in
        // 3, still 25 each. The scan starts over because steps has been replaced.
        n = std::max<std::size_t>(n - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      // Chunks are already single steps here, so no finer cut is left to try.
      if (n >= steps.size()) break;
      n = std::min(steps.size(), n * 2);
    }
  }
  return steps;
}

}  // namespace randplay
