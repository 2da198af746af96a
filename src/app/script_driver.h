// The headless script driver: plays a text script of input commands through the real input path
// (plat::Input, the camera, the ray cast) and reports every game event as one JSON line.
//
// Script, one command per line ('#' starts a comment; blank lines are ignored):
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
// A bad script is refused before anything runs, with the line number and what is wrong.
//
// Right after the scene loads no frame has run, and the game starts (main panel, first level) in
// its first frame; so when no frame has run yet, the driver runs that start-up frame (frame 1)
// before the first command, and a script can click "MainView/btnStart" straight away. The
// frame numbers in the events are the engine's: the start-up frame is 1, the first command's
// frames follow.
//
// Once the game asks to quit (the exit window's yes button), no further frame runs and no
// further command is carried out; the driver reports it once as
//   {"frame":42,"event":"quit","line":3}
// ("line": the script line whose command made the game quit, absent outside a script).
//
// Events (one JSON object per line): level, lift, landing, move, armed, removed, win, fail,
// rope_hint, sound, host (an outgoing host call), window_shown / window_hidden (the window
// manager's open windows, compared after every frame), and quit.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace snarlix_app {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptCommand {
  enum class Kind { TapPoint, DragPoint, Click, KeyBack, Pause, Resume, Host, Wait, Frames };
  Kind kind = Kind::Frames;
  int line = 0;
  int a = 0, b = 0;     // points, frame count
  float seconds = 0;    // wait
  std::string text;     // click path, host method
  std::string arg;      // host argument
  bool hasArg = false;
};

// Parses a whole script; throws ScriptError "<origin>:<line>: <what is wrong>".
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& origin);

struct DriverHooks {
  std::function<void()> frame;                                   // runs one 1/60 s frame
  std::function<void(const std::string&)> sink;                  // receives each JSON line
  std::function<bool(const std::string& path)> click;            // the UI root's ClickByPath, if any
};

class ScriptDriver {
 public:
  // Subscribes to the board of the current scene and to the audio and host services; the board
  // scene must be loaded. Unsubscribes in the destructor.
  explicit ScriptDriver(DriverHooks hooks);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Runs the start-up frame when needed, then the commands until the game asks to quit.
  void Run(const std::vector<ScriptCommand>& commands);
  // Parses and runs; throws ScriptError on a bad script (before running anything) or when a
  // command cannot be carried out (a click on a missing object, a point off the screen).
  void RunText(const std::string& text, const std::string& origin);

  // Runs the start-up frame when no frame has run yet.
  void StartUp();
  // The game asked to quit; Frame() no longer runs frames.
  bool QuitRequested() const;

  void TapPoint(int k);
  void DragPoint(int k, int l);
  void Frames(int n);
  void Wait(float seconds);
  // Runs frames until no end animation runs and no contact test waits (at most maxFrames).
  void Settle(int maxFrames = 600);

  // Screen position of floor point k through the main camera.
  glm::vec2 PointScreen(int k) const;

  // Reports a window that opened or closed.
  void NoteWindow(const std::string& name, bool shown);
  // Any other line for the sink (autoplay results).
  void Emit(const std::string& jsonLine);

 private:
  void Attach();
  void Detach();
  void Execute(const ScriptCommand& c);
  void Frame();
  void NoteWindowChanges();
  void NoteQuit();
  bool Busy() const;

  DriverHooks hooks_;
  bool attached_ = false;
  std::vector<std::string> openWindows_;
  int line_ = 0;  // the script line being carried out, 0 outside a script
  bool quitReported_ = false;
};

// Plays the next n levels (from the player's current level) by their shortest solutions through
// the same input path, printing one result line per level to the sink:
//   {"autoplay":true,"level":7,"result":"win","moves":3}
// A board that is not won is skipped. Returns 0 when every level was won, 1 otherwise.
// Stops early when the game asks to quit; the levels not played then count as not won.
int RunAutoplay(int n, const DriverHooks& hooks);
int RunAutoplay(int n, ScriptDriver& driver);

// Plays the board that is loaded now by its recorded solution (Config/Solutions.json) or, for a
// board without one, by the shortest solution BoardRules finds; "win", "fail", "stuck" (the board
// did not clear) or "unsolvable". `moves` receives the number of moves made. A rope that crosses
// nothing but stayed (still touching at its contact test) is lifted and put back, up to 3 times a
// move, as a player would.
std::string PlayLoadedBoard(ScriptDriver& driver, int& moves);

}  // namespace snarlix_app
