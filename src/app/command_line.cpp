#include "app/command_line.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace snarlix_app {

namespace {

// A whole number written as plain digits, all of it: no sign, no spaces, no exponent.
template <typename T>
std::optional<T> WholeNumber(const std::string& s) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || s[0] == '-' || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// CLI11 puts the option's name in front of the message: "--frames: must be ...".
CLI::Validator CountCheck() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        auto v = WholeNumber<long>(s);
        if (!v || *v < 1) return "must be a whole number of at least 1";
        if (*v > INT_MAX) return "must be a whole number from 1 to " + std::to_string(INT_MAX);
        return {};
      },
      "N>=1");
}

CLI::Validator SeedCheck() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        if (WholeNumber<std::uint64_t>(s)) return {};
        return "a seed is a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not \"" + s + "\"";
      },
      "0..2^64-1");
}

// A range check alone lets "nan" through (every comparison with it is false).
CLI::Validator RenderScaleCheck() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        char* end = nullptr;
        const float v = std::strtof(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size() || !(v >= 0.25f && v <= 1.0f))
          return "must be a number from 0.25 to 1, not \"" + s + "\"";
        return {};
      },
      "0.25..1");
}

// Empty when the host text is one the bridge can start, else what is wrong with it.
std::string HostProblem(const std::string& host) {
  if (host == "sim" || host == "ios") return {};
  if (host.rfind("pipe:", 0) == 0) {
    if (host.find_first_not_of(" \t", 5) == std::string::npos) return "--host pipe: needs a command after the colon";
    return {};
  }
  return "--host must be sim, ios or pipe:COMMAND (got \"" + host + "\")";
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& o) {
  CLI::App cli{"Snarlix - untangle the ropes.\n\nWith no options, opens the game in a window.", "snarlix"};
  std::optional<std::uint64_t> seed;
  cli.set_version_flag("--version", std::string("snarlix ") + SNARLIX_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window: fixed 1/60 s frames, no sound");
  cli.add_option("--frames", o.frames,
                 "Run this many frames, then exit (headless, or with --screenshot); after --script or --autoplay, "
                 "this many more")
      ->check(CountCheck());
  auto* script = cli.add_option("--script", o.script,
                                "Run a script of input commands ('-' reads stdin); headless, or before --screenshot")
                     ->check(CLI::Validator(
                         [](std::string& s) -> std::string {
                           return s.empty() ? "needs a file (or - for standard input), not an empty text" : "";
                         },
                         "FILE"));
  auto* autoplay = cli.add_option("--autoplay", o.autoplay,
                                  "Play the next N levels as a player: start tap, the board by its shortest solution, "
                                  "the win window's plain collect, chest and gift closed; stops on the window after the "
                                  "last win. Headless, or before --screenshot")
                       ->check(CountCheck());
  cli.add_flag("--autoplay-challenges", o.autoplayChallenges,
               "With --autoplay: enter each challenge as it opens (when the gold covers its price)")
      ->needs(autoplay);
  cli.add_option("--autoplay-putbacks", o.autoplayPutBacks,
                 "With --autoplay: lift and put back, up to N times a move, an end whose rope crosses nothing but "
                 "stayed (default 0: only the solution's moves)")
      ->check(CLI::Range(0, 100))
      ->needs(autoplay);
  script->excludes(autoplay);
  cli.add_option("--seed", seed, "Make every random draw of the run reproducible (0 to 18446744073709551615)")
      ->check(SeedCheck());
  cli.add_option("--data-dir", o.dataDir, "Where progress is saved (default $XDG_DATA_HOME/snarlix)");
  cli.add_option("--host", o.host, "Host bridge: sim (default), ios, or pipe:COMMAND");
  cli.add_option("--screenshot", o.screenshot,
                 "Render --frames N frames (default 1) offscreen and write the last as PNG; with --script or "
                 "--autoplay, that runs first (1/60 s frames) and the N frames follow");
  cli.add_option("--language", o.language, "System language override (English, ChineseSimplified, French, ...)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggles)");
  // Into a plain bool, read only when given: bound to the optional itself, the library fills it
  // with false when neither flag is there, and every plain start turned the stored setting off.
  bool colourSafe = false;
  auto* colourSafeFlag = cli.add_flag("--colour-safe,!--no-colour-safe", colourSafe,
                                      "Ropes told apart without colour (a mark per rope and a palette for colour-blind "
                                      "players); stored as a setting until --no-colour-safe");
  cli.add_option("--quality", o.quality,
                 "Render path: low (no MSAA, no shadow map; for software GL and weak GPUs), high, or auto (default: "
                 "low on a software GL driver)")
      ->check(CLI::IsMember({"auto", "low", "high"}));
  cli.add_option("--render-scale", o.renderScale, "Draw the window's frame at this fraction of its size, 0.25 to 1 "
                 "(default 1), and scale it up")
      ->check(RenderScaleCheck());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);  // --help and --version are "errors" that exit 0
    return code == 0 ? 0 : kUsageError;
  } catch (const std::exception& e) {
    // The library converts some values itself (a flag given a number too large for it) and lets
    // the standard library's conversion errors through: still a mistake on the command line.
    std::fprintf(stderr, "snarlix: a command-line value cannot be read (%s)\n", e.what());
    return kUsageError;
  }
  o.seed = seed;
  if (colourSafeFlag->count() > 0) o.colourSafe = colourSafe;
  if (!o.script.empty() || o.autoplay > 0) o.headless = true;
  if (std::string problem = HostProblem(o.host); !problem.empty()) {
    std::fprintf(stderr, "snarlix: %s\n", problem.c_str());
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace snarlix_app
