/*
 * Shows the picture authored for the device language on the object's Image or SpriteRenderer.
 * Start finds the component, remembers its sprite and applies the choice once; a later language
 * change shows only after another changeSp call.
 */
#include "player/sprite_language.h"

#include "platform/scene/game_object.h"
#include "player/language_manager.h"

void SpriteLanguage::Start() {
  m_image = gameObject().GetComponent<plat::Image>();
  m_render = gameObject().GetComponent<plat::SpriteRenderer>();
  // With both components present the Image wins here and in doChange.
  if (m_image) {
    m_DefaultSp = m_image->sprite;
  } else if (m_render) {
    m_DefaultSp = m_render->sprite;
  }
  changeSp();
  InitEventListener();
}

void SpriteLanguage::OnDestroy() { RemoveEventListener(); }

void SpriteLanguage::changeSp() {
  if (auto* sp = PickAuthored(m_ChineseSp, m_EnglishSp, m_EstonianSp, m_FrenchSp, m_GermanSp)) doChange(*sp);
}

void SpriteLanguage::doChange(const plat::SpritePtr& sp) {
  // An unassigned field keeps the current picture.
  if (!sp) return;
  if (m_image) {
    m_image->sprite = sp;
    if (isNative) m_image->SetNativeSize();
  } else if (m_render) {
    m_render->sprite = sp;
  }
}

void SpriteLanguage::InitEventListener() { LanguageManager::Instance(); }
void SpriteLanguage::RemoveEventListener() { LanguageManager::Instance(); }

