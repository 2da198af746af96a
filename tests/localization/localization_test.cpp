// LanguageManager and the three localization components on the scene's text and picture
// components, for each device language.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/ui_components.h"
#include "player/language_manager.h"
#include "player/sprite_language.h"
#include "player/text_language.h"
#include "player/value_text_language.h"

using namespace plat;

namespace {

// One row of the language table. The same text value is compared with the sprite name too, so a
// single column states the expected pick for both component kinds.
struct Device {
  const char* language;
  const char* text;    // what a fully authored TextLanguage shows
  bool chinese;
};

// Every field authored, so the row says which one the language picks ("authored" = kept).
const Device kDevices[] = {
    {"English", "en", false},         {"Chinese", "zh", true},           {"ChineseSimplified", "zh", true},
    {"ChineseTraditional", "zh", true}, {"Estonian", "et", false},       {"French", "fr", false},
    {"German", "de", false},          {"Spanish", "authored", false},    {"Japanese", "authored", false},
    {"Unknown", "authored", false},
};

// GoogleTest builds a new fixture for each test, so each starts with its own engine and an empty
// scene. LanguageManager is reached through its singleton and is never handed this engine.
class Localization : public ::testing::Test {
 protected:
  // Declared before the scene, so it is constructed first and destroyed last: the engine is there
  // for the scene's whole life.
  Engine engine;
  Scene scene;

  // The scene keeps the object. Callers reach it again through gameObject() to put the language
  // component beside the text, which must happen before the first frame.
  Text& MakeText(const std::string& authored) {
    auto& go = scene.CreateObject("Label");
    auto* t = go.AddComponent<Text>();
    t->text = authored;
    return *t;
  }
  // Works for any component with these five text fields. Each gets a different value, so the text
  // shown tells which field was picked.
  template <class C>
  static void AuthorAll(C& c) {
    c.m_ChineseTxt = "zh";
    c.m_EnglishTxt = "en";
    c.m_EstonianTxt = "et";
    c.m_FrenchTxt = "fr";
    c.m_GermanTxt = "de";
  }
};

}  // namespace

// One singleton is asked again after each change of language, so an answer cached from the first
// row would fail on the second.
TEST_F(Localization, LanguageManagerReadsTheEngineEachTime) {
  for (const Device& d : kDevices) {
    engine.SetSystemLanguage(d.language);
    EXPECT_EQ(LanguageManager::Instance().getLanguage(), d.language);
    EXPECT_EQ(LanguageManager::Instance().IsChinese(), d.chinese) << d.language;
  }
}

TEST_F(Localization, TextAndSpriteFollowTheDeviceLanguageAtTheirFirstFrame) {
  for (const Device& d : kDevices) {
    engine.SetSystemLanguage(d.language);
    // The components choose once, at their first frame, so each language needs a scene that has
    // not run yet.
    Scene s;
    auto& label = s.CreateObject("Label");
    auto* text = label.AddComponent<Text>();
    text->text = "authored";
    AuthorAll(*label.AddComponent<TextLanguage>());

    auto& pic = s.CreateObject("Picture");
    auto* image = pic.AddComponent<Image>();
    image->sprite = MakeSprite("authored", {10, 10});
    auto* sl = pic.AddComponent<SpriteLanguage>();
    sl->m_ChineseSp = MakeSprite("zh", {1, 1});
    sl->m_EnglishSp = MakeSprite("en", {1, 1});
    sl->m_EstonianSp = MakeSprite("et", {1, 1});
    sl->m_FrenchSp = MakeSprite("fr", {1, 1});
    sl->m_GermanSp = MakeSprite("de", {1, 1});

    EXPECT_EQ(text->text, "authored") << "nothing changes before the first frame";
    s.RunFrame();
    EXPECT_EQ(text->text, d.text) << d.language;
    EXPECT_EQ(image->sprite->name, d.text) << d.language;
    EXPECT_EQ(sl->m_DefaultSp->name, "authored");

    // For German, following this change would turn "de" into "en"; for Spanish, "authored" into
    // "en". The English row can't show a difference.
    engine.SetSystemLanguage("English");
    s.RunFrame();
    EXPECT_EQ(text->text, d.text) << "a later change of the system language is not followed";
  }
}

TEST_F(Localization, EmptyFieldKeepsTheAuthoredText) {
  engine.SetSystemLanguage("German");
  Text& t = MakeText("Weiter");
  auto* tl = t.gameObject().AddComponent<TextLanguage>();
  AuthorAll(*tl);
  // Cleared after AuthorAll, so the other four fields stay filled: an empty German field must fall
  // back to the authored "Weiter", not to "en".
  tl->m_GermanTxt = "";
  scene.RunFrame();
  EXPECT_EQ(t.text, "Weiter");
  EXPECT_EQ(tl->m_DefaultTxt, "Weiter");
}

// For the two-placeholder row, "A " stands before the first brace pair, the value replaces the
// pair, and " B " runs up to the next opening brace, giving "A 7 B ". Templates without a complete
// pair leave the text alone.
TEST_F(Localization, ValueTemplates) {
  struct Case {
    const char* templ;
    const char* shown;
  };
  const Case cases[] = {
      {"Level {0} done", "Level 7 done"},
      {"Level {0}", "Level 7"},
      {"{0}", "7"},
      {"{}", "7"},
      {"Level {value} done", "Level 7 done"},       // what stands between the braces is ignored
      {"no braces", "authored"},
      {"half { open", "authored"},
      {"A {0} B {1} C", "A 7 B "},                  // only the first placeholder; the rest is lost
      {"", "authored"},
  };
  engine.SetSystemLanguage("English");
  for (const Case& c : cases) {
    Scene s;
    auto& go = s.CreateObject("Value");
    auto* text = go.AddComponent<Text>();
    text->text = "authored";
    auto* v = go.AddComponent<ValueTextLanguage>();
    v->m_EnglishTxt = c.templ;
    s.RunFrame();
    v->SetValue("7");
    EXPECT_EQ(text->text, c.shown) << c.templ;
    // The value is stored even when the template has no place to show it.
    EXPECT_EQ(v->Value, "7");
  }
}

// Spanish has no field of its own. All five are filled here, so taking any of them instead of the
// authored text would show.
TEST_F(Localization, ValueTextOnAnotherLanguageUsesTheAuthoredTextAsTemplate) {
  engine.SetSystemLanguage("Spanish");
  Text& t = MakeText("Nivel {0}");
  auto* v = t.gameObject().AddComponent<ValueTextLanguage>();
  AuthorAll(*v);
  scene.RunFrame();
  // The first frame already fills the template, with Value still empty, so the placeholder
  // disappears before any SetValue call.
  EXPECT_EQ(t.text, "Nivel ");
  v->SetValue("12");
  EXPECT_EQ(t.text, "Nivel 12");
  // The text now reads "Nivel 12" and has no braces left, so a template taken from it could not
  // accept a second value.
  v->SetValue("13");
  EXPECT_EQ(t.text, "Nivel 13") << "the template is the authored text, not what is shown now";
  EXPECT_EQ(v->m_DefaultTxt, "Nivel {0}");
}

TEST_F(Localization, ValueTextKeepsChineseTemplateOnTraditionalDevice) {
  engine.SetSystemLanguage("ChineseTraditional");
  Text& t = MakeText("Level {0}");
  auto* v = t.gameObject().AddComponent<ValueTextLanguage>();
  // Only the Chinese field is filled; a device language not treated as Chinese would fall back to
  // the authored template and show "Level 5".
  v->m_ChineseTxt = "第{0}关";
  scene.RunFrame();
  v->SetValue("5");
  EXPECT_EQ(t.text, "第5关");
}

// Three objects cover the choice of target: image and renderer together, a renderer alone, and an
// image whose component has no French sprite.
TEST_F(Localization, ImageComesBeforeSpriteRenderer) {
  engine.SetSystemLanguage("French");
  auto& both = scene.CreateObject("Both");
  auto* image = both.AddComponent<Image>();
  image->sprite = MakeSprite("img", {10, 10});
  image->size = {50, 50};
  auto* renderer = both.AddComponent<SpriteRenderer>();
  renderer->sprite = MakeSprite("rend", {10, 10});
  auto* sl = both.AddComponent<SpriteLanguage>();
  sl->isNative = true;
  sl->m_FrenchSp = MakeSprite("fr", {320, 96});

  auto& only = scene.CreateObject("RendererOnly");
  auto* lone = only.AddComponent<SpriteRenderer>();
  lone->sprite = MakeSprite("rend", {10, 10});
  auto* sl2 = only.AddComponent<SpriteLanguage>();
  sl2->m_FrenchSp = MakeSprite("fr", {320, 96});

  auto& none = scene.CreateObject("NoFrench");
  auto* keep = none.AddComponent<Image>();
  keep->sprite = MakeSprite("img", {10, 10});
  keep->size = {50, 50};
  auto* sl3 = none.AddComponent<SpriteLanguage>();
  // Native sizing is on, yet the size must stay 50 by 50: neither the kept sprite's 10 by 10 nor
  // the English sprite's 1 by 1 may be applied.
  sl3->isNative = true;
  sl3->m_EnglishSp = MakeSprite("en", {1, 1});

  scene.RunFrame();
  EXPECT_EQ(image->sprite->name, "fr");
  EXPECT_EQ(image->size, glm::vec2(320, 96)) << "native size";
  EXPECT_EQ(renderer->sprite->name, "rend") << "an image takes precedence";
  // The default is remembered from the component that gets replaced, here the image; for the lone
  // renderer below it is the renderer's sprite.
  EXPECT_EQ(sl->m_DefaultSp->name, "img");
  EXPECT_EQ(lone->sprite->name, "fr");
  EXPECT_EQ(sl2->m_DefaultSp->name, "rend");
  EXPECT_EQ(keep->sprite->name, "img");
  EXPECT_EQ(keep->size, glm::vec2(50, 50)) << "no picture for the language: nothing changes";
}

// The object has no Text, Image or SpriteRenderer. Apart from the null default sprite, the test
// passes by getting through the first frame, SetValue and the object's destruction without a
// failure.
TEST_F(Localization, ComponentsWithoutTheirTargetDoNothing) {
  engine.SetSystemLanguage("English");
  auto& go = scene.CreateObject("Bare");
  AuthorAll(*go.AddComponent<TextLanguage>());
  auto* v = go.AddComponent<ValueTextLanguage>();
  v->m_EnglishTxt = "{0}";
  auto* sl = go.AddComponent<SpriteLanguage>();
  sl->m_EnglishSp = MakeSprite("en", {1, 1});
  scene.RunFrame();
  v->SetValue("3");
  EXPECT_EQ(sl->m_DefaultSp, nullptr);
  scene.Destroy(go);
  scene.EndFrame();
}

TEST_F(Localization, SceneFilesCarryTheComponentsAndTheirFields) {
  // The component types must be registered before the scene text that names them is loaded. The
  // next test registers them as well, so either can run alone, and both calls may repeat within
  // one process.
  RegisterUiSceneComponents();
  RegisterLanguageComponents();
  engine.SetSystemLanguage("Estonian");
  // Value comes from the scene text here, so "Tase {0}" becomes "Tase 4" at the first frame
  // without a SetValue call. The logo goes from 100 by 40 to 120 by 40 because isNative is set.
  LoadSceneText(scene, R"({"objects":[
    {"name":"Title","components":[
      {"type":"Text","text":"Play"},
      {"type":"TextLanguage","m_EstonianTxt":"Mängi","m_EnglishTxt":"Play"}]},
    {"name":"Level","components":[
      {"type":"Text","text":"Level {0}"},
      {"type":"ValueTextLanguage","m_EstonianTxt":"Tase {0}","Value":"4"}]},
    {"name":"Logo","components":[
      {"type":"Image","sprite":{"name":"logo","size":[100,40]}},
      {"type":"SpriteRenderer"},
      {"type":"SpriteLanguage","isNative":true,"m_EstonianSp":{"name":"logo_et","size":[120,40]}}]}
  ]})", "inline");
  scene.RunFrame();
  EXPECT_EQ(scene.Find("Title")->GetComponent<Text>()->text, "Mängi");
  EXPECT_EQ(scene.Find("Level")->GetComponent<Text>()->text, "Tase 4");
  auto* image = scene.Find("Logo")->GetComponent<Image>();
  EXPECT_EQ(image->sprite->name, "logo_et");
  EXPECT_EQ(image->size, glm::vec2(120, 40));
  // The renderer was authored without a sprite and must stay so, since the image on the same
  // object takes the localized one.
  EXPECT_EQ(scene.Find("Logo")->GetComponent<SpriteRenderer>()->sprite, nullptr);
}

TEST_F(Localization, BadPictureFieldNamesTheFileAndField) {
  RegisterUiSceneComponents();
  RegisterLanguageComponents();
  // The first text gives a plain string where a sprite object belongs; the second has a negative
  // width.
  const char* bad[] = {
      R"({"objects":[{"name":"L","components":[{"type":"SpriteLanguage","m_GermanSp":"de.png"}]}]})",
      R"({"objects":[{"name":"L","components":[{"type":"Image","sprite":{"name":"x","size":[-1,2]}}]}]})",
  };
  for (const char* text : bad) {
    Scene s;
    try {
      // The scene comes from the string; the path is passed along as its name and has to come back
      // in the error message.
      LoadSceneText(s, text, "scenes/menu.json");
      // ADD_FAILURE records the failure without leaving the loop, so the remaining text is still
      // tried.
      ADD_FAILURE() << "accepted " << text;
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("scenes/menu.json"), std::string::npos) << what;
      // Each text has its own offending field, so either name will do. The search is
      // case-sensitive: the type name SpriteLanguage does not count as "sprite".
      EXPECT_TRUE(what.find("m_GermanSp") != std::string::npos || what.find("sprite") != std::string::npos) << what;
    }
  }
}
