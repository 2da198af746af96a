/*
 * Builds and drives a complete headless game for one test at a time. The constructor starts the
 * runtime on a fresh save folder and joins it to a script driver through hooks: the driver asks
 * for frames and clicks, and its output lines come back as JSON in `events`. Helpers such as Move
 * and WinBoard play through that driver, while Calls and Events only filter what `events` has
 * gathered, so clearing it also resets their counts. Services are process-wide, so they are reset
 * both before a runtime is made and before it is destroyed.
 */
#include "tests/screens_main/main_flow_world.h"

#include <atomic>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/my_game_manager.h"
#include "platform/gui/root.h"
#include "platform/gui/window.h"
#include "platform/host/host_bridge.h"
#include "player/ad_control.h"
#include "player/android_control.h"
#include "player/language_manager.h"
#include "player/my_game_info.h"
#include "tests/board/board_world.h"
#include "tests/support/game_services.h"
#include "ui/my_panel_manager.h"
#include "ui/panel_manager.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace mainflow {

namespace {

const boardtest::TestAssets& Assets() {
  using boardtest::BoardSetup;
  // Built on the first call and then shared by the worlds of this process. In the challenge rows,
  // type 1 goes with a step limit and type 0 with a time limit.
  static boardtest::TestAssets assets(
      {{.level = 1, .type = 0, .points = {3, 2}}},
      {{.level = kStepChallenge, .points = {3, 2}, .challengeType = 1, .steps = kChallengeSteps},
       {.level = kTimeChallenge, .points = {3, 2}, .challengeType = 0, .time = kChallengeTime}});
  return assets;
}

// The process id keeps parallel test runs apart and the counter separates worlds within one run.
// The folder is emptied first because an earlier process may have had the same id.
fs::path FreshDataDir() {
  static std::atomic<int> counter{0};
  fs::path p = fs::temp_directory_path() / ("snarlix_mainflow_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Services live for the process in the game; each test starts them afresh.
void ResetServices() { testsupport::ResetGameServices(); }

// Each argument is an object of which only the first value is used, strings without quotes: method
// "Show" with args [{"id":"a"},{"n":3}] gives "Show(a,3)".
std::string CallText(const json& e) {
  std::string s = e["method"].get<std::string>() + "(";
  bool first = true;
  if (e.contains("args")) {
    for (const auto& a : e["args"]) {
      s += first ? "" : ",";
      first = false;
      const auto& v = a.begin().value();
      s += v.is_string() ? v.get<std::string>() : v.dump();
    }
  }
  return s + ")";
}

}  // namespace

World::World(const std::function<void(MyGameInfo&)>& before, const std::string& language) : dataDir_(FreshDataDir()) {
  ResetServices();
  snarlix_app::RegisterAllComponents();
  plat::RuntimeDef def;
  def.headless = true;
  def.dataDir = dataDir_.string();
  def.assetsDir = Assets().Dir();
  def.seed = 7;
  def.engine.systemLanguage = language;
  rt = std::make_unique<plat::Runtime>(def);
  // Set before the scene loads, so start-up already runs as on Android.
  rt->engine().SetPlatform(plat::PlatformId::Android);
  rt->LoadScene("scenes/board");
  if (before) before(MyGameInfo::Instance());

  snarlix_app::DriverHooks hooks;
  hooks.frame = [this] { rt->Frame(plat::Runtime::kFixedStep); };
  // The hooks capture `this`, so a World must stay at one address while its driver lives.
  hooks.sink = [this](const std::string& line) { events.push_back(json::parse(line)); };
  hooks.click = [this](const std::string& path) {
    auto r = rt->ui().ClickByPath(path);
    if (!r) ADD_FAILURE() << r.error;
    return r.ok;
  };
  driver_ = std::make_unique<snarlix_app::ScriptDriver>(hooks);
  auto& ui = rt->ui();
  // Connected before the first frame, so the driver also hears of windows that start-up shows.
  windowNotes_.push_back(ui.onWindowShown.Connect([this](plat::gui::Window* w) { driver_->NoteWindow(w->Name(), true); }));
  windowNotes_.push_back(ui.onWindowHidden.Connect([this](plat::gui::Window* w) { driver_->NoteWindow(w->Name(), false); }));
  Frames(1);  // start-up
}

World::~World() {
  windowNotes_.clear();  // the windows are destroyed below, after the driver
  driver_.reset();
  rt->tweens().KillAll();
  ResetServices();
  rt.reset();
  // With an error code, a failed delete is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void World::Frames(int n) { driver_->Frames(n); }
void World::Wait(float seconds) { driver_->Wait(seconds); }

void World::Click(const std::string& path) { driver_->RunText("click \"" + path + "\"\n", "test"); }

bool World::Clickable(const std::string& window, const std::string& name) const {
  const auto& o = Obj(window, name);
  return o.IsShownInTree() && o.Touchable();
}

void World::Move(int from, int to) {
  driver_->TapPoint(from);
  driver_->TapPoint(to);
}

void World::BuyChallenge(int n) {
  Click("MainView/btnChallenge");
  if (!Showing("ChallengeView")) ADD_FAILURE() << "the challenge list did not open";
  // Challenges count from 1 but list rows from 0, so challenge 2 is row 1.
  Click("ChallengeView/list/" + std::to_string(n - 1) + "/btnChallenge");
  if (!MyGameManager::Instance().IsChallengeLevel()) ADD_FAILURE() << "challenge " << n << " did not start";
}

void World::WinBoard(int from) {
  // Counting from the wins already recorded lets a test win several boards without clearing
  // events. The wait is capped at 300 frames.
  std::size_t wins = Events("win").size();
  Move(from, 5);
  for (int i = 0; i < 300 && Events("win").size() == wins; ++i) Frames(1);
  if (Events("win").size() == wins + 1) return;
  std::string trail;
  for (const auto& e : events)
    if (e["event"] != "sound" && e["event"] != "host") trail += e.dump() + "\n";
  // FAIL only leaves this function; the calling test carries on.
  FAIL() << "the winning move did not clear the board; the board's events:\n" << trail;
}

void World::CompleteVideo() {
  rt->host().Receive(R"({"method":"AdCompleteCallback"})");
  Frames(1);
}

void World::CloseVideo() {
  rt->host().Receive(R"({"method":"AdCloseCallback"})");
  Frames(1);
}

bool World::Showing(const std::string& window) const { return UiManager::Instance().IsOpenWindow(window); }

UiBase& World::Window(const std::string& name) const {
  UiBase* w = UiManager::Instance().GetWindow(name);
  // A reference cannot be null, so a missing window throws, which also covers Obj, Text and Page.
  if (!w) throw std::runtime_error("window " + name + " was never opened");
  return *w;
}

plat::gui::GObject& World::Obj(const std::string& window, const std::string& name) const { return Window(window).Obj(name); }

std::string World::Text(const std::string& window, const std::string& name) const {
  return Window(window).Txt(name).Text();
}

int World::Page(const std::string& window, const std::string& controller) const {
  return Window(window).Ctrl(controller).SelectedIndex();
}

std::vector<std::string> World::Calls() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e["event"] == "host") out.push_back(CallText(e));
  return out;
}

int World::CountCalls(const std::string& call) const {
  int n = 0;
  // The whole text must match, arguments included.
  for (const auto& c : Calls()) n += c == call;
  return n;
}

std::vector<json> World::Events(const std::string& name) const {
  std::vector<json> out;
  for (const auto& e : events)
    if (e["event"] == name) out.push_back(e);
  return out;
}

long World::FrameNow() const { return rt->engine().FrameCount(); }

}  // namespace mainflow
