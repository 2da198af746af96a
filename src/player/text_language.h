// Replaces the text of its object's Text with the one authored for the device language.
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace plat {
class Text;
}

// What TextLanguage and ValueTextLanguage share: the text component, the authored text and the
// per-language fields; at the first frame it finds the text, remembers it and applies the choice.
class TextLanguageBase : public plat::Component {
 public:
  plat::Text* m_text = nullptr;
  std::string m_DefaultTxt;
  std::string m_ChineseTxt;
  std::string m_EnglishTxt;
  std::string m_EstonianTxt;
  std::string m_FrenchTxt;
  std::string m_GermanTxt;

  virtual void changeTxt() = 0;
  // Only makes sure the language manager exists; nothing is subscribed.
  void InitEventListener();
  void RemoveEventListener();

  void Start() override;
  void OnDestroy() override;

 protected:
  // The field for the device language; nullptr for a language without one.
  const std::string* ChosenText() const;
};

class TextLanguage : public TextLanguageBase {
 public:
  void changeTxt() override;
  // Sets the text to str; an empty str keeps what is shown.
  void doChange(const std::string& str);
};
