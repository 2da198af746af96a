// The package's texts by key: the strings file's checks, and objects and code taking their
// texts from it in the registry's language.
#include <fstream>
#include <functional>

#include <gmock/gmock.h>

#include "platform/engine/fatal.h"
#include "platform/gui/package.h"
#include "platform/gui/string_table.h"
#include "tests/gui/gui_fixture.h"

using guitest::GuiTest;
using plat::gui::StringTable;
using ::testing::HasSubstr;

namespace {

// Turns an expected failure into text to match against. Only DataError is caught, so any other
// exception type fails the test by itself, and the marker for "nothing thrown" contains none of
// the expected pieces.
std::string Error(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const plat::DataError& e) {
    return e.what();
  }
  return "(no error)";
}

// Left open on purpose: whoever uses it appends the object of texts and the closing brace. Each
// text then has to cover these three languages, and Chinese is the one the others are measured
// against.
constexpr const char* kHead = R"({"authored": "Chinese", "languages": ["Chinese", "English", "German"], "texts": )";

}  // namespace

TEST(StringTableTest, BadTablesNameTheKeyAndLanguage) {
  struct Case {
    std::string texts;
    std::vector<const char*> expect;
  };
  // Each case breaks one rule: a listed language is missing, an unlisted one is present, the
  // placeholders differ from the authored text, a brace is left open, a text is empty or no
  // string, or the entry is no object. The expected pieces hold the path to the entry and the
  // reason.
  const Case cases[] = {
      {R"({"a": {"Chinese": "开始", "English": "Start"}})", {"texts.a.German", "missing"}},
      {R"({"a": {"Chinese": "开始", "English": "Start", "German": "Los", "French": "Jouer"}})", {"texts.a.French", "does not list"}},
      {R"({"a": {"Chinese": "到达{0}", "English": "Reach", "German": "Erreiche {0}"}})", {"texts.a.English", "placeholders none", "{0}"}},
      {R"({"a": {"Chinese": "到达{0}", "English": "Reach {1}", "German": "Erreiche {0}"}})", {"texts.a.English", "{1}"}},
      {R"({"a": {"Chinese": "到达{0}", "English": "Reach {0", "German": "Erreiche {0}"}})", {"texts.a.English", "brace"}},
      {R"({"a": {"Chinese": "开始", "English": "", "German": "Los"}})", {"texts.a.English", "empty"}},
      {R"({"a": {"Chinese": "开始", "English": 3, "German": "Los"}})", {"texts.a.English", "expected text"}},
      {R"({"a": "Start"})", {"texts.a", "{language: text}"}},
  };
  for (const auto& c : cases) {
    std::string msg = Error([&] { StringTable::Parse(kHead + c.texts + "}", "UI package P: strings.json"); });
    // The message has to fit on one line, so any line break in it fails.
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    EXPECT_THAT(msg, HasSubstr("strings.json")) << c.texts;
    for (auto* e : c.expect) EXPECT_THAT(msg, HasSubstr(e)) << c.texts;
  }
  EXPECT_THAT(Error([] { StringTable::Parse(R"({"authored": "Chinese", "languages": [], "text": {}})", "s"); }),
              HasSubstr("\"text\": unknown field"));
  EXPECT_THAT(Error([] { StringTable::Parse("{", "s.json"); }), HasSubstr("broken JSON"));
}

TEST(StringTableTest, PlaceholdersAndFormatting) {
  // Numbers come back in order of appearance and with repeats, so {1}, {0}, {1} gives 1, 0, 1.
  EXPECT_EQ(StringTable::Placeholders("{1} of {0} and {1}"), (std::vector<int>{1, 0, 1}));
  // A brace that belongs to no placeholder is reported as -1, one entry for each of the two here.
  EXPECT_EQ(StringTable::Placeholders("a { b }"), (std::vector<int>{-1, -1}));
  EXPECT_EQ(StringTable::Format("{0} of 14", {"3"}), "3 of 14");
  // Arguments are chosen by number, not by position: {1} takes "b" and {0} takes "a". {2} has no
  // argument and stays in the text as written.
  EXPECT_EQ(StringTable::Format("{1}-{0}-{2}", {"a", "b"}), "b-a-{2}");
  EXPECT_EQ(StringTable::Format("到达关卡{0}", {"30"}), "到达关卡30");
}

TEST_F(GuiTest, ObjectsTakeTheirTextsByKeyInTheRegistryLanguage) {
  // Written before Load, because the package names this file and reads its texts from it.
  std::ofstream(dir / "strings.json") << kHead << R"({
      "start": {"Chinese": "开始游戏", "English": "Play", "German": "Spielen"},
      "reach": {"Chinese": "到达关卡{0}", "English": "Reach level {0}", "German": "Erreiche Level {0}"}}})";
  // Item sits inside C, so its text shows that the key, the language and the argument "10" also
  // work in a nested component.
  const std::string pkgJson = R"({"name": "S", "strings": "strings.json", "components": [
      {"name": "Item", "children": [{"kind": "text", "name": "lock", "textKey": "reach", "textArgs": ["10"]}]},
      {"name": "C", "children": [
        {"kind": "button", "name": "btn", "size": [300, 100], "titleKey": "start"},
        {"kind": "text", "name": "plain", "text": "0"},
        {"src": "Item", "name": "item"}]}]})";
  auto& pkg = Load(pkgJson);
  struct Case {
    const char* language;
    const char* title;
    const char* lock;
    const char* built;
  };
  // An empty language and one the file does not list both fall back to the authored Chinese.
  const Case cases[] = {{"", "开始游戏", "到达关卡10", "到达关卡30"},
                        {"Spanish", "开始游戏", "到达关卡10", "到达关卡30"},
                        {"English", "Play", "Reach level 10", "Reach level 30"},
                        {"German", "Spielen", "Erreiche Level 10", "Erreiche Level 30"}};
  for (const auto& c : cases) {
    root.Packages().SetLanguage(c.language);
    // Built anew after each SetLanguage, so this covers the language at creation and not a switch
    // under a living object.
    auto com = pkg.CreateComponent("C");
    EXPECT_EQ(com->Child("btn").AsButton()->Title(), c.title) << c.language;
    EXPECT_EQ(com->Child("item").AsCom()->Child("lock").AsTextField()->Text(), c.lock) << c.language;
    EXPECT_EQ(com->Child("plain").AsTextField()->Text(), "0");
    // The same key as the nested text, but asked for by code with its own argument, 30 instead of
    // 10.
    EXPECT_EQ(pkg.Text("reach", {"30"}), c.built) << c.language;
  }
  EXPECT_THAT(Error([&] { pkg.Text("nope"); }), HasSubstr("no text \"nope\""));
}

TEST_F(GuiTest, ObjectsNamingTextsTheStringsFileLacksFailAtLoad) {
  // This table is valid in itself, so the failures below can only come from the objects that use
  // it.
  std::ofstream(dir / "strings.json") << kHead << R"({"reach": {"Chinese": "到达{0}", "English": "Reach {0}", "German": "Bis {0}"}}})";
  struct Case {
    const char* children;
    std::vector<const char*> expect;
  };
  // The first two name a key the table lacks, the third leaves {0} without an argument, and the
  // last sets a fixed text and a key at once.
  const Case cases[] = {
      {R"({"kind": "text", "name": "t", "textKey": "gone"})", {"object t", "\"textKey\"", "gone"}},
      {R"({"kind": "button", "name": "b", "titleKey": "gone"})", {"object b", "\"titleKey\"", "gone"}},
      {R"({"kind": "text", "name": "t", "textKey": "reach"})", {"object t", "{0}", "textArgs"}},
      {R"({"kind": "text", "name": "t", "text": "x", "textKey": "reach"})", {"object t", "not both"}},
  };
  for (const auto& c : cases) {
    std::string json = std::string(R"({"name": "K", "strings": "strings.json", "components": [{"name": "C", "children": [)") +
                       c.children + "]}]}";
    std::string msg = Error([&] { Load(json); });
    for (auto* e : c.expect) EXPECT_THAT(msg, HasSubstr(e)) << c.children;
  }
  // Both English and German are missing; the message names English, the earlier of the two in the
  // list. It also has to carry the package, the source that Load passes ("test") and the file.
  std::ofstream(dir / "bad.json") << kHead << R"({"a": {"Chinese": "开始"}}})";
  EXPECT_THAT(Error([&] { Load(R"({"name": "K", "strings": "bad.json"})"); }),
              ::testing::AllOf(HasSubstr("UI package K (test): bad.json"), HasSubstr("texts.a.English")));
}
