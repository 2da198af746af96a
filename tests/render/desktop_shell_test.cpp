// The desktop shell end to end: a runtime with a small board, run in screenshot mode through the
// offscreen driver, and the one-line refusal when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/desktop_shell.h"
#include "board_fixture.h"
#include "platform/render/image_io.h"
#include "platform/runtime/runtime.h"
#include "tests/support/env_guard.h"

namespace {

using testsupport::EnvGuard;

// The directory outlives a run and is shared by the tests here, so files from earlier runs can
// still be in it.
std::string TempDir() {
  auto dir = std::filesystem::temp_directory_path() / "snarlix_shell_test";
  std::filesystem::create_directories(dir);
  return dir.string();
}

plat::RuntimeDef Def() {
  plat::RuntimeDef def;
  def.headless = false;
  def.dataDir = TempDir() + "/data";
  return def;
}

TEST(DesktopShellTest, ScreenshotRendersTheRuntimesSceneToAPng) {
  EnvGuard env;
  env.Set("SDL_VIDEODRIVER", "offscreen");
  env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
  plat::Runtime rt(Def());
  snarlix_test::Board board(rt.scene());
  const std::string png = TempDir() + "/shot.png";
  // A picture left by an earlier run would defeat the skip check below and could pass for this
  // run's output.
  std::filesystem::remove(png);
  snarlix_app::DesktopOptions o;
  o.screenshot = png;
  o.frames = 3;
  const int rc = snarlix_app::RunDesktop(rt, o);
  // Exit code 1 with no file is taken as a missing GL context and skipped; code 1 with a file
  // present still fails the assertion after it.
  if (rc == 1 && !std::filesystem::exists(png)) GTEST_SKIP() << "no GL context can be created here";
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(rt.FramesRun(), 3);
  EXPECT_EQ(rt.engine().ScreenWidth(), 750);
  EXPECT_EQ(rt.engine().ScreenHeight(), 1334);
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(plat::render::ReadPng(png, w, h, px));
  ASSERT_EQ(w, 750);
  ASSERT_EQ(h, 1334);
  // The red rope near its head: red dominates.
  glm::vec3 s = board.camera->WorldToScreenPoint(board.RopePoint(3, 0.12f));
  // Screen y counts from the bottom but PNG rows from the top, hence the flip: y = 1000 in a 1334
  // high picture is row 333. Each pixel takes four bytes.
  const std::uint8_t* p = &px[(static_cast<std::size_t>(h - 1 - static_cast<int>(s.y)) * 750 + static_cast<std::size_t>(s.x)) * 4];
  EXPECT_GT(p[0], 150);
  EXPECT_LT(p[1], 110);
}

// The parent directories do not exist, so the write has to fail, and the shell must report that
// through both its exit code and stderr.
TEST(DesktopShellTest, UnwritableScreenshotIsAnErrorNotSuccess) {
  EnvGuard env;
  env.Set("SDL_VIDEODRIVER", "offscreen");
  plat::Runtime rt(Def());
  snarlix_app::DesktopOptions o;
  o.screenshot = TempDir() + "/no/such/dir/shot.png";
  testing::internal::CaptureStderr();
  const int rc = snarlix_app::RunDesktop(rt, o);
  const std::string err = testing::internal::GetCapturedStderr();
  // Exit code 1 is also what a missing GL context gives, so the message decides: without "cannot
  // write" the test skips, with it the checks below run.
  if (err.find("cannot write") == std::string::npos && rc == 1) GTEST_SKIP() << "no GL context can be created here: " << err;
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("cannot write the screenshot"), std::string::npos) << err;
}

TEST(DesktopShellTest, NoDisplaySaysSoInOneLineAndNamesHeadless) {
  EnvGuard env;
  env.Set("SDL_VIDEODRIVER", nullptr);
  env.Set("DISPLAY", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  plat::Runtime rt(Def());
  testing::internal::CaptureStderr();
  const int rc = snarlix_app::RunDesktop(rt, snarlix_app::DesktopOptions{});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1);
  // Exactly one newline: a second line of output fails this, and so does a message that does not
  // end its line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
