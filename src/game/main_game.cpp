#include "game/main_game.h"

#include "game/my_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "platform/gui/screens.h"
#include "platform/input/input.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

float MainGame::ScreenFactor(int widthPx, int heightPx) {
  // The multiplication comes first, then the division, all in single precision: 0.5622189 is the
  // float nearest 750 / 1334, so a 750 x 1334 screen gives exactly 1.
  float h = static_cast<float>(heightPx);
  float w = static_cast<float>(widthPx);
  float scaled = h * 0.5622189f;
  return scaled / w;
}

void MainGame::Awake() {
  plat::Engine& engine = plat::Engine::Current();
  engine.SetTargetFrameRate(60);
  if (plan) authoredPlanScale_ = plan->transform().LocalScale();
  FitToScreen(engine.ScreenWidth(), engine.ScreenHeight());
  resized_ = engine.OnScreenResized.Connect(this, &MainGame::FitToScreen);
  // The UI root takes the screen's height and width in pixels from the engine at every update,
  // so it follows a resized window too; nothing to set here.
  MyGameInfo::Instance().OnInit();
  plat::Input::Current().SetMultiTouchEnabled(false);
}

void MainGame::FitToScreen(int widthPx, int heightPx) {
  const float f = ScreenFactor(widthPx, heightPx);
  if (plat::Camera* cam = plat::Camera::Main()) cam->fieldOfView = f * 40.0f;
  if (plan) plan->transform().SetLocalScale(authoredPlanScale_ * f);
}

void MainGame::Start() {
  plat::gui::Root::Current().SetDefaultButtonSound(click);
  MyGameManager::Instance().OnInit();
  plat::gui::GoToPanel("MainPanel");
  plat::PlayRequest music{"bg", 1.0f, 0.0f, 0.0f};
  music.loop = true;
  music.track = "music";
  plat::AudioPlayer::Current().Play(music);
  ShowSplash();
}

void MainGame::ShowSplash() {
  AdControl::Instance().ShowSplash();
  AdControl::Instance().ShowBanner();
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.IsFristLogin() == 0) {
    AdControl::Instance().SendEvent("FristEnterGameLoading");
    info.SetIsFristLogin(1);
  }
  MyGameInfo::isVedioing = false;
}

void MainGame::Update() {
  const plat::Input& in = plat::Input::Current();
  // Escape (a desktop keyboard) first closes the topmost window that can be closed, and asks to
  // quit, as the back key does, only when none is open.
  if (in.EscapeKeyDown() && plat::gui::Root::HasCurrent() && plat::gui::Root::Current().CloseTopWindowByEscape()) return;
  if (!in.BackKeyDown() && !in.EscapeKeyDown()) return;
  // The exit window opens at once; the interstitial is requested without waiting for it.
  AdControl::Instance().ShowIntAd("exit_game", [] {}, nullptr);
  plat::gui::ShowWindow("ExitView");
}

void MainGame::OnApplicationPause(bool paused) {
  if (paused) {
    plat::Log("进入后台");
    return;
  }
  plat::Log(std::string("isVedioing") + (MyGameInfo::isVedioing ? "True" : "False"));
  if (!MyGameInfo::isVedioing) AdControl::Instance().ShowIntAd("game_awaken", nullptr, nullptr);
}

void RegisterMainGameComponent() {
  plat::RegisterComponentType("MainGame", [](plat::GameObject& go, plat::LoadContext& ctx) -> plat::Component* {
    auto* mg = go.AddComponent<MainGame>();
    mg->click = ctx.Text("click", mg->click);
    if (ctx.Has("plan")) mg->plan = &ctx.ObjectField("plan");
    return mg;
  });
}
