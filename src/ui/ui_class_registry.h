// Name -> factory registries for window and panel classes. The game's own classes are named in
// one list, RegisterUiWindows (ui/ui_windows.cpp); a test registers its probe classes the same way:
//
//   RegisterUiWindow<ExitView>("ExitView");
//   RegisterUiPanel<MainPanel>("MainPanel");
//
// The name is the one the game asks for ("ExitView"), exactly as spelled, and the window's own
// WinName() (a panel's PackageName()).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class Base>
class UiClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Base>()>;

  // Registering a name again replaces its factory, so setting a module up twice is harmless.
  static void Register(const std::string& className, Factory f) { Factories()[className] = std::move(f); }
  // Null when no class of that name is registered.
  static std::unique_ptr<Base> Create(const std::string& className) {
    auto& f = Factories();
    auto it = f.find(className);
    return it == f.end() ? nullptr : it->second();
  }
  static bool Has(const std::string& className) { return Factories().count(className) > 0; }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    return out;
  }

 private:
  static std::map<std::string, Factory>& Factories() {
    static std::map<std::string, Factory> f;
    return f;
  }
};

class UiBase;
class PanelBase;

template <class Window>
void RegisterUiWindow(const std::string& name) {
  UiClassRegistry<UiBase>::Register(name, [] { return std::unique_ptr<UiBase>(std::make_unique<Window>()); });
}

template <class Panel>
void RegisterUiPanel(const std::string& name) {
  UiClassRegistry<PanelBase>::Register(name, [] { return std::unique_ptr<PanelBase>(std::make_unique<Panel>()); });
}
