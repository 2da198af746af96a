/*
 * Ties each screen name to a factory that constructs its class on request, so registering builds
 * no window.
 */
#include "ui/ui_windows.h"

#include "ui/box_view.h"
#include "ui/challenge_view.h"
#include "ui/challenge_win_view.h"
#include "ui/exit_view.h"
#include "ui/fail_view.h"
#include "ui/gift_view.h"
#include "ui/main_panel.h"
#include "ui/main_view.h"
#include "ui/no_ad_view.h"
#include "ui/shop_view.h"
#include "ui/ui_class_registry.h"
#include "ui/win_view.h"

void RegisterUiWindows() {
  // ShowWind looks a window up by the requested name but stores it under WinName(); if the two
  // differed, every call would create another window.
  RegisterUiWindow<BoxView>("BoxView");
  RegisterUiWindow<ChallengeView>("ChallengeView");
  RegisterUiWindow<ChallengeWinView>("ChallengeWinView");
  RegisterUiWindow<ExitView>("ExitView");
  RegisterUiWindow<FailView>("FailView");
  RegisterUiWindow<GiftView>("GiftView");
  RegisterUiWindow<MainView>("MainView");
  RegisterUiWindow<NoADView>("NoADView");
  RegisterUiWindow<ShopView>("ShopView");
  RegisterUiWindow<WinView>("WinView");
  // Panels have their own registry, so asking for a window named "MainPanel" finds nothing.
  RegisterUiPanel<MainPanel>("MainPanel");
}
