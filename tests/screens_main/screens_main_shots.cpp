// Pictures of the main flow's windows for looking at (not a test): plays the flow through the
// same world as the scenario tests and renders each window offscreen, board included.
//
//   SDL_VIDEODRIVER=offscreen screens_main_shots OUT_DIR
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/gui/draw_list.h"
#include "platform/gui/root.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/camera.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"

namespace {

// Directory the pictures go to, the current one unless main replaces it. Shot adds the slash
// itself.
std::string g_out = ".";

// Members are destroyed in reverse order, so the renderer goes before the window it was created
// after. Keep the window declared first.
struct Shooter {
  std::unique_ptr<plat::render::Window> window;
  std::unique_ptr<plat::render::Renderer> renderer;
  plat::gui::DrawList ui;

  explicit Shooter(mainflow::World& w) {
    plat::render::WindowDef def;
    def.offscreen = true;
    std::string error;
    window = plat::render::Window::Open(def, error);
    // GoogleTest reports the exception as a failure of the running test, so no picture is
    // attempted without a window.
    if (!window) throw std::runtime_error(error);
    renderer = std::make_unique<plat::render::Renderer>();
    window->SyncScreenSize(w.rt->engine());
  }
  void Shot(mainflow::World& w, const std::string& name) {
    // Runs a frame before drawing, so a shot also moves the world's time on by one frame.
    w.Frames(1);
    ui.Clear();
    w.rt->ui().BuildDrawList(ui);
    plat::render::FrameInput in;
    in.scene = &w.rt->scene();
    in.camera = plat::Camera::Main();
    in.ui = &ui;
    in.drawableWidth = window->DrawableWidth();
    in.drawableHeight = window->DrawableHeight();
    in.viewport = window->GameArea();
    renderer->RenderFrame(in);
    int width = 0, height = 0;
    auto px = renderer->ReadPixels(width, height);
    std::string path = g_out + "/" + name + ".png";
    // A failed write marks the test as failed but lets the flow go on to the later pictures.
    if (!plat::render::WritePng(path, width, height, px)) ADD_FAILURE() << "cannot write " << path;
    std::printf("wrote %s\n", path.c_str());
  }
};

TEST(MainFlowShots, NormalLevelFlow) {
  mainflow::World w([](MyGameInfo& info) {
    info.SetCurrLevel(14);
    info.SetPlayerLevel(14);
    info.SetGolds(1250);
    info.SetKeyProgress(40);
    info.SetBoxProgress(60);
    info.SetChallengeLevelState(1, 1);
  });
  Shooter s(w);
  s.Shot(w, "main_start");
  w.Click("MainView/btnStart");
  s.Shot(w, "main_play");
  w.WinBoard();
  w.Frames(12);
  s.Shot(w, "main_combo");
  // The first wait covers the key bar's fill and the change to the win window, the second the 3 s
  // before the plain reward button shows.
  w.Wait(1.1f);
  w.Wait(3.1f);
  s.Shot(w, "win");
}

TEST(MainFlowShots, ChallengeFlow) {
  mainflow::World w([](MyGameInfo& info) {
    info.SetCurrLevel(41);
    info.SetPlayerLevel(41);
    info.SetGolds(300);
    // State 1 is won, 2 open and -1 lost, so one picture of the list shows won, lost, open and
    // locked items together.
    info.SetChallengeLevelState(1, 1);
    info.SetChallengeScore(1, "7");
    info.SetChallengeLevelState(2, -1);
    info.SetChallengeLevelState(3, 2);
    info.SetChallengeLevelState(4, 2);
  });
  Shooter s(w);
  w.Click("MainView/btnChallenge");
  s.Shot(w, "challenge_list");
  // List positions in a click path count from 0, so 3 is challenge 4.
  w.Click("ChallengeView/list/3/btnChallenge");
  s.Shot(w, "challenge_start");
  w.Click("MainView/btnStart");
  w.Wait(2.0f);
  s.Shot(w, "challenge_play");
  w.WinBoard();
  w.Wait(1.1f);
  s.Shot(w, "challenge_win");
  w.Click("ChallengeWinView/btnGet");
  w.Click("MainView/btnChallenge");
  w.Click("ChallengeView/list/1/btnRertry");
  w.CompleteVideo();
  w.Click("MainView/btnStart");
  // No rope is touched: the attempt is lost by waiting alone.
  w.Wait(30.2f);
  s.Shot(w, "fail");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already taken its own flags out of argv, so argv[1] is the directory even
  // when a filter is passed before it.
  if (argc > 1) g_out = argv[1];
  return RUN_ALL_TESTS();
}
