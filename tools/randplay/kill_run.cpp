#include "kill_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "checker.h"
#include "chooser.h"

namespace randplay {

namespace {

// The child: plays until it is killed. Its rules are checked as in any run; a violation ends it
// with exit code 3 (and the parent reports it). It tells the parent how far it got through a pipe.
[[noreturn]] void PlayUntilKilled(const SessionDef& def, std::uint64_t chooserSeed, int reportFd) {
  Session s(def);
  Checker c(def.android);
  Chooser chooser(chooserSeed, def.focus);
  for (long n = 0;; ++n) {
    for (const Step& step : chooser.Next(s)) {
      c.Before(s, step);
      s.Run(step);
      if (!c.After(s, step).empty()) _exit(3);
    }
    if (n % 16 == 0) {
      long done = n;
      if (write(reportFd, &done, sizeof done) < 0) _exit(4);
    }
  }
}

}  // namespace

KillResult KillRun(const SessionDef& def, int kills, std::uint64_t chooserSeed) {
  std::filesystem::remove_all(def.dataDir);
  KillResult out;
  std::mt19937_64 rng(chooserSeed);
  SessionDef first = def;
  for (int k = 1; k <= kills; ++k) {
    int fds[2];
    if (pipe(fds) != 0) return out;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      PlayUntilKilled(first, chooserSeed + static_cast<std::uint64_t>(k), fds[1]);
    }
    close(fds[1]);
    first.startLevel = 1;  // the start save is made once, by the first child
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 400)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    long reported = 0, last = 0;
    while (read(fds[0], &reported, sizeof reported) == sizeof reported) last = reported;
    close(fds[0]);
    out.childSteps += last;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
      out.violation = Violation{"crash", "the child found a violation before the kill (replay without --kills)"};
      out.atKill = k;
      return out;
    }
    ++out.kills;
    // The game starts again on what the kill left: the store opens cleanly and the save keeps its
    // rules once start-up has run.
    Session s(first);
    Checker c(first.android);
    Step look{Step::Kind::Frames, 2};
    c.Before(s, look);
    s.Run(look);
    for (const GameEvent& e : s.Events())
      if (e.kind == GameEvent::Kind::LogLine && (e.text.find("damaged") != std::string::npos ||
                                                 e.text.find("error") != std::string::npos)) {
        out.violation = Violation{"reopen", "after a kill: " + e.text};
        out.atKill = k;
        return out;
      }
    if (auto v = c.CheckSave(); !v.empty()) {
      out.violation = v.front();
      out.atKill = k;
      return out;
    }
  }
  return out;
}

}  // namespace randplay
