// A headless script: a small text record of input commands, one per line ('#' starts a comment
// outside quotes; blank lines are ignored). The grammar lives in one table in script.cpp:
//   tap-point K          press on floor point K (0..5, left to right), release one frame later,
//                        then let the end animation finish
//   drag-point K L       press on point K, hold while the end lifts, slide to point L, release
//                        there, then let the landing finish
//   click "Win/object"   a click through the UI root (only when the run has a UI)
//   key back             the back key goes down for one frame
//   pause | resume       the application goes to the background / comes back
//   host METHOD [ARG]    an answer from the host activity, delivered at the next frame
//   wait SECONDS         frames for that much game time (1/60 s each)
//   frames N             N frames
// A bad script is refused as a whole, before anything runs, with the line number and what is
// wrong. Carrying the commands out is the driver's job (script_driver.h).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/board_layout.h"

namespace snarlix_app {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One parsed line. Only the fields of its kind are set; the rest keep their defaults.
struct ScriptCommand {
  enum class Kind { TapPoint, DragPoint, Click, KeyBack, KeyEscape, Pause, Resume, Host, Wait, Frames };
  Kind kind = Kind::Frames;
  int line = 0;                          // 1-based line in the script
  int point = 0;                         // tap-point K, drag-point K L: the pressed point K
  int toPoint = 0;                       // drag-point: where the end is released, L
  int frameCount = 0;                    // frames N
  float seconds = 0;                     // wait SECONDS
  std::string path;                      // click "Window/object"
  std::string method;                    // host METHOD
  std::optional<std::string> argument;   // host METHOD ARG

  bool operator==(const ScriptCommand&) const = default;
};

// The floor points a script may name: 0 to kScriptPointCount - 1.
inline constexpr int kScriptPointCount = BoardLayout::kPointCount;

// A script longer than this, or with a longer line, is refused (a script is typed or generated
// for a run; anything this size is not one).
inline constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxScriptLine = 4096;

// Parses a whole script; throws ScriptError "<origin>:<line>: <what is wrong>".
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& origin);

// The text of a script file, or of standard input for "-"; throws ScriptError "<path>: cannot be
// read" (also for a folder, and for more than kMaxScriptBytes).
std::string ReadScriptSource(const std::string& path);

// How a script names its source in messages: the path, or "<stdin>" for "-".
std::string ScriptOrigin(const std::string& path);

}  // namespace snarlix_app
