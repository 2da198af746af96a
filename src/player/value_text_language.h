// Like TextLanguage, but each authored text is a template with one placeholder between braces
// ("Level {0} done"); the placeholder is replaced by Value.
//
// On a device language without a field of its own, the text the object was authored with
// (m_DefaultTxt) serves as the template, so the value still appears there; TextLanguage and
// SpriteLanguage keep what they show in that case.
#pragma once

#include <string>

#include "player/text_language.h"

class ValueTextLanguage : public TextLanguageBase {
 public:
  std::string Value;

  // Stores the value, then applies the choice again.
  void SetValue(const std::string& value);
  void changeTxt() override;
  // Text before the first brace + Value + text after the placeholder up to the next brace;
  // without a complete brace pair, or for an empty str, nothing changes.
  void doChange(const std::string& str);
};
