// A tiny world for toolkit tests: engine, input, tweens and a UI root on a 750 x 1334 screen,
// with helpers to load a package from a JSON string and to tap at design coordinates.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/gui/widgets.h"
#include "platform/gui/window.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"

namespace guitest {

class GuiTest : public ::testing::Test {
 protected:
  plat::Engine engine;
  plat::Input input;
  plat::TweenManager tweens;
  plat::gui::Root root;
  std::filesystem::path dir;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("snarlix_gui_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  plat::gui::Package& Load(const std::string& json) { return root.Packages().AddPackageFromJson(json, dir.string(), "test"); }

  void Frame(float dt = 1.0f / 60) {
    engine.BeginFrame(dt);
    tweens.Update(engine.DeltaTime(), engine.UnscaledDeltaTime());
    root.Update(engine.DeltaTime());
    input.BeginFrame();
  }
  void Frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Frame();
  }
  // Design coordinates (top-left origin) -> the input's screen pixels (bottom-left origin).
  glm::vec2 Screen(glm::vec2 design) const {
    glm::vec2 p = root.RootToScreen(design);
    return {p.x, static_cast<float>(engine.ScreenHeight()) - p.y};
  }
  void Press(glm::vec2 d) {
    input.PointerDown(Screen(d));
    Frame();
  }
  void Drag(glm::vec2 d) {
    input.PointerMove(Screen(d));
    Frame();
  }
  void Release(glm::vec2 d) {
    input.PointerUp(Screen(d));
    Frame();
  }
  void Tap(glm::vec2 d) {
    Press(d);
    Release(d);
  }
  // The centre of an object in root coordinates.
  static glm::vec2 Centre(const plat::gui::GObject& o) {
    auto x = o.LocalToRoot();
    return x.Apply(o.Size() * 0.5f);
  }

  // A window whose content is the named component, shown on the root and drawn once.
  plat::gui::Window& ShowWindow(const std::string& pkg, const std::string& com) {
    auto& w = ShowWindowInThisFrame(pkg, com);
    Frame();  // on the screen before the test's first tap, as a player sees it
    return w;
  }
  // The same, shown by game code in the middle of a frame: not drawn yet.
  plat::gui::Window& ShowWindowInThisFrame(const std::string& pkg, const std::string& com) {
    auto w = std::make_unique<plat::gui::Window>();
    w->SetName(com);
    w->SetContentPane(root.Packages().CreateObject(pkg, com));
    windows_.push_back(std::move(w));
    windows_.back()->Show();
    return *windows_.back();
  }

 private:
  std::vector<std::unique_ptr<plat::gui::Window>> windows_;

 protected:
  // Windows must go before the root they are shown on.
  void DropWindows() { windows_.clear(); }

 public:
  ~GuiTest() override { DropWindows(); }
};

}  // namespace guitest
