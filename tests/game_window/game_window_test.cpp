// The real game in the real window, through SDL's offscreen driver (no X needed): the first level
// as a player first sees it, and a mouse press on an end lifting it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_shell.h"
#include "app/game_app.h"
#include "board/rope_handle_control.h"
#include "game/gang.h"
#include "game/my_game_manager.h"
#include "platform/render/image_io.h"
#include "platform/render/window.h"
#include "platform/runtime/runtime.h"
#include "tests/support/env_guard.h"
#include "platform/scene/camera.h"
#include "tests/support/game_services.h"

namespace fs = std::filesystem;

namespace {

using testsupport::EnvGuard;

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("SDL_VIDEODRIVER", "offscreen");
    env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
    dir = fs::temp_directory_path() / ("snarlix_game_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testsupport::ResetGameServices();
    snarlix_app::RegisterAllComponents();
    plat::RuntimeDef def;
    def.headless = false;
    def.dataDir = (dir / "data").string();
    def.seed = 3;
    def.engine.systemLanguage = "ChineseSimplified";  // the reference picture shows the authored texts
    rt = std::make_unique<plat::Runtime>(def);
    rt->LoadScene("scenes/board");
  }
  void TearDown() override {
    rt->tweens().KillAll();
    testsupport::ResetGameServices();
    rt.reset();
    fs::remove_all(dir);
  }

  static RopeHandleControl& Control() { return *MyGameManager::Instance().handleControl; }

  EnvGuard env;
  fs::path dir;
  std::unique_ptr<plat::Runtime> rt;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  // RGB at a screen point (origin bottom-left, as the camera gives it).
  const std::uint8_t* At(int x, int yFromBottom) const {
    int row = h - 1 - yFromBottom;
    return &px[(static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
  }
  // Whether some pixel within `r` of the point satisfies `pred`.
  template <class P>
  bool Near(glm::vec3 s, int r, P pred) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        int x = static_cast<int>(s.x) + dx, y = static_cast<int>(s.y) + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const std::uint8_t* p = At(x, y);
        if (pred(p[0], p[1], p[2])) return true;
      }
    return false;
  }
};

// Both render paths show the same first level; each has its own reference picture.
struct RenderPath {
  plat::render::Quality quality;
  const char* reference;
};

class FirstLevelPicture : public GameWindowTest, public testing::WithParamInterface<RenderPath> {};

TEST_P(FirstLevelPicture, ShowsItsRopesBarFloorAndHud) {
  const std::string png = (dir / "level1.png").string();
  snarlix_app::DesktopOptions o;
  o.quality = GetParam().quality;
  o.screenshot = png;
  o.frames = 150;  // start-up, the ropes' 2 s length tween, settling
  int rc = snarlix_app::RunDesktop(*rt, o);
  if (rc == 1 && !fs::exists(png)) GTEST_SKIP() << "no GL context can be created here";
  ASSERT_EQ(rc, 0);
  Picture pic;
  ASSERT_TRUE(plat::render::ReadPng(png, pic.w, pic.h, pic.px));
  ASSERT_EQ(pic.w, 750);
  ASSERT_EQ(pic.h, 1334);
  plat::Camera* cam = plat::Camera::Main();
  ASSERT_NE(cam, nullptr);

  // Level 1 has two ropes: orange (FA8112) and yellow (FEC333), each seen just below its head.
  auto orange = [](int r, int g, int b) { return r > 170 && g > 60 && g < 160 && b < 80 && r - g > 60; };
  auto yellow = [](int r, int g, int b) { return r > 170 && g > 130 && b < 110 && r - g < 70; };
  auto& heads = Control().heads;
  glm::vec3 below(0, -0.25f, 0);
  EXPECT_TRUE(pic.Near(cam->WorldToScreenPoint(heads[0]->transform().Position() + below), 8, orange));
  EXPECT_TRUE(pic.Near(cam->WorldToScreenPoint(heads[1]->transform().Position() + below), 8, yellow));
  EXPECT_FALSE(heads[2]->ActiveInHierarchy()) << "a two-rope level shows no third rope";

  // The sky is blue above all; the bar and the floor are not.
  auto sky = [](int r, int, int b) { return b > r + 20 && b > 150; };
  auto notSky = [&](int r, int g, int b) { return !sky(r, g, b); };
  glm::vec3 bar = cam->WorldToScreenPoint(MyGameManager::Instance().gang->transform().Position());
  // The bar's plank sits just above the line of the heads.
  EXPECT_TRUE(pic.Near(bar + glm::vec3(-120, 17, 0), 4, notSky)) << "the bar left of the heads";
  glm::vec3 p0 = cam->WorldToScreenPoint(Control().points[0]->transform().Position());
  EXPECT_TRUE(pic.Near(p0, 3, notSky))
      << "the first floor point";
  EXPECT_TRUE(pic.Near(glm::vec3(375, 1300, 0), 4, sky)) << "sky at the top";

  // The HUD is drawn on top: the level ribbon (orange, top right of centre) and light text on
  // the dark gold counter.
  bool ribbon = false, text = false;
  for (int y = 1334 - 140; y < 1334 - 20 && !(ribbon && text); ++y)
    for (int x = 20; x < 730; ++x) {
      const std::uint8_t* p = pic.At(x, y);
      ribbon |= p[0] > 230 && p[1] > 90 && p[1] < 170 && p[2] < 90;
      text |= p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
  EXPECT_TRUE(ribbon);
  EXPECT_TRUE(text);

  // And the whole picture against the stored one (llvmpipe renders deterministically; a small
  // tolerance absorbs driver versions). SNARLIX_UPDATE_REFERENCE=1 rewrites it.
  const std::string ref = std::string(SNARLIX_TEST_DIR) + "/reference/" + GetParam().reference;
  if (std::getenv("SNARLIX_UPDATE_REFERENCE")) {
    ASSERT_TRUE(plat::render::WritePng(ref, pic.w, pic.h, pic.px));
    GTEST_SKIP() << "reference rewritten";
  }
  Picture want;
  ASSERT_TRUE(plat::render::ReadPng(ref, want.w, want.h, want.px)) << ref;
  ASSERT_EQ(want.px.size(), pic.px.size());
  double sum = 0;
  std::size_t far = 0;
  for (std::size_t i = 0; i < pic.px.size(); i += 4)
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(int(pic.px[i + c]) - int(want.px[i + c]));
      sum += d;
      far += d > 48;
    }
  const double pixels = double(pic.px.size() / 4);
  EXPECT_LT(sum / (pixels * 3), 2.0) << "mean difference per channel";
  EXPECT_LT(double(far) / pixels, 0.01) << "share of pixels that differ a lot";
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FirstLevelPicture,
                         testing::Values(RenderPath{plat::render::Quality::High, "level1.png"},
                                         RenderPath{plat::render::Quality::Low, "level1-low.png"}),
                         [](const testing::TestParamInfo<RenderPath>& param) {
                           return std::string(param.param.quality == plat::render::Quality::High ? "High" : "Low");
                         });

TEST_F(GameWindowTest, MousePressOnAnEndLiftsItThroughTheWindow) {
  plat::render::WindowDef def;
  def.offscreen = true;
  std::string error;
  auto window = plat::render::Window::Open(def, error);
  if (!window) GTEST_SKIP() << error;
  window->SyncScreenSize(rt->engine());
  auto frame = [&] {
    window->PumpEvents(rt->input(), rt->engine());
    rt->Frame(plat::Runtime::kFixedStep);
  };
  for (int i = 0; i < 30; ++i) frame();  // start-up sets the first level up at the first frame
  int lifted = -1;  // the point an end was lifted from
  plat::Connection lifting = Control().OnLift.Connect([&](int point) { lifted = point; });
  plat::GameObject* end = Control().ends[0];
  const glm::vec3 before = end->transform().Position();
  int under = -1;  // the floor point the end rests on
  for (std::size_t k = 0; k < Control().points.size(); ++k)
    if (std::abs(Control().points[k]->transform().Position().x - before.x) < 0.1f) under = static_cast<int>(k);
  ASSERT_GE(under, 0);
  glm::vec3 s = plat::Camera::Main()->WorldToScreenPoint(before);
  // Window coordinates: origin top-left; the offscreen window is the design size exactly.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = static_cast<int>(s.x);
  e.button.y = static_cast<int>(static_cast<float>(window->DrawableHeight()) - s.y);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  frame();
  e.type = SDL_MOUSEBUTTONUP;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(lifted, under) << "lifted from the point it rested on";
  glm::vec3 after = end->transform().Position();
  EXPECT_NEAR(after.y - before.y, 0.6f, 0.05f) << "lifted 0.6 up";
  EXPECT_NEAR(after.z - before.z, -1.0f, 0.05f) << "and 1 towards the camera";
}

}  // namespace
