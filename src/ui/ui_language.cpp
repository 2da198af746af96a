/*
 * Translates the outcome of ChooseAuthoredLanguage into a language name and passes it to the
 * current GUI root's packages.
 */
#include "ui/ui_language.h"

#include "platform/gui/root.h"
#include "player/language_manager.h"

std::string UiTextLanguage() {
  switch (ChooseAuthoredLanguage()) {
    case AuthoredLanguage::English: return "English";
    case AuthoredLanguage::Estonian: return "Estonian";
    case AuthoredLanguage::French: return "French";
    case AuthoredLanguage::German: return "German";
    // Both fall out of the switch to the empty name below.
    case AuthoredLanguage::Chinese:
    case AuthoredLanguage::None: break;
  }
  return {};
}

void ApplyUiTextLanguage() { plat::gui::Root::Current().Packages().SetLanguage(UiTextLanguage()); }
