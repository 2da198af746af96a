// Fullscreen on a real X display, with or without a window manager: after toggling, the game
// area follows the new drawable size and the frame on screen shows the board (not black).
// Runs only where a display exists; ctest runs it under xvfb-run (no window manager there).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "board_fixture.h"
#include "platform/input/input.h"
#include "platform/render/gl_api.h"
#include "platform/render/window.h"

namespace {

struct OnScreen {
  int width = 0, height = 0;
  int lit = 0;  // pixels that are not black
};

// What the window is about to show: the default framebuffer's back buffer before the swap.
OnScreen ReadWindow(int w, int h) {
  OnScreen s{w, h, 0};
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (std::size_t i = 0; i < px.size(); i += 4) s.lit += (px[i] | px[i + 1] | px[i + 2]) > 16;
  return s;
}

TEST(FullscreenTest, TogglingKeepsTheBoardOnScreen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display (ctest runs this under xvfb-run)";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  snarlix_test::BoardFixture board;
  std::string error;
  plat::render::WindowDef def;
  def.vsync = false;
  auto window = plat::render::Window::Open(def, error);
  if (!window) GTEST_SKIP() << error;
  plat::render::Renderer renderer;
  plat::Input input;
  auto frames = [&](int n) {
    OnScreen s;
    for (int i = 0; i < n; ++i) {
      window->PumpEvents(input, board.engine);
      window->SyncScreenSize(board.engine);
      renderer.RenderFrame(board.FrameIn(*window));
      if (i + 1 == n) s = ReadWindow(window->DrawableWidth(), window->DrawableHeight());
      window->Swap();
      SDL_Delay(15);
    }
    return s;
  };
  const OnScreen before = frames(3);
  const int w0 = before.width, h0 = before.height;
  ASSERT_GT(before.lit, w0 * h0 / 4) << "the board shows in the window";

  for (int round = 0; round < 2; ++round) {
    window->ToggleFullscreen();
    const OnScreen full = frames(6);
    int dw = 0, dh = 0;
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    dw = bounds.w;
    dh = bounds.h;
    EXPECT_EQ(full.width, dw) << "fullscreen covers the display";
    EXPECT_EQ(full.height, dh);
    const auto area = window->GameArea();
    EXPECT_EQ(board.engine.ScreenHeight(), area.height);
    EXPECT_GT(full.lit, area.width * area.height / 4) << "the board shows in fullscreen, round " << round;

    window->ToggleFullscreen();
    const OnScreen back = frames(6);
    EXPECT_EQ(back.width, w0) << "the window gets its size back";
    EXPECT_EQ(back.height, h0);
    EXPECT_GT(back.lit, w0 * h0 / 4) << "the board shows again in the window, round " << round;
  }
}

}  // namespace
