/*
 * Finds the object's Text at Start and puts the device language's authored string into it, with
 * the subclass's changeTxt deciding how that string is used.
 */
#include "player/text_language.h"

#include "platform/scene/game_object.h"
#include "platform/scene/ui_components.h"
#include "player/language_manager.h"

void TextLanguageBase::Start() {
  m_text = gameObject().GetComponent<plat::Text>();
  // Must precede changeTxt, which may overwrite the text: ValueTextLanguage uses this copy as its
  // fallback template.
  if (m_text) m_DefaultTxt = m_text->text;
  changeTxt();
  InitEventListener();
}

void TextLanguageBase::OnDestroy() { RemoveEventListener(); }

void TextLanguageBase::InitEventListener() { LanguageManager::Instance(); }
void TextLanguageBase::RemoveEventListener() { LanguageManager::Instance(); }

const std::string* TextLanguageBase::ChosenText() const {
  return PickAuthored(m_ChineseTxt, m_EnglishTxt, m_EstonianTxt, m_FrenchTxt, m_GermanTxt);
}

void TextLanguage::changeTxt() {
  if (const std::string* str = ChosenText()) doChange(*str);
}

void TextLanguage::doChange(const std::string& str) {
  if (!str.empty() && m_text) m_text->text = str;
}
