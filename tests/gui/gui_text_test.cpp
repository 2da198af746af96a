// Text measuring and line breaking with the real CJK font.
#include "gui_fixture.h"
#include "platform/gui/text.h"

using namespace plat::gui;

namespace {

float Width(const std::string& s, float size = 32, float maxWidth = 0) { return TextEngine::Shared().Measure(s, size, maxWidth).x; }

}  // namespace

TEST(GuiText, ChineseAndLatinMeasure) {
  auto& te = TextEngine::Shared();
  EXPECT_GT(te.Advance(U'开', 32), te.Advance(U'i', 32) * 2);
  EXPECT_NEAR(te.Advance(U'开', 32), 32, 2);  // a CJK glyph is one em wide
  EXPECT_GT(Width("iiii"), Width("iii"));
  EXPECT_GT(Width("剩余时间"), Width("剩余"));
  EXPECT_NEAR(Width("剩余时间"), 2 * Width("剩余"), 1.5f);
  EXPECT_NEAR(Width("ab", 64), 2 * Width("ab", 32), 1.5f);
  EXPECT_FLOAT_EQ(Width(""), 0);
  // Broken UTF-8 still measures (as replacement characters) instead of failing.
  EXPECT_GT(Width("a\xff\xfe" "b"), Width("ab"));
  EXPECT_EQ(DecodeUtf8("\xe4\xb8"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("步数"), (std::vector<char32_t>{U'步', U'数'}));
}

TEST(GuiText, LineBreaking) {
  auto& te = TextEngine::Shared();
  struct Case {
    const char* text;
    float maxWidth;
    std::size_t lines;
  };
  const float em = 32;
  const Case cases[] = {
      {"one two three four", 0, 1},
      {"line one\nline two", 0, 2},
      {"14项挑战中的3项", em * 3.2f, 3},  // CJK breaks between any two characters
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", em * 3, 0},  // one long word is cut: checked below
  };
  for (const auto& c : cases) {
    auto l = te.Layout(c.text, em, c.maxWidth);
    if (c.lines) {
      EXPECT_EQ(l.lines.size(), c.lines) << c.text;
    }
    for (auto& line : l.lines) {
      if (c.maxWidth > 0) {
        EXPECT_LE(line.width, c.maxWidth + 0.5f) << c.text;
      }
    }
  }
  // Latin breaks at spaces: every line but the last ends a whole word.
  auto words = te.Layout("the quick brown fox jumps over", em, em * 5);
  ASSERT_GE(words.lines.size(), 2u);
  std::size_t glyphs = 0;
  for (auto& line : words.lines) glyphs += line.glyphs.size();
  EXPECT_EQ(glyphs, std::string("the quick brown fox jumps over").size());
  EXPECT_GT(words.size.y, words.lineHeight);
  auto longWord = te.Layout("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", em, em * 3);
  EXPECT_GT(longWord.lines.size(), 1u);
}

class GuiTextFieldTest : public guitest::GuiTest {};

TEST_F(GuiTextFieldTest, AutoSizeModes) {
  Load(R"({"name": "X", "components": [{"name": "C", "children": [
    {"kind": "text", "name": "both", "text": "金币", "fontSize": 40},
    {"kind": "text", "name": "height", "size": [100, 10], "autoSize": "height", "text": "一二三四五六七八九十", "fontSize": 20},
    {"kind": "text", "name": "shrink", "size": [60, 40], "autoSize": "shrink", "text": "一二三四五六", "fontSize": 30, "singleLine": true}]}]})");
  auto c = root.Packages().CreateObject("X", "C");
  auto& both = *c->Child("both").AsTextField();
  EXPECT_NEAR(both.Width(), 80, 3);
  float before = both.Width();
  both.SetText("金币金币");
  EXPECT_GT(both.Width(), before * 1.8f);
  auto& height = *c->Child("height").AsTextField();
  EXPECT_FLOAT_EQ(height.Width(), 100);
  EXPECT_EQ(height.Layout().lines.size(), 2u);
  EXPECT_GT(height.Height(), 40);
  auto& shrink = *c->Child("shrink").AsTextField();
  EXPECT_LT(shrink.Layout().fontSize, 30);
  EXPECT_LE(shrink.Layout().size.x, 60);
  EXPECT_EQ(shrink.Size(), glm::vec2(60, 40));
}

TEST_F(GuiTextFieldTest, GlyphQuadsStayExactWhenTheAtlasGrowsMidFrame) {
  // 150 large glyphs never drawn before do not fit the first atlas page, so it grows while the
  // list is being built, after the first text was emitted; every quad must still cover exactly
  // its own bitmap.
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 150 * 7; c += 7) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  Load(R"({"name": "A", "components": [{"name": "C", "children": [{"kind": "text", "name": "first", "fontSize": 41, "text": "先画的字"}, {"kind": "text", "name": "t", "fontSize": 137}]}]})");
  plat::gui::Window w;
  w.SetContentPane(root.Packages().CreateObject("A", "C"));
  w.ContentPane()->Child("t").AsTextField()->SetText(text);
  w.Show();
  int before = TextEngine::Shared().Atlas().height;
  DrawList dl;
  root.BuildDrawList(dl);
  const auto& atlas = TextEngine::Shared().Atlas();
  ASSERT_GT(atlas.height, before);
  ASSERT_GE(dl.glyphs.size(), 100u);
  for (const auto& g : dl.glyphs) {
    EXPECT_NEAR((g.uv.w - g.uv.y) * static_cast<float>(atlas.height), g.rect.h, 0.5f);
    EXPECT_LE(g.uv.w, 1.0f);
  }
  w.HideImmediately();
}

TEST_F(GuiTextFieldTest, AButtonTitleStaysClearOfItsIconInset) {
  // The icon covers the left 100 units of a 420-wide button; titles carry leading spaces as the
  // icon's room in the text itself, and a long one shrinks, spaces and all.
  Load(R"({"name": "B", "components": [{"name": "C", "size": [750, 300], "children": [
    {"kind": "button", "name": "b", "pos": [100, 50], "size": [420, 110], "titleInset": 100,
     "titleStyle": {"fontSize": 42, "align": "center", "valign": "middle", "autoSize": "none", "singleLine": true}}]}]})");
  plat::gui::Window w;
  w.SetContentPane(root.Packages().CreateObject("B", "C"));
  auto& b = *w.ContentPane()->Child("b").AsButton();
  w.Show();
  for (const char* title : {"    Retry", "    Nochmal (Video)", "    Uuesti (video) ja veel natuke", "    看视频重试"}) {
    SCOPED_TRACE(title);
    b.SetTitle(title);
    EXPECT_EQ(b.Title(), title);  // the text itself is kept as given
    DrawList dl;
    root.BuildDrawList(dl);
    ASSERT_FALSE(dl.glyphs.empty());
    const float scale = root.RootToScreen({1, 0}).x - root.RootToScreen({0, 0}).x;
    const float iconRight = root.RootToScreen({200, 0}).x, buttonRight = root.RootToScreen({520, 0}).x;
    float left = 1e9f, right = -1e9f;
    for (const auto& g : dl.glyphs) {
      left = std::min(left, g.rect.x);
      right = std::max(right, g.rect.x + g.rect.w);
    }
    EXPECT_GE(left, iconRight);
    EXPECT_LE(right, buttonRight);
    // Centred in the room right of the icon.
    EXPECT_NEAR((left - iconRight) - (buttonRight - right), 0, 12 * scale);
  }
  w.HideImmediately();
}
