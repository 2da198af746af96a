// The facade the screens and the game logic call for ads, analytics and vibration. Everything
// goes through AndroidControl except the splash, the banner and quit, which are plain host calls.
#pragma once

#include <string>

#include "rules/singleton.h"
#include "player/android_control.h"

class AdControl : public Singleton<AdControl> {
 public:
  using Callback = AndroidControl::Callback;
  using Callback2 = AndroidControl::Callback2;

  void ShowIntAd(const std::string& id, Callback succ = nullptr, Callback fail = nullptr);
  // The completion handler runs at most once per request; a repeated completion is logged.
  void ShowRwAd(const std::string& id, Callback complete = nullptr, Callback close = nullptr, Callback fail = nullptr);
  void GetAdIntExtraParams(const std::string& id, Callback2 succ);
  // The three handlers are accepted and dropped: the host reports nothing about message ads.
  void ShowMessageAd(const std::string& id, int x, int y, Callback succ = nullptr, Callback close = nullptr,
                     Callback fail = nullptr);
  void SetMessageAdWithDP(int x, int y);
  void HideBanner();
  void HideMessageAd();
  void CallShake();
  void SendEvent(const std::string& id);
  void SendEvent(const std::string& id, const std::string& value);
  void UMStatistics(const std::string& id, const std::string& num);
  void ShowSplash();
  void ShowBanner();
  void Quit();

 protected:
  void Init() override;
};
