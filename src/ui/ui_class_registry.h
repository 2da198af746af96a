// Name -> factory registries for window and panel classes, filled by the classes' own .cpp files:
//
//   REGISTER_UI_WINDOW(ExitView);   // in exit_view.cpp
//   REGISTER_UI_PANEL(MainPanel);   // in main_panel.cpp
//
// The class name is the name the game asks for ("ExitView"), exactly as spelled.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_unit_anchor.h"

template <class Base>
class UiClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Base>()>;

  static bool Register(const std::string& className, Factory f) {
    Factories()[className] = std::move(f);
    return true;
  }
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
  // A function-local map, so registrations from other files' static initialisers always find it
  // constructed.
  static std::map<std::string, Factory>& Factories() {
    static std::map<std::string, Factory> f;
    return f;
  }
};

class UiBase;
class PanelBase;

#define SNARLIX_UI_REGISTER(Registry, Base, Class)                                                                   \
  static const bool snarlixRegistered_##Class [[maybe_unused]] =                                                     \
      UiClassRegistry<Base>::Register(#Class, [] { return std::unique_ptr<Base>(std::make_unique<Class>()); })

#define REGISTER_UI_WINDOW(Class) SNARLIX_UI_REGISTER(UiClassRegistry, UiBase, Class)
#define REGISTER_UI_PANEL(Class) SNARLIX_UI_REGISTER(UiClassRegistry, PanelBase, Class)
