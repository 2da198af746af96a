// SIGINT (Ctrl+C), SIGTERM (the system or a supervisor stopping the game) and SIGHUP (its
// terminal closed) end a headless game as its own quit does: the frame loop stops after the frame,
// the objects are torn down (a pipe host is stopped with its whole process group, which a host in
// a group of its own would otherwise outlive the game in), and only then does the process end of
// that signal, so whoever sent it still sees the game terminated by it. The windowed game needs
// none of this: SDL turns these signals into a quit event of the window.
#pragma once

namespace snarlix_app {

// Installs the handlers; each only notes the signal.
void CatchStopSignals();
// The signal that asked the game to stop, 0 while none did.
int StopSignal();
// After the teardown: ends the process of the noted signal (returns when there is none).
void EndOfStopSignal();

}  // namespace snarlix_app
