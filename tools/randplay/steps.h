// One step of the randomized player: a small text record, so a failing run can be printed as a
// list a person can read and replayed with `randplay --replay FILE`.
//
//   tap-point K          press on floor point K, release one frame later
//   drag-point K L       press on K, hold while the end lifts, slide to L, release there
//   tap "Window/path"    press and release at the centre of a UI object (the real pointer path,
//                        so a window on top gets the tap, as it would for a player)
//   key back             the back key
//   pause | resume       the application goes to the background / comes back
//   host METHOD N        the host answers METHOD, N times in the same frame (N = 2: twice)
//   frames N             N frames of 1/60 s
//   restart              the game is torn down and started again on the same data folder
#pragma once

#include <string>
#include <vector>

namespace randplay {

struct Step {
  enum class Kind { TapPoint, DragPoint, TapObject, KeyBack, Pause, Resume, Host, Frames, Restart };
  Kind kind = Kind::Frames;
  int a = 0, b = 0;  // points; host repeat count; frame count
  std::string text;  // object path; host method
};

std::string FormatStep(const Step& s);
// Throws std::invalid_argument naming the line when it is not a step.
Step ParseStep(const std::string& line);
std::vector<Step> ParseSteps(const std::string& text);

}  // namespace randplay
