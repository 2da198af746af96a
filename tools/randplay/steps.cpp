/*
 * Converts steps to text and back, one step per line. FormatStep and ParseStep must accept the
 * same words and argument order, since a printed run is replayed by parsing it, so a new kind
 * needs a branch in both. ParseSteps applies ParseStep to a whole text, and the first bad line
 * throws and ends the parse.
 */
#include "steps.h"

#include <sstream>
#include <stdexcept>

namespace randplay {

std::string FormatStep(const Step& s) {
  switch (s.kind) {
    case Step::Kind::TapPoint: return "tap-point " + std::to_string(s.a);
    case Step::Kind::DragPoint: return "drag-point " + std::to_string(s.a) + " " + std::to_string(s.b);
    case Step::Kind::TapObject: return "tap \"" + s.text + "\"";
    case Step::Kind::KeyBack: return "key back";
    case Step::Kind::Pause: return "pause";
    case Step::Kind::Resume: return "resume";
    case Step::Kind::Host: return "host " + s.text + " " + std::to_string(s.a);
    case Step::Kind::Frames: return "frames " + std::to_string(s.a);
    case Step::Kind::Restart: return "restart";
  }
  return "?";
}

namespace {

// Reads the next argument. A missing, negative or too large number throws with the whole line in
// the message.
int Number(std::istringstream& in, const std::string& line) {
  int v = 0;
  if (!(in >> v) || v < 0) throw std::invalid_argument("not a step: " + line);
  return v;
}

}  // namespace

Step ParseStep(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  Step s;
  if (word == "tap-point") {
    s.kind = Step::Kind::TapPoint;
    s.a = Number(in, line);
  } else if (word == "drag-point") {
    s.kind = Step::Kind::DragPoint;
    s.a = Number(in, line);
    s.b = Number(in, line);
  } else if (word == "tap") {
    s.kind = Step::Kind::TapObject;
    // The path runs from the first quote to the last, so it may contain spaces and even quotes. A
    // single quote makes open equal close and is rejected.
    std::size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open) throw std::invalid_argument("not a step: " + line);
    s.text = line.substr(open + 1, close - open - 1);
  } else if (word == "key") {
    s.kind = Step::Kind::KeyBack;
  } else if (word == "pause" || word == "resume") {
    s.kind = word == "pause" ? Step::Kind::Pause : Step::Kind::Resume;
  } else if (word == "host") {
    s.kind = Step::Kind::Host;
    // The method is read up to the next space, so its name cannot contain one.
    if (!(in >> s.text)) throw std::invalid_argument("not a step: " + line);
    s.a = Number(in, line);
  } else if (word == "frames") {
    s.kind = Step::Kind::Frames;
    s.a = Number(in, line);
  } else if (word == "restart") {
    s.kind = Step::Kind::Restart;
  } else {
    throw std::invalid_argument("not a step: " + line);
  }
  return s;
}

std::vector<Step> ParseSteps(const std::string& text) {
  std::vector<Step> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Only a truly empty line or one with # as its first character is skipped; a line of spaces
    // reaches ParseStep and throws.
    if (line.empty() || line[0] == '#') continue;
    out.push_back(ParseStep(line));
  }
  return out;
}

}  // namespace randplay
