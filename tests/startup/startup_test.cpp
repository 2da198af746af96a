// Start-up as the game runs it: the real scene with the start-up component, the runtime's frame
// loop, a fresh data folder per test. Host calls are watched on the bridge (the simulated host
// makes none of the Android-only calls, so the tests run the game as Android where they count
// calls).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game/main_game.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"
#include "tests/support/game_services.h"
#include "ui/ui_manager.h"

namespace fs = std::filesystem;

namespace {

void ResetServices() { testsupport::ResetGameServices(); }

struct Call {
  std::string method;
  std::string firstText;
};

// One start of the game on `dataDir` with a screen of w x h pixels, running as Android.
class Game {
 public:
  Game(const std::string& dataDir, int w = 750, int h = 1334) {
    ResetServices();
    MyGameInfo::isVedioing = true;  // as at process start
    snarlix_app::RegisterAllComponents();
    plat::RuntimeDef def;
    def.dataDir = dataDir;
    def.seed = 7;
    def.engine.screenWidth = w;
    def.engine.screenHeight = h;
    rt = std::make_unique<plat::Runtime>(def);
    rt->engine().SetPlatform(plat::PlatformId::Android);
    recording = rt->host().OnCall.Connect([this](const std::string& m, const plat::HostArgs& a) {
      Call c{m, ""};
      if (!a.empty() && a.front().kind == plat::HostArg::Kind::Text) c.firstText = a.front().text;
      calls.push_back(c);
    });
    rt->LoadScene("scenes/board");
  }
  ~Game() {
    rt->tweens().KillAll();
    ResetServices();
    rt.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(plat::Runtime::kFixedStep);
  }
  int Count(const std::string& method, const std::string& firstText = "") const {
    int n = 0;
    for (auto& c : calls) n += c.method == method && (firstText.empty() || c.firstText == firstText);
    return n;
  }

  std::unique_ptr<plat::Runtime> rt;
  std::vector<Call> calls;
  plat::Connection recording;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = fs::temp_directory_path() / ("snarlix-startup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data);
  }
  void TearDown() override { fs::remove_all(data); }
  fs::path data;
};

TEST(ScreenFactor, FollowsTheScreenProportionsInSinglePrecision) {
  EXPECT_EQ(MainGame::ScreenFactor(750, 1334), 1.0f);
  EXPECT_NEAR(MainGame::ScreenFactor(1080, 2340), 1.2181f, 1e-4f);
  EXPECT_NEAR(MainGame::ScreenFactor(1080, 2340) * 40.0f, 48.73f, 0.01f);
}

TEST_F(StartupTest, FitsCameraAndBoardPlaneToTheScreen) {
  struct Case {
    int w, h;
    float fov;
  } cases[] = {{750, 1334, 40.0f}, {1080, 2340, 48.7256f}};
  for (auto& c : cases) {
    Game g((data / std::to_string(c.w)).string(), c.w, c.h);
    plat::GameObject* plan = g.rt->scene().Find("plan");
    ASSERT_NE(plan, nullptr);
    g.Frames(1);
    ASSERT_NE(plat::Camera::Main(), nullptr);
    EXPECT_NEAR(plat::Camera::Main()->fieldOfView, c.fov, 1e-3f) << c.w << "x" << c.h;
    auto* mg = g.rt->scene().FindObjectOfType<MainGame>();
    ASSERT_NE(mg, nullptr);
    EXPECT_EQ(mg->plan, plan);
    EXPECT_EQ(plat::Engine::Current().TargetFrameRate(), 60);
    EXPECT_FALSE(plat::Input::Current().MultiTouchEnabled());
  }
}

TEST_F(StartupTest, BoardPlaneScalesByTheFactor) {
  glm::vec3 base;
  {
    Game g((data / "a").string(), 750, 1334);
    base = g.rt->scene().Find("plan")->transform().LocalScale();
  }
  Game g((data / "b").string(), 1080, 2340);
  glm::vec3 s = g.rt->scene().Find("plan")->transform().LocalScale();
  EXPECT_NEAR(s.x / base.x, 1.21811f, 1e-4f);
  EXPECT_NEAR(s.y / base.y, 1.21811f, 1e-4f);
  EXPECT_NEAR(s.z / base.z, 1.21811f, 1e-4f);
}

TEST_F(StartupTest, FirstFrameOpensTheGameAndSendsTheFirstStartEventOnce) {
  {
    Game g(data.string());
    EXPECT_TRUE(MyGameInfo::isVedioing);  // until the splash step has run
    g.Frames(2);
    EXPECT_TRUE(UiManager::Instance().IsOpenWindow("MainView"));
    EXPECT_EQ(g.Count("showSplash"), 1);
    EXPECT_GE(g.Count("showBanner"), 1);
    EXPECT_EQ(g.Count("umengOnEvent", "FristEnterGameLoading"), 1);
    EXPECT_EQ(MyGameInfo::Instance().IsFristLogin(), 1);
    EXPECT_FALSE(MyGameInfo::isVedioing);
    EXPECT_FALSE(MyGameManager::Instance().currRopes.empty());  // the current level is on the board
  }
  Game again(data.string());
  again.Frames(2);
  EXPECT_EQ(again.Count("umengOnEvent", "FristEnterGameLoading"), 0);
  EXPECT_EQ(again.Count("showSplash"), 1);
}

// A host may answer before the game has started (a no-ads purchase restored at launch): the
// answer waits for the start-up frame, whose windows it may open, instead of failing in it.
TEST_F(StartupTest, AnAnswerSentBeforeTheStartWaitsForTheStartUpFrame) {
  Game g(data.string());
  plat::ScopedLogCapture log;
  g.rt->host().Post({"AndroidHelper", "AdNoAdCallback", std::nullopt});
  g.Frames(2);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("NoADView")) << log.Text();
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("MainView"));
  EXPECT_FALSE(log.Contains("exception")) << log.Text();
}

TEST_F(StartupTest, BackKeyRequestsTheInterstitialAndTheExitWindowEveryTime) {
  Game g(data.string());
  g.Frames(2);
  for (int i = 0; i < 2; ++i) {
    g.rt->input().PressBackKey();
    g.Frames(1);
  }
  EXPECT_EQ(g.Count("showIntAd", "exit_game"), 2);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("ExitView"));
}

TEST_F(StartupTest, PauseOnlyLogsAndResumeAsksForAnInterstitialUnlessAVideoRuns) {
  Game g(data.string());
  g.Frames(2);
  plat::ScopedLogCapture log;
  g.rt->engine().SetPaused(true);
  EXPECT_EQ(log.CountLines("进入后台"), 1);
  EXPECT_EQ(g.Count("showIntAd", "game_awaken"), 0);
  // In the background no time passes and nothing runs.
  const float time = g.rt->engine().Time();
  const long frames = g.rt->FramesRun();
  g.Frames(30);
  EXPECT_EQ(g.rt->engine().Time(), time);
  EXPECT_EQ(g.rt->FramesRun(), frames);
  g.rt->engine().SetPaused(false);
  EXPECT_EQ(log.CountLines("isVedioingFalse"), 1);
  EXPECT_EQ(g.Count("showIntAd", "game_awaken"), 1);

  MyGameInfo::isVedioing = true;  // a rewarded video is playing
  g.rt->engine().SetPaused(true);
  g.rt->engine().SetPaused(false);
  EXPECT_EQ(log.CountLines("isVedioingTrue"), 1);
  EXPECT_EQ(g.Count("showIntAd", "game_awaken"), 1);
}

}  // namespace
