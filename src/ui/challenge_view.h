// The list of the 14 challenges with their state: start an open one for gold, retry a lost one
// for a rewarded video, replay a won one for free. Starting one loads it under the main window
// (still on screen) and closes the list.
#pragma once

#include <functional>
#include <map>

#include "platform/engine/event.h"
#include "platform/tween/tween.h"
#include "ui/ui_base.h"

class ChallengeView : public UiBase {
 public:
  plat::gui::GList* list = nullptr;
  plat::TweenPtr tween;  // the not-enough-gold hint timer

  std::string WinName() const override { return "ChallengeView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;

  void OnItemRender(int index, plat::gui::GComponent* item);
  void OnChallenge(int n);
  void OnRetry(int n);
  void OnAgain(int n);
  void OnClose();

 private:
  void BindItem(plat::gui::GComponent& item, const char* button, std::function<void()> action);

  std::map<const plat::gui::GObject*, plat::Connection> itemActions_;  // each item button's binding
};
