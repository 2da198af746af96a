// Scripts played through the headless driver: the real input path, the real physics, the event
// lines a tester reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/autoplay.h"
#include "board/rope_handle_control.h"
#include "game/hint.h"
#include "game/my_game_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/material.h"
#include "player/my_game_info.h"
#include "tests/board/board_world.h"

namespace {

using boardtest::BoardSetup;
using boardtest::BoardWorld;
using boardtest::TestAssets;
using snarlix_app::ScriptError;


// Each event as "name" or "name:detail", for comparing sequences.
std::vector<std::string> Lines(const BoardWorld& w) {
  std::vector<std::string> out;
  for (const auto& e : w.events) {
    std::string s = e.value("event", std::string("?"));
    if (e.contains("item")) s += ":" + e["item"].get<std::string>();
    if (e.contains("method")) s += ":" + e["method"].get<std::string>();
    if (e.contains("rope")) s += ":" + std::to_string(e["rope"].get<int>());
    if (e.contains("count")) s += ":" + std::to_string(e["count"].get<int>());
    out.push_back(s);
  }
  return out;
}

// Relative luminance and contrast as WCAG defines them, for the pointer against the floor.
float Luminance(glm::vec3 c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(ScenarioTest, TheTutorialPointerShowsTheEndToLiftThenThePointThatSolvesTheBoard) {
  BoardWorld w;  // the real level 1: orange from the left head to point 5 crosses yellow on point 3
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  ASSERT_NE(gm.hint, nullptr);
  auto& hc = w.Control();
  auto pointOf = [&](int rope) {
    for (std::size_t p = 0; p < hc.points.size(); ++p)
      if (std::abs(hc.points[p]->transform().Position().x - hc.ends[static_cast<std::size_t>(rope)]->transform().Position().x) < 1e-3f)
        return static_cast<int>(p);
    return -1;
  };
  auto pointedPoint = [&] {
    for (std::size_t p = 0; p < hc.points.size(); ++p)
      if (glm::distance(gm.hint->Target(), hc.points[p]->transform().Position()) < 1e-3f) return static_cast<int>(p);
    return -1;
  };
  auto pointedEnd = [&] {
    for (int r : gm.currRopes)
      if (glm::distance(gm.hint->Target(), hc.ends[static_cast<std::size_t>(r)]->transform().Position() + glm::vec3(0, Hint::kEndTop, 0)) < 1e-3f)
        return r;
    return -1;
  };
  // Visible: on the screen, its tip over its target as the camera sees it.
  auto onScreen = [&](const std::string& when) {
    plat::Camera* cam = plat::Camera::Main();
    glm::vec3 tip = cam->WorldToScreenPoint(gm.hint->transform().Position());
    glm::vec3 aim = cam->WorldToScreenPoint(gm.hint->Target());
    EXPECT_TRUE(gm.hint->gameObject().ActiveInHierarchy()) << when;
    EXPECT_TRUE(tip.x >= 0 && tip.y >= 0 && tip.x < w.engine.ScreenWidth() && tip.y < w.engine.ScreenHeight() && tip.z > 0)
        << when << ": pointer at " << tip.x << ", " << tip.y;
    EXPECT_LT(glm::distance(glm::vec2(tip), glm::vec2(aim)), 1.0f) << when;
  };
  auto tap = [&](int point) { w.Driver().RunText("tap-point " + std::to_string(point) + "\n", "tutorial"); };

  EXPECT_EQ(pointedEnd(), 0) << "first the end to lift: orange, the rope that crosses over";
  onScreen("at the start");
  // Against the floor the pointer stands out (it was 1.47:1 when it was white).
  auto colour = [&](const char* material) { return glm::vec3(plat::Material::Load(material).Color()); };
  EXPECT_GE(Contrast(colour("Materials/Board/Hint"), colour("Materials/Board/Floor")), 4.5f);

  // The other end lifted: the pointer shows where that end would help; put back, it returns.
  const int yellowPoint = pointOf(1);
  tap(yellowPoint);
  EXPECT_GE(pointedPoint(), 0);
  EXPECT_NE(pointedPoint(), yellowPoint);
  onScreen("after lifting yellow");
  tap(yellowPoint);
  w.Frames(30);
  EXPECT_EQ(pointedEnd(), 0) << "yellow put back: orange is the end to lift again";
  onScreen("after putting yellow back");

  // The right end lifted: the pointer goes to the point that solves the level, and it does.
  tap(pointOf(0));
  const int solving = pointedPoint();
  ASSERT_GE(solving, 0);
  onScreen("after lifting orange");
  tap(solving);
  for (int i = 0; i < 600 && gm.hint; ++i) w.Frame();
  EXPECT_EQ(gm.hint, nullptr) << "the pointed point won the level";
  EXPECT_GE(w.Count("win"), 1);
  w.Frame();
  EXPECT_EQ(w.scene.FindObjectOfType<Hint>(), nullptr);
}

struct CrossedBoard : BoardWorld {
  static const TestAssets& Assets() {
    // The rope each solution moves lies in front where it crosses: a lifted end passes in front
    // of the other ropes, so moving a rope that lies behind would wrap it round them.
    static TestAssets a({{.level = 5, .type = 0, .points = {3, 2}},
                         {.level = 6, .type = 1, .points = {3, 2}, .layers = {1, 0}},
                         {.level = 7, .type = 0, .points = {1, 0, 5}}});
    return a;
  }
  CrossedBoard() : BoardWorld(Assets().Dir()) { Start(5); }
};

TEST(ScenarioTest, ATwoRopeLevelWonByTapsReportsItsEventsInOrder) {
  CrossedBoard w;
  MyGameInfo::Instance().SetIsVibrator(1);
  w.ClearEvents();
  w.Driver().RunText(
      "# lift rope 1 and put it where nothing crosses\n"
      "tap-point 2\n"
      "tap-point 5   # 2.4 units across: 0.59 s of travel\n"
      "wait 1\n",
      "win.script");
  auto l = Lines(w);
  // The lift (sound, vibration); the landing arms both ropes before the move is reported; one
  // solver step later both leave: the first removal vibrates, the second is the win with its
  // sound and the cheer, and its vibration request falls inside the first one's half second.
  const std::vector<std::string> expected = {
      "lift:1",    "sound:xuanz",  "host:vibrate", "landing",       "armed:0",     "armed:1",
      "move",      "host:vibrate", "removed:0",    "host:vibrate",  "removed:1",   "win",
      "sound:wancall", "rope_hint:2"};
  ASSERT_GE(l.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(expected.size())), expected);
  // Later: the second half of the double vibration and each rope's end of reel-in.
  EXPECT_EQ(std::count(l.begin(), l.end(), "host:vibrate"), 3 + 1 + 2);
  EXPECT_EQ(w.Count("win"), 1);
  EXPECT_EQ(w.Count("rope_hint"), 1);
  EXPECT_TRUE(w.Control().isMoving);
}

TEST(ScenarioTest, BadScriptsAreRefusedWithTheirLine) {
  CrossedBoard w;
  const std::pair<const char*, const char*> cases[] = {
      {"tap-point 1\ntapp-point 2\n", "s:2: unknown command \"tapp-point\""},
      {"tap-point 6\n", "s:1: point 6 is not one of 0 to 5"},
      {"\n\ndrag-point 1\n", "s:3: usage: drag-point K L"},
      {"click \"MainView/btnStart\n", "s:1: a quoted text is not closed"},
      {"key home\n", "s:1: the keys are \"back\""},
      {"wait soon\n", "s:1: wait needs seconds"},
      {"frames -2\n", "s:1: frames needs a count"},
      {"frames 2x\n", "s:1: the frame count must be a whole number"},
  };
  for (auto [script, message] : cases) {
    w.ClearEvents();
    try {
      w.Driver().RunText(script, "s");
      ADD_FAILURE() << "accepted: " << script;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(w.Count("lift"), 0) << "nothing runs from a refused script: " << script;
  }
}

TEST(ScenarioTest, HostAnswersAndAClickWithoutUiGoThroughTheScript) {
  CrossedBoard w;
  MyGameManager& gm = MyGameManager::Instance();
  w.Driver().RunText("host IntAdExtraParamsCallback 3,2\nframes 1\n", "host.script");
  EXPECT_EQ(gm.winExtraParams.value_or(""), "3,2");
  EXPECT_TRUE(gm.HaveWinIntAd(4));
  EXPECT_FALSE(gm.HaveWinIntAd(5));
  try {
    w.Driver().RunText("# comment only\nclick \"MainView/btnStart\"\n", "click.script");
    ADD_FAILURE() << "a click needs a UI";
  } catch (const ScriptError& e) {
    // Found while running, and still named by its file and line, as the parser's errors are.
    EXPECT_EQ(std::string(e.what()), "click.script:2: click \"MainView/btnStart\": this run has no UI");
  }
}

TEST(ScenarioTest, AutoplayWithoutScreensPlaysNothingAndSaysSo) {
  // The autoplay goes from board to board only through the screens, as a player: with none it
  // neither counts a level nor loads a board itself.
  BoardWorld w(CrossedBoard::Assets().Dir());
  w.Start(6);
  snarlix_app::DriverHooks hooks;
  hooks.frame = [&] { w.Frame(); };
  std::vector<nlohmann::json> lines;
  hooks.sink = [&](const std::string& s) {
    auto j = nlohmann::json::parse(s);
    if (j.contains("autoplay")) lines.push_back(j);
  };
  snarlix_app::AutoplayDef def;
  def.levels = 2;
  EXPECT_EQ(snarlix_app::RunAutoplay(def, hooks), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].contains("error")) << lines[0].dump();
  EXPECT_EQ(lines.back()["played"], 0);
  EXPECT_EQ(MyGameInfo::Instance().currLevel(), 6);
}

}  // namespace
