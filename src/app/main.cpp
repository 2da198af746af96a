// snarlix: opens the game, or runs it headless for tests, scripts, autoplay and screenshots.
#include "app/command_line.h"
#include "app/game_app.h"
#include "app/stop_signals.h"

int main(int argc, char** argv) {
  snarlix_app::Options o;
  if (auto code = snarlix_app::ParseCommandLine(argc, argv, o)) return *code;
  const int code = snarlix_app::Run(o);
  snarlix_app::EndOfStopSignal();  // stopped by a signal: the process ends of it, torn down
  return code;
}
