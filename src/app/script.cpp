/*
 * Turns script text into a list of ScriptCommand values and reads that text from a file or
 * standard input. ParseScript takes the text line by line; ParseLine strips the comment, splits
 * the words, finds the command in kGrammar, checks the argument count and lets the table entry's
 * read function fill the command. Errors travel as ScriptError, whose text starts with the place,
 * so the helpers take that place as "where". The list is returned only after the last line has
 * parsed, so a caller never gets the first half of a bad script.
 */
#include "app/script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace snarlix_app {

namespace {

using Words = std::vector<std::string>;

// Splits a line into words; a word in double quotes may hold spaces.
Words SplitWords(const std::string& line, const std::string& where) {
  Words out;
  std::size_t i = 0;
  // '\r' counts as blank because files are read in binary mode, where a CRLF line keeps its '\r'
  // at the end.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    // A quote opens a quoted word only at the start of a word: ab"c d" splits into ab"c and d". An
    // empty pair "" still yields a word, so it counts as an argument.
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw ScriptError(where + ": a quoted text is not closed");
      out.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && !blank(line[j])) ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The line without its comment: a '#' outside quotes starts one.
std::string WithoutComment(const std::string& line) {
  // Toggles at each quote: in click "Win#1" # note, the first '#' is quoted and stays, and the
  // second one starts the comment.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Converts the whole of s with convert (std::stol, std::stof, ...); false when it does not read
// as one number from its first character to its last.
template <class T, class Convert>
bool ReadsWhole(const std::string& s, Convert convert, T& out) {
  // std::stol and std::stof stop at the first character they cannot use, so "12x" converts to 12
  // with used = 2; comparing used with the size of 3 refuses it. Text with no number and a value
  // out of range make them throw, which ends in false as well.
  std::size_t used = 0;
  try {
    out = convert(s, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used > 0 && used == s.size();
}

// The description in what becomes the subject of the message, so callers pass it with its article,
// such as "a point".
long WholeNumber(const std::string& s, const std::string& where, const char* what) {
  long v = 0;
  if (!ReadsWhole(s, [](const std::string& t, std::size_t* used) { return std::stol(t, used); }, v))
    throw ScriptError(where + ": " + what + " must be a whole number, not \"" + s + "\"");
  return v;
}

// The range is checked on the long, before the cast, so a huge number cannot wrap into a valid
// point. The message spells out 0 to 5 and has to follow kScriptPointCount if that changes.
int Point(const std::string& s, const std::string& where) {
  long k = WholeNumber(s, where, "a point");
  if (k < 0 || k >= kScriptPointCount) throw ScriptError(where + ": point " + s + " is not one of 0 to 5");
  return static_cast<int>(k);
}

// std::stof also reads "nan" and "inf". NaN passes both range comparisons, since each is false for
// it, so isfinite has to be asked as well. Both limits are allowed; 3600 seconds are 216000
// frames.
float Seconds(const std::string& s, const std::string& where) {
  float v = 0;
  if (!ReadsWhole(s, [](const std::string& t, std::size_t* used) { return std::stof(t, used); }, v) ||
      !std::isfinite(v) || v < 0 || v > 3600)
    throw ScriptError(where + ": wait needs seconds from 0 to 3600, not \"" + s + "\"");
  return v;
}

// One command of the grammar: its name, the usage line a wrong word count gets, how many
// arguments it takes, and how its arguments fill the command (kind is set from the table).
struct Grammar {
  const char* name;
  const char* usage;
  // Both bounds are inclusive and do not count the command's own name.
  std::size_t minArgs, maxArgs;
  ScriptCommand::Kind kind;
  // A plain function pointer, so the lambdas in the table cannot capture. It runs after the
  // argument count was checked, so it may index args up to minArgs - 1 without asking; anything
  // beyond needs a look at args.size().
  void (*read)(const Words& args, const std::string& where, ScriptCommand& c);
};

// Gives commands without arguments something to call, as ParseLine calls read without testing it
// for null.
void NoArguments(const Words&, const std::string&, ScriptCommand&) {}

// A new command needs an entry here, a Kind in script.h and a case in ScriptDriver::Execute. The
// order of entries does not matter while the names differ.
const Grammar kGrammar[] = {
    {"tap-point", "tap-point K", 1, 1, ScriptCommand::Kind::TapPoint,
     [](const Words& a, const std::string& where, ScriptCommand& c) { c.point = Point(a[0], where); }},
    {"drag-point", "drag-point K L", 2, 2, ScriptCommand::Kind::DragPoint,
     [](const Words& a, const std::string& where, ScriptCommand& c) {
       c.point = Point(a[0], where);
       c.toPoint = Point(a[1], where);
     }},
    {"click", "click \"Window/object\"", 1, 1, ScriptCommand::Kind::Click,
     [](const Words& a, const std::string&, ScriptCommand& c) { c.path = a[0]; }},
    {"key", "key back|escape", 1, 1, ScriptCommand::Kind::KeyBack,
     [](const Words& a, const std::string& where, ScriptCommand& c) {
       // Both keys share one entry whose kind is KeyBack; "escape" replaces the kind that
       // ParseLine has already set.
       if (a[0] == "escape") c.kind = ScriptCommand::Kind::KeyEscape;
       else if (a[0] != "back")
         throw ScriptError(where + ": the keys are \"back\" (Android) and \"escape\" (keyboard), not \"" + a[0] + "\"");
     }},
    {"pause", "pause", 0, 0, ScriptCommand::Kind::Pause, NoArguments},
    {"resume", "resume", 0, 0, ScriptCommand::Kind::Resume, NoArguments},
    {"host", "host METHOD [ARG]", 1, 2, ScriptCommand::Kind::Host,
     [](const Words& a, const std::string&, ScriptCommand& c) {
       c.method = a[0];
       // Left unset when no argument is written; host METHOD "" sets it to an empty string, which
       // is a different command.
       if (a.size() == 2) c.argument = a[1];
     }},
    {"wait", "wait SECONDS", 1, 1, ScriptCommand::Kind::Wait,
     [](const Words& a, const std::string& where, ScriptCommand& c) { c.seconds = Seconds(a[0], where); }},
    {"frames", "frames N", 1, 1, ScriptCommand::Kind::Frames,
     [](const Words& a, const std::string& where, ScriptCommand& c) {
       long n = WholeNumber(a[0], where, "the frame count");
       // The upper limit also keeps the cast to int below within range.
       if (n < 0 || n > 1000000) throw ScriptError(where + ": frames needs a count from 0 to 1000000");
       c.frameCount = static_cast<int>(n);
     }},
};

// The match is exact, case included. The pointer leads into the constant table, so it stays valid;
// null means an unknown command.
const Grammar* FindGrammar(const std::string& name) {
  for (const Grammar& g : kGrammar)
    if (name == g.name) return &g;
  return nullptr;
}

// The command of one line, or none for a blank or comment-only line.
std::optional<ScriptCommand> ParseLine(const std::string& raw, int lineNo, const std::string& where) {
  Words words = SplitWords(WithoutComment(raw), where);
  if (words.empty()) return std::nullopt;
  const Grammar* g = FindGrammar(words[0]);
  if (!g) throw ScriptError(where + ": unknown command \"" + words[0] + "\"");
  // words is not empty here, so begin() + 1 is at most end(), and a lone command name gives empty
  // args.
  const Words args(words.begin() + 1, words.end());
  if (args.size() < g->minArgs || args.size() > g->maxArgs) throw ScriptError(where + ": usage: " + g->usage);
  ScriptCommand c;
  // kind is set before read runs, because the key command's read may change it.
  c.kind = g->kind;
  c.line = lineNo;
  g->read(args, where, c);
  return c;
}

}  // namespace

// Stops at the first bad line. Blank and comment-only lines add no command but still count, so the
// numbers match what an editor shows.
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& origin) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // The length is in bytes and includes any comment and trailing '\r', as it is checked before
    // the line is taken apart.
    if (raw.size() > kMaxScriptLine)
      throw ScriptError(origin + ":" + std::to_string(lineNo) + ": the line is longer than " + std::to_string(kMaxScriptLine) +
                        " characters");
    if (auto c = ParseLine(raw, lineNo, origin + ":" + std::to_string(lineNo))) out.push_back(std::move(*c));
  }
  return out;
}

namespace {

// Reads in pieces and stops past the limit: /dev/zero or a never-ending pipe must end in a
// message, not in all the memory there is.
std::string ReadBounded(std::istream& in, const std::string& origin) {
  std::string out;
  char buf[1 << 16];
  // The last piece is normally short, which makes read fail although gcount still holds bytes. For
  // 100000 bytes the pieces are 65536 and 34464; the read after those gets nothing and ends the
  // loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<std::size_t>(in.gcount()));
    // Checked after each piece, so memory use stays within one buffer's worth of the limit. A
    // script of exactly kMaxScriptBytes passes.
    if (out.size() > kMaxScriptBytes)
      throw ScriptError(origin + ": longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB; a script is at most that");
  }
  // Reaching the end sets only the eof and fail bits; bad means a real read error, which must not
  // pass for a shorter script.
  if (in.bad()) throw ScriptError(origin + ": cannot be read");
  return out;
}

}  // namespace

std::string ReadScriptSource(const std::string& path) {
  if (path == "-") return ReadBounded(std::cin, ScriptOrigin(path));
  std::error_code ec;
  // On some systems a folder can be opened as a stream and fails only when read, so it is asked
  // about first to give a clear message. With ec the check does not throw; if it fails, opening
  // the file below decides.
  if (std::filesystem::is_directory(path, ec)) throw ScriptError(path + ": is a folder, not a script");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path + ": cannot be read");
  return ReadBounded(in, path);
}

std::string ScriptOrigin(const std::string& path) { return path == "-" ? "<stdin>" : path; }

}  // namespace snarlix_app
