// The whole game as the main flow tests play it: the real runtime, the real board scene with its
// start-up component, the real UI package, on a temporary assets folder whose level tables hold
// a small board (two crossed ropes: moving the end on point 2 to point 5 clears it) and a
// temporary save. The game runs as on Android, so every ad and analytics request is a host call
// the test sees and every rewarded video waits for the host's answer.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script_driver.h"
#include "platform/runtime/runtime.h"

class MyGameInfo;
class UiBase;
namespace plat::gui {
class GObject;
}

namespace mainflow {

// Challenge 1 limits steps (10), challenge 2 time (20 s); every other row repeats challenge 1.
inline constexpr int kStepChallenge = 1;
inline constexpr int kTimeChallenge = 2;
inline constexpr int kChallengeSteps = 10;
inline constexpr float kChallengeTime = 20.0f;
// Every normal level pays 10 gold and adds 10 to both bars; every challenge costs 10 and pays 100.
inline constexpr int kLevelReward = 10;
inline constexpr int kChallengeCost = 10;
inline constexpr int kChallengeReward = 100;

class World {
 public:
  // `before` runs on the fresh save before the first frame (start-up runs in that frame). The
  // device language is Chinese unless a test names another (the engine's names: "English", ...).
  explicit World(const std::function<void(MyGameInfo&)>& before = {}, const std::string& language = "ChineseSimplified");
  ~World();

  void Frames(int n);
  void Wait(float seconds);
  // A real click through the UI root; fails the test when the object cannot be clicked.
  void Click(const std::string& path);
  // Whether the object shows and takes touches (without clicking it).
  bool Clickable(const std::string& window, const std::string& name) const;
  // The winning move of the test board (the free end, on point `from`, to point 5), then the
  // frames until the level manager has raised its win.
  void WinBoard(int from = 2);
  // A move that keeps the ropes crossed, from point `from` to point `to`.
  void Move(int from, int to);
  // Opens the challenge list from the main window's start page and starts challenge n for gold;
  // fails the test when the list does not open or the challenge does not start.
  void BuyChallenge(int n);
  // The host answers a rewarded video as completed (delivered at the next frame).
  void CompleteVideo();
  void CloseVideo();

  bool Showing(const std::string& window) const;
  UiBase& Window(const std::string& name) const;
  plat::gui::GObject& Obj(const std::string& window, const std::string& name) const;
  std::string Text(const std::string& window, const std::string& name) const;
  int Page(const std::string& window, const std::string& controller) const;

  // Host calls so far as "method(arg,arg)", and the lines of one kind of event.
  std::vector<std::string> Calls() const;
  int CountCalls(const std::string& call) const;
  std::vector<nlohmann::json> Events(const std::string& name) const;
  long FrameNow() const;
  void ClearEvents() { events.clear(); }

  std::vector<nlohmann::json> events;
  std::unique_ptr<plat::Runtime> rt;
  snarlix_app::ScriptDriver& Driver() { return *driver_; }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<snarlix_app::ScriptDriver> driver_;
  std::vector<plat::Connection> windowNotes_;  // the root's window events, told to the driver
};

}  // namespace mainflow
