// How code below the screens opens one. The game's window manager and panel manager sit above
// every service that asks for a window (the level manager's main view, the ad bridge's "no ad"
// notice, the start-up panel), so they register these calls when the UI module is set up
// (RegisterUiModule). Until then, as in a test without screens, showing does nothing and no
// window is open.
#pragma once

#include <functional>
#include <string>

namespace plat::gui {

struct Screens {
  std::function<void(const std::string& window)> showWindow;
  std::function<bool(const std::string& window)> isWindowOpen;
  std::function<void(const std::string& panel)> goToPanel;
};

// The one process-wide set; the UI module fills it, tests may replace it.
inline Screens& ScreensLink() {
  static Screens links;
  return links;
}

inline void ShowWindow(const std::string& window) {
  if (auto& f = ScreensLink().showWindow) f(window);
}
inline bool IsWindowOpen(const std::string& window) {
  auto& f = ScreensLink().isWindowOpen;
  return f && f(window);
}
inline void GoToPanel(const std::string& panel) {
  if (auto& f = ScreensLink().goToPanel) f(panel);
}

}  // namespace plat::gui
