// The headless script driver: plays a text script of input commands through the real input path
// (plat::Input, the camera, the ray cast) and reports every game event as one JSON line.
//
// The script's grammar is in script.h; the autoplay, which plays levels through the same driver,
// in autoplay.h.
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
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/script.h"
#include "platform/engine/event.h"

namespace snarlix_app {

struct DriverHooks {
  std::function<void()> frame;                                   // runs one 1/60 s frame
  std::function<void(const std::string&)> sink;                  // receives each JSON line
  // The UI root's ClickByPath, if any: false, or a ScriptError saying why, when it cannot click.
  std::function<bool(const std::string& path)> click;
};

class ScriptDriver {
 public:
  // Subscribes to the board of the current scene and to the audio and host services; the board
  // scene must be loaded. The subscriptions end with the driver.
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
  // A click through the UI root, as the script's click, then one frame; false (and no frame)
  // when the run has no UI or the object is not clickable now.
  bool Click(const std::string& path);
  bool HasUi() const { return static_cast<bool>(hooks_.click); }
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
  void Execute(const ScriptCommand& c);
  void Frame();
  void NoteWindowChanges();
  void NoteQuit();
  bool Busy() const;
  std::string Where(int line) const;

  DriverHooks hooks_;
  std::vector<plat::Connection> connections_;  // every subscription; they end with the driver
  std::vector<std::string> openWindows_;
  int line_ = 0;  // the script line being carried out, 0 outside a script
  std::string origin_;  // the script's file (or "<stdin>") while RunText runs it
  bool quitReported_ = false;
};

}  // namespace snarlix_app
