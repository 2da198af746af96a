// The window framework, the panel manager and the two dialogs, over the real toolkit: windows
// are shown through UiManager, clicked through plat::Input, and the dialogs come from the game's
// own "Lumo/MainPanel" package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "ui/main_panel.h"
#include "ui/my_panel_manager.h"
#include "ui/panel_manager.h"
#include "ui/ui_class_registry.h"
#include "ui/ui_config.h"
#include "ui/ui_manager.h"
#include "ui/ui_windows.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> g_hooks;  // the hook calls of the probe windows, in order

// A window that records its hooks; its component has duplicate names, a close button, a drag
// area, a controller and a transition.
class ProbeView : public UiBase {
 public:
  // WinName is also the component looked up in the PanelName package: GhostView, which has none of
  // its name, fails to build.
  std::string WinName() const override { return "ProbeView"; }
  std::string PanelName() const override { return "Probe"; }
  std::optional<std::vector<std::string>> TionNameArray() const override { return std::vector<std::string>{"t0"}; }
  void OnInit() override {
    // Each hook logs itself before calling the base, so whatever the base call sets off is listed
    // after it.
    g_hooks.push_back("OnInit");
    UiBase::OnInit();
  }
  void OnShown() override {
    // std::to_string prints six decimals, so a full-size window logs "OnShown scale 1.000000", the
    // exact string the tests compare with.
    g_hooks.push_back("OnShown scale " + std::to_string(Scale().x));
    UiBase::OnShown();
  }
  void OnHide() override {
    g_hooks.push_back("OnHide");
    UiBase::OnHide();
  }
  void DoHideAnimation() override {
    g_hooks.push_back("DoHideAnimation");
    UiBase::DoHideAnimation();
  }
};

// Logs nothing, so it can share the screen with ProbeView without adding entries to g_hooks.
class OtherView : public UiBase {
 public:
  std::string WinName() const override { return "OtherView"; }
  std::string PanelName() const override { return "Probe"; }
};

// Names a transition its component does not have.
class BadTionView : public UiBase {
 public:
  std::string WinName() const override { return "BadTionView"; }
  std::string PanelName() const override { return "Probe"; }
  // "t0" exists and comes first, so the failure on "t9" happens after one transition has already
  // been bound.
  std::optional<std::vector<std::string>> TionNameArray() const override { return std::vector<std::string>{"t0", "t9"}; }
};

// Its package has no component of its name.
class GhostView : public UiBase {
 public:
  std::string WinName() const override { return "GhostView"; }
  std::string PanelName() const override { return "Probe"; }
};

class ProbePanel : public PanelBase {
 public:
  // GoToPanel opens this window as part of entering the panel.
  std::string FirstWinName() const override { return "ProbeView"; }
  // With true, Leave() removes the packages the panel loaded; MainPanel returns false here.
  bool IsUnLoad() const override { return true; }
  std::string PackageName() const override { return "ProbePanel"; }
  // The empty entry is skipped; the real package loads from the assets folder.
  std::vector<std::string> AssetsGroup() const override { return {"", "Lumo/MainPanel"}; }
};

// The probes beside the game's own windows and panels (the two dialogs are the game's).
void RegisterProbes() {
  // SetUp calls this before each test of the fixture, so a process that runs several of them
  // registers the same names again.
  RegisterUiWindows();
  RegisterUiWindow<ProbeView>("ProbeView");
  RegisterUiWindow<OtherView>("OtherView");
  RegisterUiWindow<BadTionView>("BadTionView");
  RegisterUiWindow<GhostView>("GhostView");
  RegisterUiPanel<ProbePanel>("ProbePanel");
}

// The duplicates differ so a test can tell which one won: the second "dup" says "second" and the
// second "c1" has three pages, not two. "inner" sits one level down, inside "box", to show that
// indexing stops at direct children. Btn_Close starts at y 50, below the 40-unit drag strip, so a
// tap on it cannot begin a drag. GhostView is left out on purpose.
const char* kProbe = R"({
  "name": "Probe",
  "components": [
    {"name": "ProbeView", "size": [750, 1334],
     "controllers": [{"name": "c1", "pages": ["a", "b"]}, {"name": "c1", "pages": ["x", "y", "z"]}],
     "children": [
       {"kind": "text", "name": "dup", "text": "first"},
       {"kind": "text", "name": "dup", "text": "second"},
       {"kind": "button", "name": "Btn_Close", "pos": [600, 50], "size": [100, 100]},
       {"kind": "image", "name": "Img_DragArea", "pos": [0, 0], "size": [750, 40], "shape": {}},
       {"kind": "button", "name": "btnStay", "pos": [100, 400], "size": [200, 100]},
       {"kind": "component", "name": "box", "children": [{"kind": "text", "name": "inner", "text": "deep"}]}
     ],
     "transitions": [{"name": "t0", "items": [{"target": "dup", "type": "alpha", "to": 0.5}]}]},
    {"name": "OtherView", "size": [750, 1334], "children": [{"kind": "button", "name": "b", "size": [750, 1334]}]},
    {"name": "BadTionView", "transitions": [{"name": "t0", "items": [{"type": "alpha", "to": 1}]}]}
  ]
})";

class UiFrameworkTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so root is the last to be made and
  // the first to go.
  plat::Engine engine;
  plat::Input input;
  plat::TweenManager tweens;
  plat::gui::Root root;

  void SetUp() override {
    RegisterProbes();
    // g_hooks is shared by the whole program, so entries from an earlier test would still be in
    // it.
    g_hooks.clear();
    root.Packages().AddPackageFromJson(kProbe, "/nonexistent", "probe");
  }
  // Runs before the fixture's members are destroyed, so the managers let go of their windows while
  // root is still alive.
  void TearDown() override {
    // Windows and panels hold objects made from this root's packages.
    PanelManager::ResetInstanceForTests();
    MyPanelManager::ResetInstanceForTests();
    UiManager::ResetInstanceForTests();
  }

  UiManager& Ui() { return UiManager::Instance(); }
  // One frame: the clock moves first so the tweens and the toolkit see the new delta.
  // input.BeginFrame comes last, so a press or release made before the call is still current when
  // root.Update runs.
  void Frame(float dt = 1.0f / 60) {
    engine.BeginFrame(dt);
    tweens.Update(engine.DeltaTime(), engine.UnscaledDeltaTime());
    root.Update(engine.DeltaTime());
    input.BeginFrame();
  }
  // Taps the centre of a window's named child through the input, as a player would.
  void Tap(const std::string& window, const std::string& child) {
    // GetWindow gives null for a window that was never created, so show the window before tapping
    // it.
    auto& o = Ui().GetWindow(window)->Obj(child);
    glm::vec2 p = root.RootToScreen(o.LocalToRoot().Apply(o.Size() * 0.5f));
    // The input measures y from the opposite screen edge to RootToScreen: on a screen 1334 high, y
    // 100 becomes 1234.
    p.y = static_cast<float>(engine.ScreenHeight()) - p.y;
    Frame();  // the window is on the screen before the player aims at it
    input.PointerDown(p);
    // Press and release each get a frame of their own, so the toolkit sees them as two separate
    // steps.
    Frame();
    input.PointerUp(p);
    Frame();
  }
  // Returns the message of a UiException as a copy, since the exception is gone once the handler
  // ends. When nothing is thrown the marker text comes back and the comparison fails; an exception
  // that is not a UiException passes through to the test.
  static std::string Thrown(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const UiException& e) {
      return e.what();
    }
    return "(nothing thrown)";
  }
};

}  // namespace

TEST_F(UiFrameworkTest, FirstShowBuildsAndIndexesTheContent) {
  // Has to come before the first Ui() call, because that call fits the root. This screen is taller
  // in proportion than the design (about 2.17 against 1.78), yet the root is expected to be
  // exactly 750 x 1334.
  engine.SetScreenSize(1080, 2340);
  EXPECT_FALSE(Ui().IsOpenWindow("ProbeView"));
  // The manager's first use fitted the root to the design resolution.
  EXPECT_EQ(UiConfig::Instance().DefaultResolutionX, 750);
  EXPECT_FLOAT_EQ(root.Width(), 750);
  EXPECT_FLOAT_EQ(root.Height(), 1334);

  Ui().ShowWind("ProbeView");
  EXPECT_THAT(g_hooks, ElementsAre("OnInit", "OnShown scale 1.000000"));
  auto* w = Ui().GetWindow("ProbeView");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Ui().IsOpenWindow("ProbeView"));
  EXPECT_THAT(Ui().GetAllOpenWindows(), ElementsAre("ProbeView"));
  EXPECT_EQ(w->ContentPane()->Size(), glm::vec2(750, 1334));
  EXPECT_EQ(w->Pivot(), glm::vec2(0.5f, 0.5f));
  EXPECT_TRUE(w->Visible());

  // Direct children only, the later of two names, controllers likewise, the bound transition.
  EXPECT_EQ(w->Txt("dup").Text(), "second");
  EXPECT_EQ(w->UiObjs.count("inner"), 0u);
  EXPECT_EQ(w->Com("box").Child("inner").AsTextField()->Text(), "deep");
  // Three pages means the second "c1" replaced the first, which has two.
  EXPECT_EQ(w->Ctrl("c1").PageCount(), 3);
  EXPECT_EQ(&w->Tion("t0"), w->ContentPane()->GetTransition("t0"));
  EXPECT_EQ(w->CloseButton(), &w->Obj("Btn_Close"));
  EXPECT_EQ(w->DragArea(), &w->Obj("Img_DragArea"));
  EXPECT_THROW(w->Btn("dup"), plat::DataError);  // a text is not a button
  EXPECT_THROW(w->Obj("nope"), plat::DataError);

  // Script clicks find the window by its name.
  EXPECT_TRUE(root.ClickByPath("ProbeView/btnStay"));
}

TEST_F(UiFrameworkTest, LaterShowsRunOnlyTheHooksTheyShould) {
  Ui().ShowWind("ProbeView");
  // OtherView now covers ProbeView, which makes the later move to the top visible in the window
  // order.
  Ui().ShowWind("OtherView");
  g_hooks.clear();

  // Showing a showing window only brings it to the top.
  Ui().ShowWind("ProbeView");
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_EQ(root.Windows().back(), Ui().GetWindow("ProbeView"));

  Ui().CloseWind("ProbeView");
  // Closing goes through DoHideAnimation, and OnHide follows at once because this window asks for
  // no hide animation.
  EXPECT_THAT(g_hooks, ElementsAre("DoHideAnimation", "OnHide"));
  EXPECT_FALSE(Ui().IsOpenWindow("ProbeView"));
  EXPECT_THAT(Ui().GetAllOpenWindows(), ElementsAre("OtherView"));
  g_hooks.clear();
  Ui().CloseWind("ProbeView");  // registered but hidden: nothing
  EXPECT_TRUE(g_hooks.empty());

  // Shown again: OnShown but not OnInit, and the content is the same object.
  auto* pane = Ui().GetWindow("ProbeView")->ContentPane();
  Ui().ShowWind("ProbeView");
  EXPECT_THAT(g_hooks, ElementsAre("OnShown scale 1.000000"));
  EXPECT_EQ(Ui().GetWindow("ProbeView")->ContentPane(), pane);
}

TEST_F(UiFrameworkTest, DragAreaMovesAndCloseButtonHidesThroughTheHidePath) {
  Ui().ShowWind("ProbeView");
  auto* w = Ui().GetWindow("ProbeView");
  Frame();
  // Turns a point in root units into an input position, with the same y flip as Tap.
  auto toScreen = [&](glm::vec2 d) {
    glm::vec2 p = root.RootToScreen(d);
    return glm::vec2(p.x, static_cast<float>(engine.ScreenHeight()) - p.y);
  };
  // y 20 lies inside the 40-unit drag strip. The pointer then travels from (300, 20) to (340, 80),
  // so a window that started at (0, 0) ends at (40, 60).
  input.PointerDown(toScreen({300, 20}));
  Frame();
  input.PointerMove(toScreen({340, 80}));
  Frame();
  input.PointerUp(toScreen({340, 80}));
  Frame();
  EXPECT_EQ(w->Position(), glm::vec2(40, 60));
  w->SetPosition({0, 0});

  g_hooks.clear();
  Tap("ProbeView", "Btn_Close");
  // The same two hooks as CloseWind, so the close button does not skip the hide animation step.
  EXPECT_THAT(g_hooks, ElementsAre("DoHideAnimation", "OnHide"));
  EXPECT_FALSE(Ui().IsOpenWindow("ProbeView"));
}

TEST_F(UiFrameworkTest, FrameworkErrorsCarryTheirExactMessages) {
  // The message says that the page NoSuchView does not exist. An unknown name also leaves no entry
  // behind, as the next check shows.
  EXPECT_EQ(Thrown([&] { Ui().ShowWind("NoSuchView"); }), "不存在NoSuchView页面");
  EXPECT_EQ(Ui().GetWindow("NoSuchView"), nullptr);
  EXPECT_EQ(Thrown([&] { Ui().CreateWindow("ProbePanel"); }), "不存在ProbePanel页面");  // a panel, not a window
  // A name with no entry throws, whereas closing a window that is registered but hidden does
  // nothing.
  EXPECT_EQ(Thrown([&] { Ui().CloseWind("NeverShown"); }), "该页面不存在！");

  // The message says that transition t9 does not exist.
  EXPECT_EQ(Thrown([&] { Ui().ShowWind("BadTionView"); }), "动效--[t9]--不存在！");
  auto* bad = Ui().GetWindow("BadTionView");
  ASSERT_NE(bad, nullptr);  // registered, with what was built before the failure
  EXPECT_EQ(bad->UiTions.count("t0"), 1u);
  EXPECT_FALSE(Ui().IsOpenWindow("BadTionView"));

  EXPECT_EQ(Thrown([&] { Ui().ShowWind("GhostView"); }), "创建GhostView窗口页面失败");
  // The window is registered before its content is built, so a failed build leaves an entry that
  // GetWindow finds but that is not open.
  EXPECT_NE(Ui().GetWindow("GhostView"), nullptr);
  EXPECT_FALSE(Ui().IsOpenWindow("GhostView"));
  EXPECT_TRUE(root.Windows().empty());
}

TEST_F(UiFrameworkTest, OptionalShowAndHideAnimations) {
  auto made = Ui().CreateWindow("OtherView");
  auto* w = made.get();
  // The window is registered by hand so its animation flags can be set before the first show;
  // ShowWind then uses this entry. w stays valid because the move passes on ownership, not the
  // object.
  Ui()._uIArray.emplace_back("OtherView", std::move(made));
  w->IsNeedShowAni = w->IsNeedHideAni = true;
  root.SetModalWaitConfigured(true);
  engine.SetTimeScale(0);  // the pop-in runs on unscaled time

  Ui().ShowWind("OtherView");
  // The pop-in starts at 0.6 of full size, and the modal wait is on while it runs.
  EXPECT_FLOAT_EQ(w->Scale().x, 0.6f);
  EXPECT_TRUE(root.IsModalWaiting());
  // Twenty frames of 1/60 s are about 0.33 s, enough for the animation to finish.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(w->Scale(), glm::vec2(1, 1));
  EXPECT_FALSE(root.IsModalWaiting());

  engine.SetTimeScale(1);
  Ui().CloseWind("OtherView");
  // With a hide animation the window counts as showing until the shrink to zero has ended.
  EXPECT_TRUE(w->IsShowing());
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(w->IsShowing());
  EXPECT_EQ(w->Scale(), glm::vec2(0, 0));
}

TEST_F(UiFrameworkTest, GoToPanelEntersOnceAndRejectsTheSamePanel) {
  auto& pm = PanelManager::Instance();
  pm.GoToPanel("ProbePanel", nullptr);
  EXPECT_EQ(pm.CurrentScene, pm.panelDict.at("ProbePanel").get());
  EXPECT_EQ(pm.CurrentScene->PanelName, "ProbePanel");
  EXPECT_TRUE(pm.OldScenes.empty());
  // A nullptr argument means no data, so PanelData stays empty instead of holding a null.
  EXPECT_FALSE(pm.CurrentScene->PanelData.has_value());
  EXPECT_NE(root.Packages().GetByName("MainPanel"), nullptr);
  EXPECT_TRUE(Ui().IsOpenWindow("ProbeView"));
  EXPECT_TRUE(root.Touchable());

  g_hooks.clear();
  plat::ScopedLogCapture log;
  // Going to the current panel is refused with a log line: no hook runs, and the new data is
  // dropped too.
  pm.GoToPanel("ProbePanel", std::string("data"));
  EXPECT_EQ(log.CountLines("当前场景和要到的目标场景重复ProbePanel"), 1);
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_TRUE(root.Touchable());
  EXPECT_FALSE(pm.CurrentScene->PanelData.has_value());

  // An unknown panel throws, but must leave no entry in panelDict and must not leave the root
  // closed to touch.
  EXPECT_EQ(Thrown([&] { pm.GoToPanel("NoPanel", nullptr); }), "不存在NoPanel页面");
  EXPECT_EQ(pm.panelDict.count("NoPanel"), 0u);
  EXPECT_TRUE(root.Touchable());

  pm.CurrentScene->SetData(std::string("kept"));
  // Null does not clear the data: the earlier "kept" survives.
  pm.CurrentScene->SetData(nullptr);
  EXPECT_EQ(std::any_cast<std::string>(pm.CurrentScene->PanelData), "kept");
  pm.CurrentScene->Leave();  // this panel unloads its packages
  EXPECT_EQ(root.Packages().GetByName("MainPanel"), nullptr);
}

TEST(MainPanelTest, Properties) {
  MainPanel p;
  EXPECT_EQ(p.FirstWinName(), "MainView");
  EXPECT_FALSE(p.IsUnLoad());
  EXPECT_EQ(p.PackageName(), "MainPanel");
  EXPECT_THAT(p.AssetsGroup(), ElementsAre("Lumo/MainPanel"));
  EXPECT_THAT(PanelManager::Instance().packges, ElementsAre("MainPanel", "LevelPanel", "LuckyPanel", "ShopPanel"));
  // This test does not use the fixture, so no TearDown drops the manager that the line above
  // created.
  PanelManager::ResetInstanceForTests();
}

TEST_F(UiFrameworkTest, BackKeyThenStayLeavesTheScreenBeneathAsItWas) {
  // ExitView's component is in the game's package, which SetUp does not load.
  root.Packages().AddPackage("Lumo/MainPanel");
  Ui().ShowWind("ProbeView");
  auto* beneath = Ui().GetWindow("ProbeView");
  // Page 2 and the text "state" are not the values the window starts with, so a rebuild or reset
  // beneath the dialog would show up below.
  beneath->Ctrl("c1").SetSelectedIndex(2);
  beneath->Txt("dup").SetText("state");
  g_hooks.clear();

  Ui().ShowWind("ExitView");  // what the back key does
  EXPECT_EQ(root.Windows().back(), Ui().GetWindow("ExitView"));
  // The dialog's backdrop keeps taps from reaching the screen beneath.
  auto& stay = beneath->Obj("btnStay");
  EXPECT_NE(root.HitTest(stay.LocalToRoot().Apply(stay.Size() * 0.5f)), &stay);
  Ui().ShowWind("ExitView");  // a second press only brings it to the top
  Tap("ExitView", "btnNo");

  EXPECT_FALSE(Ui().IsOpenWindow("ExitView"));
  EXPECT_TRUE(Ui().IsOpenWindow("ProbeView"));
  EXPECT_EQ(root.Windows().back(), beneath);
  // Covering and uncovering ProbeView ran none of its hooks.
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_EQ(beneath->Ctrl("c1").SelectedIndex(), 2);
  EXPECT_EQ(beneath->Txt("dup").Text(), "state");
  EXPECT_FALSE(engine.QuitRequested());
}

TEST_F(UiFrameworkTest, ExitViewQuitTellsTheHostThenEndsTheLoop) {
  root.Packages().AddPackage("Lumo/MainPanel");
  plat::HostBridge host;
  engine.SetPlatform(plat::PlatformId::Android);
  std::vector<std::string> calls;
  // The connection is declared after calls and host, so it is destroyed before both.
  plat::Connection heard = host.OnCall.Connect([&](const std::string& m, const auto&) { calls.push_back(m); });
  Ui().ShowWind("ExitView");
  Tap("ExitView", "btnYes");
  EXPECT_THAT(calls, ElementsAre("quit"));
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(UiFrameworkTest, NoAdNoticeOpenedTwiceClosesWithOnePress) {
  root.Packages().AddPackage("Lumo/MainPanel");
  Ui().ShowWind("NoADView");
  Ui().ShowWind("NoADView");
  // The second show reuses the open window instead of stacking another, so one press is enough to
  // clear the screen.
  EXPECT_EQ(root.Windows().size(), 1u);
  EXPECT_THAT(Ui().GetAllOpenWindows(), ElementsAre("NoADView"));
  Tap("NoADView", "btnSure");
  EXPECT_FALSE(Ui().IsOpenWindow("NoADView"));
  EXPECT_TRUE(root.Windows().empty());
}

TEST_F(UiFrameworkTest, MyPanelManagerMakesRootSizedComponents) {
  auto& my = MyPanelManager::Instance();
  // An empty component name gives null and adds nothing to the root.
  EXPECT_EQ(my.CreateObj("Probe", ""), nullptr);
  EXPECT_TRUE(root.Children().empty());
  auto* obj = my.CreateObj("Probe", "OtherView");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(root.Children().size(), 1u);
  EXPECT_EQ(obj->Size(), glm::vec2(root.Width(), root.Height()));

  plat::ScopedLogCapture log;
  bool ran = false;
  // A package that cannot be loaded logs the failure and never runs the callback.
  my.AddPackage("Lumo/NoSuchPackage", [&] { ran = true; });
  EXPECT_TRUE(log.Contains("加载失败！"));
  EXPECT_FALSE(ran);

  std::unique_ptr<plat::gui::GComponent> got;
  // The callback receives ownership of the component. got is local to the test body, so it is
  // released before TearDown and before root is destroyed.
  my.CreatePanel("Lumo/MainPanel", "NoADView", [&](std::unique_ptr<plat::gui::GComponent> c) { got = std::move(c); }, true);
  EXPECT_EQ(got, nullptr);  // asynchronous: arrives with the next UI update
  Frame();
  ASSERT_NE(got, nullptr);
  // The component is named after the package path passed in, not after "NoADView".
  EXPECT_EQ(got->Name(), "Lumo/MainPanel");
  EXPECT_NE(got->GetChild("btnSure"), nullptr);
  my.RemovePackage("MainPanel");
  EXPECT_EQ(root.Packages().GetByName("MainPanel"), nullptr);
}
