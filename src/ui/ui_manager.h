// The registry of windows: creates a window the first time its name is asked for, keeps it for
// the rest of the run, shows it, hides it and answers whether it is open. Game code opens a
// screen only by name: UiManager::Instance().ShowWind("ShopView").
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/singleton.h"
#include "ui/ui_base.h"

class UiManager : public Singleton<UiManager> {
 public:
  // Registered windows by name, in the order they were first shown (names compare exactly).
  std::vector<std::pair<std::string, std::unique_ptr<UiBase>>> _uIArray;

  UiBase* GetWindow(const std::string& uiName) const;
  // A new, unregistered, unbuilt window of the class named uiName; throws UiException
  // "不存在" + name + "页面" when there is no such window class.
  std::unique_ptr<UiBase> CreateWindow(const std::string& uiName) const;
  void ShowWind(const std::string& winName);
  // Throws UiException "该页面不存在！" for a name never registered.
  void CloseWind(const std::string& winName);
  bool IsOpenWindow(const std::string& uiName) const;
  // Whether a dialog (UiBase::IsDialog) is showing.
  bool IsDialogOpen() const;
  std::vector<std::string> GetAllOpenWindows() const;

 protected:
  friend class Singleton<UiManager>;
  UiManager() = default;
  // Sets the UI root's content scale from UiConfig's design resolution.
  void Init() override;
};
