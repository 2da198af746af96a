/*
 * Checks that each registered window belonging to this package has its component, and throws
 * plat::DataError naming the first one that lacks it.
 */
#include "ui/main_panel.h"

#include "platform/engine/fatal.h"
#include "platform/engine/resources.h"
#include "platform/gui/root.h"
#include "ui/ui_base.h"
#include "ui/ui_class_registry.h"

void MainPanel::CheckPackages() const {
  auto* package = plat::gui::Root::Current().Packages().GetByName(PackageName());
  const std::string where = plat::AssetsDir() + "/" + AssetsGroup().front();
  if (!package) throw plat::DataError(where + ": the UI package " + PackageName() + " did not load");
  for (const std::string& name : UiClassRegistry<UiBase>::Names()) {
    // The instance is made only to ask for its panel and window names; a window of another package
    // is passed over.
    auto window = UiClassRegistry<UiBase>::Create(name);
    if (!window || window->PanelName() != PackageName() || package->HasComponent(window->WinName())) continue;
    throw plat::DataError(where + "/components/" + window->WinName() + ".json: missing or unreadable (the window " +
                          window->WinName() + " has no component)");
  }
}
