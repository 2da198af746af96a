// The windows in every language the game ships: the MainPanel strings file read on its own
// (every key in every language, the same placeholders), every text fitting its place, and the
// real windows opened under each device language (no Chinese left in the four translations, the
// authored Chinese exactly under Chinese and under a language the game has no texts for).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gui/package.h"
#include "platform/gui/root.h"
#include "platform/gui/string_table.h"
#include "platform/gui/text.h"
#include "platform/gui/widgets.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"

namespace {

using nlohmann::json;
using plat::gui::GObject;

const std::vector<std::string> kLanguages = {"Chinese", "English", "Estonian", "French", "German"};
const std::vector<std::string> kTranslated = {"English", "Estonian", "French", "German"};

bool HasChinese(const std::string& utf8) {
  for (char32_t c : plat::gui::DecodeUtf8(utf8)) {
    if ((c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3000 && c <= 0x303f) || (c >= 0xff01 && c <= 0xff5e)) return true;
  }
  return false;
}

std::multiset<int> PlaceholderSet(const std::string& s) {
  auto v = plat::gui::StringTable::Placeholders(s);
  return {v.begin(), v.end()};
}

// The keys the screens build texts from in code (everything else is named by the components).
const char* const kCodeKeys[] = {"main.timeLeft", "main.moves", "challenge.reach", "challenge.go",
                                 "challenge.steps", "challenge.time", "challengeWin.done"};

TEST(TranslationsTest, EveryKeyHasEveryLanguageWithTheSamePlaceholders) {
  std::ifstream in(std::string(SNARLIX_SOURCE_DIR) + "/assets/Lumo/MainPanel/strings.json");
  ASSERT_TRUE(in) << "the MainPanel package ships its strings file";
  json j = json::parse(in);
  EXPECT_EQ(j["authored"], "Chinese");
  std::set<std::string> listed(j["languages"].begin(), j["languages"].end());
  EXPECT_EQ(listed, std::set<std::string>(kLanguages.begin(), kLanguages.end()));
  ASSERT_GT(j["texts"].size(), 40u);
  for (auto& [key, entry] : j["texts"].items()) {
    ASSERT_TRUE(entry.contains("Chinese")) << key;
    const std::string zh = entry["Chinese"];
    EXPECT_TRUE(HasChinese(zh)) << key << ": the authored text is Chinese";
    EXPECT_EQ(entry.size(), kLanguages.size()) << key;
    for (const auto& lang : kTranslated) {
      ASSERT_TRUE(entry.contains(lang) && entry[lang].is_string()) << key << " has no " << lang;
      const std::string t = entry[lang];
      EXPECT_FALSE(t.empty()) << key << " " << lang;
      EXPECT_FALSE(HasChinese(t)) << key << " " << lang << ": " << t;
      EXPECT_EQ(PlaceholderSet(t), PlaceholderSet(zh)) << key << " " << lang << ": " << t;
      // Leading spaces leave room for a button's icon; a translation keeps that room.
      EXPECT_EQ(t.find_first_not_of(' '), zh.find_first_not_of(' ')) << key << " " << lang;
    }
  }
  for (const char* k : kCodeKeys) EXPECT_TRUE(j["texts"].contains(k)) << "code asks for " << k;
}

// Every text object of a tree with its path.
void Walk(GObject& o, const std::string& path, const std::function<void(GObject&, const std::string&)>& fn) {
  fn(o, path);
  if (auto* l = o.AsLoader(); l && l->ShownComponent()) Walk(*l->ShownComponent(), path + "/" + l->Name() + "[loaded]", fn);
  if (auto* c = o.AsCom()) {
    // List items go by index, as clicks address them ("ChallengeView/list/3/btnChallenge").
    int i = 0;
    for (auto& ch : c->Children()) Walk(*ch, path + "/" + (o.AsList() ? std::to_string(i++) : ch->Name()), fn);
  }
}

// Text fields and button titles that do not fit their box: wider than the box (or, under
// auto-size, than the parent), or shrunk below 70 % of their font size to fit.
std::vector<std::string> Overflows(GObject& root, const std::string& name) {
  std::vector<std::string> out;
  Walk(root, name, [&](GObject& o, const std::string& path) {
    if (auto* t = o.AsTextField(); t && !t->Text().empty()) {
      const auto& s = t->Style();
      const auto& lay = t->Layout();
      glm::vec2 box = o.Size();
      if (s.autoSize == plat::gui::AutoSize::Both && o.Parent() && o.Parent()->Size().x > 0) {
        float right = o.Position().x + lay.size.x;
        if (o.Position().x < -1 || right > o.Parent()->Size().x + 1) out.push_back(path + " spills out of its parent: " + t->Text());
        return;
      }
      if (lay.size.x > box.x + 1 || (s.autoSize != plat::gui::AutoSize::Height && lay.size.y > box.y + 2))
        out.push_back(path + " " + std::to_string(lay.size.x) + "x" + std::to_string(lay.size.y) + " in " +
                      std::to_string(box.x) + "x" + std::to_string(box.y) + ": " + t->Text());
      else if (lay.fontSize < 0.7f * s.fontSize)
        out.push_back(path + " shrinks to " + std::to_string(lay.fontSize) + " of " + std::to_string(s.fontSize) + ": " + t->Text());
    } else if (auto* b = o.AsButton(); b && !b->Title().empty()) {
      if (b->TitleLayout().fontSize < 0.7f * b->TitleStyle().fontSize)
        out.push_back(path + " title shrinks to " + std::to_string(b->TitleLayout().fontSize) + ": " + b->Title());
    }
  });
  return out;
}

TEST(TranslationsTest, EveryTextFitsItsPlaceInEveryLanguage) {
  mainflow::World w;
  auto& reg = plat::gui::Root::Current().Packages();
  auto* pkg = reg.GetByName("MainPanel");
  ASSERT_NE(pkg, nullptr);
  for (const auto& lang : kLanguages) {
    reg.SetLanguage(lang);
    for (const auto& name : pkg->ComponentNames()) {
      auto com = pkg->CreateComponent(name);
      for (const auto& problem : Overflows(*com, name)) ADD_FAILURE() << lang << ": " << problem;
    }
    // The texts the code builds, at their longest, in their places.
    auto chall = pkg->CreateComponent("ChallengeItem");
    chall->Child("txtLock").AsTextField()->SetText(pkg->Text("challenge.reach", {"140"}));
    auto win = pkg->CreateComponent("ChallengeWinView");
    win->Child("txtFinish").AsTextField()->SetText(pkg->Text("challengeWin.done", {"14"}));
    auto main = pkg->CreateComponent("MainView");
    main->Child("txtType").AsTextField()->SetText(pkg->Text("main.timeLeft"));
    for (auto* c : {chall.get(), win.get(), main.get()}) {
      for (const auto& problem : Overflows(*c, c->Name())) ADD_FAILURE() << lang << " (built by code): " << problem;
    }
  }
  // The HUD's counters at the top of their range (the store saturates them there) stay inside
  // their boxes, clear of the coin beside the gold; they may shrink as far as they must.
  for (const char* counter : {"txtGold", "txtLevel"}) {
    auto hud = pkg->CreateComponent("MainView");
    auto& t = *hud->Child(counter).AsTextField();
    t.SetText("2147483647");
    EXPECT_LE(t.Layout().size.x, t.Size().x + 1) << "MainView/" << counter << " spills out of its box";
  }
}

// Every text of a window (list items and loaded components included), with its path.
std::map<std::string, std::string> Texts(UiBase& window) {
  std::map<std::string, std::string> out;
  Walk(*window.ContentPane(), window.WinName(), [&](GObject& o, const std::string& path) {
    if (auto* t = o.AsTextField()) out[path] = t->Text();
    if (auto* b = o.AsButton()) out[path] = b->Title();
  });
  return out;
}

// Opens every window of the game under one device language and returns all their texts.
std::map<std::string, std::string> EveryWindowsTexts(const std::string& language) {
  mainflow::World w(
      [](MyGameInfo& info) {
        info.SetCurrLevel(41);
        info.SetPlayerLevel(41);
        info.SetGolds(5000);
        info.SetChallengeLevelState(1, 1);
        info.SetChallengeScore(1, "7");
        info.SetChallengeLevelState(2, 2);
        info.SetChallengeLevelState(3, -1);
        info.SetChallengeLevelState(4, 2);
      },
      language);
  std::map<std::string, std::string> all;
  auto take = [&](const std::string& window) {
    auto t = Texts(w.Window(window));
    all.insert(t.begin(), t.end());
  };
  take("MainView");                                      // the start page
  w.Click("MainView/btnChallenge");
  take("ChallengeView");                                 // won, open, failed and locked items
  w.Click("ChallengeView/list/1/btnChallenge");          // the time-limited challenge
  w.Click("MainView/btnStart");
  w.Frames(2);
  for (auto& [k, v] : Texts(w.Window("MainView"))) all[k + "@time"] = v;
  w.WinBoard();
  w.Wait(1.1f);
  take("ChallengeWinView");
  w.Click("ChallengeWinView/btnGet");
  w.Click("MainView/btnStart");
  w.WinBoard();
  w.Frames(12);
  for (auto& [k, v] : Texts(w.Window("MainView"))) all[k + "@combo"] = v;
  w.Wait(4.2f);
  for (const char* name : {"WinView", "FailView", "ExitView", "NoADView", "ShopView", "BoxView", "GiftView"}) {
    UiManager::Instance().ShowWind(name);
    w.Frames(2);
    take(name);
    if (UiManager::Instance().IsOpenWindow(name)) UiManager::Instance().GetWindow(name)->HideImmediately();
  }
  for (const char* combo : {"hit_2", "hit_3", "hit_4"}) {
    auto c = plat::gui::Root::Current().Packages().CreateObject("MainPanel", combo);
    all[std::string(combo) + "/txtHit"] = c->Child("txtHit").AsTextField()->Text();
  }
  return all;
}

TEST(TranslationsTest, EveryWindowShowsNoChineseInTheTranslatedLanguages) {
  for (const std::string lang : {"English", "Estonian", "French", "German"}) {
    auto texts = EveryWindowsTexts(lang);
    int filled = 0;
    for (auto& [path, text] : texts) {
      EXPECT_FALSE(HasChinese(text)) << lang << ": " << path << " shows " << text;
      filled += !text.empty();
    }
    EXPECT_GT(filled, 60) << lang << ": every window was opened";
  }
}

TEST(TranslationsTest, ChineseAndUntranslatedLanguagesShowTheAuthoredTexts) {
  const std::map<std::string, std::string> expected = {
      {"MainView/btnStart", "开始游戏"},
      {"MainView/txtLevelLabel", "关卡"},
      {"MainView/txtPath", "闯关之路"},
      {"MainView/txtShop", "皮肤商店"},
      {"MainView/txtChallenge", "挑战关卡"},
      {"MainView/txtType@time", "剩余时间"},
      {"MainView/btnRestart/txtRestart@combo", "重新开始"},
      {"MainView/btnSkip/txtSkip@combo", "跳过本关"},
      {"ChallengeView/txtTitle", "挑战关卡"},
      {"ChallengeView/txtHint", "金币不足！"},
      {"ChallengeView/list/13/txtLock", "到达关卡140"},
      {"ChallengeWinView/txtTitle", "挑战成功"},
      {"ChallengeWinView/txtFinish", "14项挑战中的2项"},
      {"ChallengeWinView/btnGet", "领取奖励"},
      {"WinView/txtTitle", "恭喜过关"},
      {"WinView/btnThree", "    三倍领取"},
      {"WinView/btnNo", "普通领取"},
      {"FailView/txtTitle", "挑战失败"},
      {"FailView/btnRestart", "    看视频重试"},
      {"ExitView/txtTitle", "退出游戏"},
      {"ExitView/txtMessage", "真的要走了吗？\n绳结还等着你来解开呢！"},
      {"ExitView/btnNo", "再玩一会"},
      {"ExitView/btnYes", "退出游戏"},
      {"NoADView/btnSure", "知道了"},
      {"ShopView/txtTitle", "皮肤商店"},
      {"BoxView/txtTitle", "开启宝箱"},
      {"GiftView/txtTitle", "神秘礼物"},
      {"hit_3/txtHit", "三连击！"},
  };
  for (const std::string lang : {"ChineseSimplified", "ChineseTraditional", "Spanish"}) {
    auto texts = EveryWindowsTexts(lang);
    for (auto& [path, text] : expected) {
      auto it = texts.find(path);
      if (it == texts.end()) {
        ADD_FAILURE() << lang << ": no text at " << path;
        continue;
      }
      EXPECT_EQ(it->second, text) << lang << ": " << path;
    }
  }
}

}  // namespace
