/*
 * Works out which authored language fits the system language and registers the scene components
 * that carry text or sprites per language. The language is asked from the engine on each call and
 * never stored, so an engine must be current. The registered factories add the component to its
 * object and copy the scene's fields into it; they do not choose a language themselves.
 */
#include "player/language_manager.h"

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/ui_components.h"
#include "player/sprite_language.h"
#include "player/text_language.h"
#include "player/value_text_language.h"

std::string LanguageManager::getLanguage() const { return plat::Engine::Current().SystemLanguage(); }

// Exact, case-sensitive names: the plain form and both script variants count as Chinese, so all
// three share one set of texts.
bool LanguageManager::IsChinese() const {
  std::string lang = getLanguage();
  return lang == "Chinese" || lang == "ChineseSimplified" || lang == "ChineseTraditional";
}

// A system language outside the five, such as "Japanese", gives None, and the caller has to handle
// that case; there is no fallback to English here.
AuthoredLanguage ChooseAuthoredLanguage() {
  LanguageManager& lm = LanguageManager::Instance();
  std::string lang = lm.getLanguage();
  if (lang == "English") return AuthoredLanguage::English;
  if (lm.IsChinese()) return AuthoredLanguage::Chinese;
  if (lang == "Estonian") return AuthoredLanguage::Estonian;
  if (lang == "French") return AuthoredLanguage::French;
  if (lang == "German") return AuthoredLanguage::German;
  return AuthoredLanguage::None;
}

namespace {

// A template because it needs only the five field names, so the two text components can share it
// without this code relying on a common base. The strings are the keys in the scene data, so
// renaming one here breaks scenes already authored with it.
template <class C>
void ReadTexts(C& c, plat::LoadContext& ctx) {
  c.m_ChineseTxt = ctx.Text("m_ChineseTxt", "");
  c.m_EnglishTxt = ctx.Text("m_EnglishTxt", "");
  c.m_EstonianTxt = ctx.Text("m_EstonianTxt", "");
  c.m_FrenchTxt = ctx.Text("m_FrenchTxt", "");
  c.m_GermanTxt = ctx.Text("m_GermanTxt", "");
}

}  // namespace

void RegisterLanguageComponents() {
  plat::RegisterComponentType("TextLanguage", [](plat::GameObject& go, plat::LoadContext& ctx) -> plat::Component* {
    auto* c = go.AddComponent<TextLanguage>();
    ReadTexts(*c, ctx);
    return c;
  });
  plat::RegisterComponentType("ValueTextLanguage", [](plat::GameObject& go, plat::LoadContext& ctx) -> plat::Component* {
    auto* c = go.AddComponent<ValueTextLanguage>();
    ReadTexts(*c, ctx);
    // The one field ValueTextLanguage has beyond the five texts, hence read outside ReadTexts.
    c->Value = ctx.Text("Value", "");
    return c;
  });
  // Sprites are read field by field with plat::ReadSprite, since ReadTexts handles text only. A
  // further language needs a field here, one in ReadTexts and a branch in ChooseAuthoredLanguage.
  plat::RegisterComponentType("SpriteLanguage", [](plat::GameObject& go, plat::LoadContext& ctx) -> plat::Component* {
    auto* c = go.AddComponent<SpriteLanguage>();
    c->isNative = ctx.Bool("isNative", false);
    c->m_ChineseSp = plat::ReadSprite(ctx, "m_ChineseSp");
    c->m_EnglishSp = plat::ReadSprite(ctx, "m_EnglishSp");
    c->m_EstonianSp = plat::ReadSprite(ctx, "m_EstonianSp");
    c->m_FrenchSp = plat::ReadSprite(ctx, "m_FrenchSp");
    c->m_GermanSp = plat::ReadSprite(ctx, "m_GermanSp");
    return c;
  });
}
