// The game's list of windows and panels against the names the game asks for: every window name
// written in the sources ("ShopView", ...) and every panel it goes to must be in
// RegisterUiWindows, under the name the class answers to, or ShowWind stops the game at that
// moment with "不存在...页面".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "ui/panel_base.h"
#include "ui/ui_base.h"
#include "ui/ui_class_registry.h"
#include "ui/ui_windows.h"

namespace {

namespace fs = std::filesystem;

// Each name the pattern's first group catches in src/ (the list itself aside), with a place it is
// written.
std::map<std::string, std::string> NamesInSources(const std::regex& pattern) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SNARLIX_SOURCE_DIR) / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path().stem() == "ui_windows") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      for (std::sregex_iterator m(line.begin(), line.end(), pattern), end; m != end; ++m) {
        const std::string where = fs::relative(entry.path(), SNARLIX_SOURCE_DIR).string() + ":" + std::to_string(number);
        found.emplace((*m)[1].str(), where);
      }
    }
  }
  return found;
}

TEST(UiWindows, EveryWindowAndPanelTheSourcesNameIsRegistered) {
  RegisterUiWindows();
  // Windows are named "...View" wherever they are opened, tested or tapped.
  const auto windows = NamesInSources(std::regex(R"re("([A-Z][A-Za-z0-9]*View)")re"));
  ASSERT_TRUE(windows.count("MainView")) << "the scan found none of the game's windows";
  for (const auto& [name, where] : windows)
    EXPECT_TRUE(UiClassRegistry<UiBase>::Has(name)) << where << " names the window " << name
                                                    << ", which RegisterUiWindows does not register";
  const auto panels = NamesInSources(std::regex(R"re(GoToPanel\("([A-Za-z0-9]+)")re"));
  ASSERT_TRUE(panels.count("MainPanel")) << "the scan found none of the game's panels";
  for (const auto& [name, where] : panels)
    EXPECT_TRUE(UiClassRegistry<PanelBase>::Has(name)) << where << " goes to the panel " << name
                                                       << ", which RegisterUiWindows does not register";
}

// The window manager keeps a window under its WinName() and the panel manager compares a panel's
// PackageName() with the name asked for: a class registered under another name would be made
// anew at every show, or entered twice.
TEST(UiWindows, EachClassIsRegisteredUnderItsOwnName) {
  RegisterUiWindows();
  for (const std::string& name : UiClassRegistry<UiBase>::Names())
    EXPECT_EQ(UiClassRegistry<UiBase>::Create(name)->WinName(), name);
  for (const std::string& name : UiClassRegistry<PanelBase>::Names()) {
    auto panel = UiClassRegistry<PanelBase>::Create(name);
    EXPECT_EQ(panel->PackageName(), name);
    EXPECT_TRUE(UiClassRegistry<UiBase>::Has(panel->FirstWinName())) << name << " opens " << panel->FirstWinName();
  }
  EXPECT_EQ(UiClassRegistry<UiBase>::Create("NoSuchView"), nullptr);
}

}  // namespace
