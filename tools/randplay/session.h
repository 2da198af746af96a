// The game as the randomized player runs it: the real headless runtime with the board scene, the
// UI and the script driver, on one data folder. A restart tears all of it down (the services,
// the scene, the store) and starts it again from disk, as a new process would.
//
// While a step runs, the session records what happened, in order, as plain events the checker
// reads: stored values written, windows shown and hidden, wins, loads, lifts, host calls, log
// lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/event.h"
#include "steps.h"

namespace plat {
class Runtime;
namespace gui {
class GObject;
}
}  // namespace plat
namespace snarlix_app {
class ScriptDriver;
}

namespace randplay {

struct SessionDef {
  std::string dataDir;
  std::uint64_t seed = 1;
  // Android: ad requests wait for the host's answers (the player sends them as steps); otherwise
  // the desktop simulation answers every request at once.
  bool android = false;
  // A first start on an empty folder begins at this player level (consistent save), with this gold.
  int startLevel = 1;
  int startGold = 0;
  // How often the player goes straight for progress (see Chooser).
  double focus = 0.3;
};

struct GameEvent {
  enum class Kind { Write, Shown, Hidden, Win, Load, Lift, HostCall, LogLine, Fail };
  Kind kind;
  std::string text;     // key, window, host method, log line
  std::string arg;      // host call's first argument
  int before = 0, after = 0;  // integer writes
  bool challenge = false;     // wins and loads
};

class Session {
 public:
  explicit Session(SessionDef def);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Carries out one step; the events it caused are in Events() until the next step.
  void Run(const Step& step);
  const std::vector<GameEvent>& Events() const { return events_; }

  // Every touchable object of every open window that a pointer could press, as "Window/path".
  std::vector<std::string> TouchableObjects() const;
  // The open window shown last (on top), or "".
  std::string TopWindow() const;
  // Whether the object at the path is an item of a list (rather than a button).
  bool IsListItem(const std::string& path) const;
  // The object at a path in an open window, or null when it is not there or not shown.
  plat::gui::GObject* FindShown(const std::string& path) const;

  // Where a pointer step presses, when it is one.
  std::optional<glm::vec2> PressPosition(const Step& s) const;
  // "Window/path" of what a press there would press (the button or list item above the deepest
  // object hit), or "" when it is no UI object.
  std::string PressTargetAt(glm::vec2 screen) const;
  glm::vec2 PointScreen(int k) const;

  bool Paused() const;
  // The game asked to quit; no frame runs any more until a restart.
  bool Quit() const;
  const SessionDef& Def() const { return def_; }
  // Whatever the store held when this start opened it (for the reopen check); the log lines of
  // opening the store are in the first step's events.
  struct Saved {
    int gold = 0, currLevel = 0, playerLevel = 0, keys = 0, keyProgress = 0, boxProgress = 0;
    std::vector<int> challenges;
    bool operator==(const Saved&) const = default;
  };
  static Saved ReadSave();
  const Saved& SavedAtOpen() const { return savedAtOpen_; }
  const Saved& SavedAtClose() const { return savedAtClose_; }

 private:
  void Start(bool first);
  void Stop();
  void Frame();
  void Frames(int n);
  void Press(glm::vec2 screen);
  void Release(glm::vec2 screen);
  void OnWrite(const std::string& key);
  void OnDriverLine(const std::string& line);
  glm::vec2 ObjectScreenCentre(const plat::gui::GObject& o) const;

  SessionDef def_;
  std::unique_ptr<plat::Runtime> rt_;
  std::unique_ptr<snarlix_app::ScriptDriver> driver_;
  std::vector<GameEvent> events_;
  std::vector<std::pair<std::string, int>> ints_;  // last value seen per watched key
  Saved savedAtOpen_, savedAtClose_;
  bool startReported_ = true;  // the first step's events begin with the start's
  plat::Connection watching_;   // the store's writes, while the session's runtime lives
};

}  // namespace randplay
