// Which language the device uses, read from the engine on every call (nothing is stored and
// there is no in-game setting). The names are the engine's: "English", "Chinese",
// "ChineseSimplified", "ChineseTraditional", "Estonian", "French", "German", "Spanish", ...
#pragma once

#include <string>

#include "rules/singleton.h"

class LanguageManager : public Singleton<LanguageManager> {
 public:
  std::string getLanguage() const;
  // Plain, simplified and traditional Chinese all count.
  bool IsChinese() const;
};

// The per-language fields of the localization components, in the order the choice tries them.
enum class AuthoredLanguage { English, Chinese, Estonian, French, German, None };

// English, then any Chinese, Estonian, French, German; None for every other language (the
// component then keeps what it shows).
AuthoredLanguage ChooseAuthoredLanguage();

// The field for the device language; nullptr when the language has none.
template <class T>
const T* PickAuthored(const T& chinese, const T& english, const T& estonian, const T& french, const T& german) {
  switch (ChooseAuthoredLanguage()) {
    case AuthoredLanguage::English: return &english;
    case AuthoredLanguage::Chinese: return &chinese;
    case AuthoredLanguage::Estonian: return &estonian;
    case AuthoredLanguage::French: return &french;
    case AuthoredLanguage::German: return &german;
    case AuthoredLanguage::None: break;
  }
  return nullptr;
}

// Registers "TextLanguage", "ValueTextLanguage" and "SpriteLanguage" with the scene loader; their
// fields are named as the components' fields ("m_EnglishTxt", "m_GermanSp", "isNative", ...).
void RegisterLanguageComponents();
