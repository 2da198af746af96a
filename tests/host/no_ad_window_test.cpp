// The host's no-ad answer opens the real notice window through the window manager, with no
// handler registered and whether or not the notice is already open.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gui/root.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "player/android_control.h"
#include "player/android_helper.h"
#include "ui/register_ui.h"
#include "ui/ui_manager.h"

TEST(NoAdAnswer, OpensNoADViewThroughTheWindowManager) {
  RegisterUiModule();  // the window manager as the screens the bridge opens windows through
  plat::Engine engine(plat::EngineDef{.platform = plat::PlatformId::Android});
  plat::Input input;
  plat::TweenManager tweens;
  plat::gui::Root root;
  root.Packages().AddPackage("Lumo/MainPanel");
  plat::Scene scene;
  scene.CreateObject("AndroidHelper").AddComponent<AndroidHelper>();
  plat::HostBridge bridge(std::make_unique<plat::SilentHostBackend>(plat::PlatformId::Android));
  AndroidControl::ResetInstanceForTests();
  AndroidHelper::m_isNoAd = false;

  bridge.Receive(R"({"object":"AndroidHelper","method":"AdNoAdCallback"})");
  bridge.DeliverPending();
  EXPECT_TRUE(AndroidHelper::m_isNoAd);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("NoADView"));

  bridge.Receive(R"({"method":"AdNoAdCallback"})");
  bridge.DeliverPending();
  EXPECT_EQ(UiManager::Instance().GetAllOpenWindows(), std::vector<std::string>{"NoADView"});

  UiManager::ResetInstanceForTests();
  AndroidControl::ResetInstanceForTests();
}
