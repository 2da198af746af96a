// The headless script driver on the real game (scene, start-up component, windows), and the
// program's entry point when something below it throws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/autoplay.h"
#include "app/script_driver.h"
#include "platform/gui/root.h"
#include "platform/runtime/runtime.h"
#include "player/my_game_info.h"
#include "ui/ui_manager.h"
#include "tests/support/game_services.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path FreshDir(const std::string& what) {
  fs::path p = fs::temp_directory_path() / ("snarlix-app-driver-" + std::to_string(::getpid()) + "-" + what);
  fs::remove_all(p);
  return p;
}

// The game as `snarlix --script` starts it: the board scene loaded, no frame run yet. The player
// is on level 2, where the main panel waits for the start button (level 1 starts by itself).
class Game {
 public:
  explicit Game(const std::string& name) : data_(FreshDir(name)) {
    testsupport::ResetGameServices();
    snarlix_app::RegisterAllComponents();
    plat::RuntimeDef def;
    def.dataDir = data_.string();
    def.seed = 3;
    rt = std::make_unique<plat::Runtime>(def);
    MyGameInfo::Instance().OnInit();
    MyGameInfo::Instance().SetCurrLevel(2);
    rt->LoadScene("scenes/board");
    snarlix_app::DriverHooks hooks;
    hooks.frame = [this] { rt->Frame(plat::Runtime::kFixedStep); };
    hooks.sink = [this](const std::string& line) { events.push_back(json::parse(line)); };
    hooks.click = [this](const std::string& path) { return rt->ui().ClickByPath(path).ok; };
    driver = std::make_unique<snarlix_app::ScriptDriver>(hooks);
  }
  ~Game() {
    driver.reset();
    rt->tweens().KillAll();
    testsupport::ResetGameServices();
    rt.reset();
    fs::remove_all(data_);
  }
  long FrameCount() const { return rt->engine().FrameCount(); }
  std::vector<json> Named(const std::string& name) const {
    std::vector<json> out;
    for (const auto& e : events)
      if (e.value("event", "") == name) out.push_back(e);
    return out;
  }

 private:
  fs::path data_;

 public:
  std::unique_ptr<plat::Runtime> rt;
  std::vector<json> events;
  std::unique_ptr<snarlix_app::ScriptDriver> driver;
};

TEST(ScriptDriverTest, TheFirstCommandFindsTheGameStarted) {
  Game g("startup");
  ASSERT_EQ(g.FrameCount(), 0);
  EXPECT_NO_THROW(g.driver->RunText("click \"MainView/btnStart\"\n", "start"));
  // Frame 1 is the start-up frame, the click's frame is 2.
  EXPECT_EQ(g.FrameCount(), 2);
  auto shown = g.Named("window_shown");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front()["window"], "MainView");
  EXPECT_EQ(shown.front()["frame"], 1);
  // A later script on the same run gets no second start-up frame.
  g.driver->RunText("frames 3\n", "more");
  EXPECT_EQ(g.FrameCount(), 5);
}

TEST(ScriptDriverTest, NothingRunsAfterTheGameAsksToQuit) {
  Game g("quit");
  // The last line would throw (no such object) if it ran.
  EXPECT_NO_THROW(g.driver->RunText("key back\nclick \"ExitView/btnYes\"\nframes 30\nclick \"Nowhere/x\"\n", "quit"));
  const long atQuit = g.FrameCount();
  EXPECT_EQ(atQuit, 2);  // start-up, the back key; the click quits before its frame
  auto quit = g.Named("quit");
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0]["line"], 2);
  EXPECT_EQ(quit[0]["frame"], atQuit);
  EXPECT_EQ(g.events.back()["event"], "quit");
  // Frames asked for afterwards (--frames N after a script, an autoplay) do not run either.
  g.driver->Frames(10);
  g.driver->TapPoint(0);
  EXPECT_EQ(g.FrameCount(), atQuit);
  EXPECT_EQ(g.Named("quit").size(), 1u);
  EXPECT_EQ(snarlix_app::RunAutoplay(snarlix_app::AutoplayDef{}, *g.driver), 1);  // not played, so not won
  EXPECT_EQ(g.FrameCount(), atQuit);
}

// The autoplay through the real screens, from level 2 (start page, start tap) on.
std::vector<json> AutoplayLines(const Game& g) {
  std::vector<json> out;
  for (const auto& e : g.events)
    if (e.contains("autoplay")) out.push_back(e);
  return out;
}

TEST(AutoplayTest, PlaysLikeAPlayerAndStopsOnTheLastWinsWindow) {
  Game g("autoplay");
  MyGameInfo::Instance().SetPlayerLevel(2);  // the fixture's save is on level 2
  snarlix_app::AutoplayDef def;
  def.levels = 2;
  ASSERT_EQ(snarlix_app::RunAutoplay(def, *g.driver), 0);
  auto lines = AutoplayLines(g);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["level"], 2);
  EXPECT_EQ(lines[1]["level"], 3);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)]["result"], "win");
  // The game counted both wins; only the first reward was collected (collecting the second would
  // load level 4), and the window after the second win is still up.
  MyGameInfo& info = MyGameInfo::Instance();
  EXPECT_EQ(info.currLevel(), 4);
  EXPECT_EQ(info.playerLevel(), 4);
  EXPECT_EQ(info.Golds(), info.GetLevelConfig(2)->newresult());
  EXPECT_EQ(lines[2]["gold"], info.Golds());
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("WinView") || UiManager::Instance().IsOpenWindow("BoxView"));
  EXPECT_FALSE(UiManager::Instance().IsOpenWindow("MainView"));
  // It started both levels with the start button and loaded no board itself: the loads are the
  // start-up's (level 2) and the win window's collect (level 3).
  EXPECT_EQ(g.Named("level").size(), 2u);
}

TEST(AutoplayTest, ChallengesAreEnteredWhenAskedAndOpen) {
  Game g("autoplay-challenge");
  MyGameInfo& info = MyGameInfo::Instance();
  info.SetChallengeLevelState(1, 2);
  info.SetGolds(info.GetChallengeLevelsConfig(1)->cost());
  snarlix_app::AutoplayDef def;
  def.levels = 1;
  def.challenges = true;
  ASSERT_EQ(snarlix_app::RunAutoplay(def, *g.driver), 0);
  auto lines = AutoplayLines(g);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["challenge"], true);
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[1]["challenge"], false);
  EXPECT_EQ(info.GetChallengeLevelState(1), 1);
  // The price paid, the reward collected, then level 2 won.
  EXPECT_EQ(info.Golds(), info.GetChallengeLevelsConfig(1)->newresult());
  EXPECT_EQ(info.currLevel(), 3);
}

TEST(RunTest, AnyOtherFailureIsOneLineAndExit70) {
  // A host text main() would refuse; here it reaches the bridge, which throws.
  snarlix_app::Options o;
  o.headless = true;
  o.host = "pipe:";
  o.dataDir = FreshDir("run").string();
  testing::internal::CaptureStderr();
  const int code = snarlix_app::Run(o);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 70);
  EXPECT_EQ(err, "snarlix: --host pipe: needs a command after the colon\n");
  fs::remove_all(o.dataDir);
}

}  // namespace
