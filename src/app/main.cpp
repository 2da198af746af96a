// snarlix: opens the game, or runs it headless for tests, scripts, autoplay and screenshots.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/game_app.h"

int main(int argc, char** argv) {
  CLI::App cli{"Snarlix - untangle the ropes.\n\nWith no options, opens the game in a window.", "snarlix"};
  snarlix_app::Options o;
  std::optional<std::uint64_t> seed;
  cli.set_version_flag("--version", std::string("snarlix ") + SNARLIX_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, no sound");
  cli.add_option("--frames", o.frames, "Run this many frames, then exit (headless, or with --screenshot)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--script", o.script, "Headless: run a script of input commands ('-' reads stdin)");
  cli.add_option("--autoplay", o.autoplay, "Headless: play the next N levels by their shortest solutions")
      ->check(CLI::PositiveNumber);
  cli.add_option("--seed", seed, "Make every random draw of the run reproducible");
  cli.add_option("--data-dir", o.dataDir, "Where progress is saved (default $XDG_DATA_HOME/snarlix)");
  cli.add_option("--host", o.host, "Host bridge: sim (default), ios, or pipe:COMMAND");
  cli.add_option("--screenshot", o.screenshot, "Render --frames N frames offscreen and write frame N as PNG");
  cli.add_option("--language", o.language, "System language override (English, ChineseSimplified, French, ...)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggles)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  o.seed = seed;
  if (!o.script.empty() || o.autoplay > 0) o.headless = true;
  if (o.host != "sim" && o.host != "ios" && o.host.rfind("pipe:", 0) != 0) {
    std::fprintf(stderr, "snarlix: --host must be sim, ios or pipe:COMMAND (got \"%s\")\n", o.host.c_str());
    return 64;
  }
  return snarlix_app::Run(o);
}
