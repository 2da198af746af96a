#include "app/stop_signals.h"

#include <signal.h>

namespace snarlix_app {

namespace {

volatile sig_atomic_t g_signal = 0;

void Note(int sig) { g_signal = sig; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = Note;
  sa.sa_flags = SA_RESTART;  // the frame's own calls carry on; the flag is read after it
  sigemptyset(&sa.sa_mask);
  for (int sig : kStopSignals) {
    // A signal the caller chose to ignore (nohup, a shell's background job) stays ignored.
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

int StopSignal() { return g_signal; }

void EndOfStopSignal() {
  const int sig = g_signal;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace snarlix_app
