// The UI toolkit: packages, controllers, transitions, lists, progress bars, hit testing, clicks
// and the draw list, each driven through small inline packages and the real input path.
#include <fstream>

#include <gmock/gmock.h>

#include "gui_fixture.h"
#include "platform/audio/audio.h"
#include "platform/engine/fatal.h"
#include "platform/gui/transition.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

using namespace plat::gui;
using guitest::GuiTest;
using ::testing::HasSubstr;

namespace {

// One screen with a button, a hidden button, an untouchable button, a page controller and a tab.
const char* kPanel = R"({
  "name": "T",
  "components": [
    {"name": "Item", "kind": "button", "size": [100, 80], "shape": {"fill": "#ffffff"},
     "children": [{"kind": "text", "name": "label", "text": "x"}]},
    {"name": "Screen", "size": [750, 1334],
     "controllers": [{"name": "page", "pages": ["start", "play"], "selected": 0}],
     "children": [
       {"kind": "button", "name": "btnA", "pos": [100, 100], "size": [200, 100], "title": "开始",
        "shape": {"fill": "#33aa55", "radius": 20}},
       {"kind": "button", "name": "btnHidden", "pos": [100, 300], "size": [200, 100], "visible": false},
       {"kind": "button", "name": "btnOff", "pos": [100, 500], "size": [200, 100], "touchable": false},
       {"kind": "text", "name": "txt", "pos": [0, 700], "text": "a",
        "gears": {"page": {"text": {"play": "playing"}, "color": {"1": "#ff0000"}}}},
       {"kind": "image", "name": "onPlay", "pos": [400, 100], "size": [100, 100], "shape": {"type": "circle"},
        "gears": {"page": {"visible": ["play"], "position": {"play": [420, 120]}}}},
       {"kind": "button", "name": "tabPlay", "pos": [400, 300], "size": [100, 60], "controller": "page", "page": 1},
       {"kind": "group", "name": "grp"},
       {"kind": "button", "name": "inGroup", "pos": [100, 900], "size": [100, 100], "group": "grp"},
       {"kind": "list", "name": "list", "pos": [0, 1000], "size": [300, 200], "item": "ui://T/Item", "lineGap": 10}
     ],
     "transitions": [
       {"name": "t0", "items": [
         {"time": 0, "target": "onPlay", "type": "scale", "duration": 0.5, "from": [0, 0], "to": [2, 2], "ease": "linear"},
         {"time": 0.5, "target": "onPlay", "type": "alpha", "to": 0.25},
         {"time": 0, "target": "btnOff", "type": "visible", "to": false}
       ]}
     ]}
  ]
})";

// Gives the message of an expected DataError as text. Other exception types pass through and fail
// the test, and the fallback text matches none of the expected pieces.
std::string OneLine(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const plat::DataError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

// --- packages

TEST_F(GuiTest, BadPackagesNameThePackageComponentAndField) {
  struct Case {
    const char* json;
    std::vector<const char*> expect;
  };
  // Each case has one fault, and the pieces beside it are the trail an author needs to find it:
  // package, component, object, field and the offending value. Two components that contain each
  // other must be reported as well instead of being followed without end.
  const Case cases[] = {
      {R"({"name": "P", "components": [{"name": "C", "children": [)", {"test", "broken JSON"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "slider", "name": "s"}]}]})",
       {"package P", "component C", "object s", "\"kind\"", "slider"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "image", "name": "bg", "src": "nope"}]}]})",
       {"component C", "object bg", "\"src\"", "nope"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"src": "Missing", "name": "m"}]}]})",
       {"component C", "object m", "\"src\"", "Missing"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "text", "name": "t", "colour": "#fff"}]}]})",
       {"object t", "\"colour\"", "unknown field"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "loader", "name": "l", "url": "ui://P/none"}]}]})",
       {"object l", "\"url\"", "none"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "text", "name": "t", "size": [1]}]}]})",
       {"object t", "\"size\"", "[x, y]"}},
      {R"({"name": "P", "components": ["components/Gone.json"]})", {"package P", "\"components\"", "Gone.json"}},
      {R"({"name": "P", "components": [{"name": "A", "children": [{"src": "B", "name": "b"}]},
                                       {"name": "B", "children": [{"src": "A", "name": "a"}]}]})",
       {"contains itself"}},
      {R"({"name": "P", "components": [{"name": "C", "transitions": [{"name": "t0", "items": [{"target": "ghost", "to": [0, 0]}]}]}]})",
       {"component C", "transitions.t0", "ghost"}},
      {R"({"name": "P", "components": [{"name": "C", "controllers": [{"name": "c1"}]}]})",
       {"component C", "\"controllers.c1.pages\"", "needs at least one page"}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "text", "name": "t", "gears": {"c9": {"visible": ["a"]}}}]}]})",
       {"object t", "\"gears\"", "no controller \"c9\""}},
      {R"({"name": "P", "components": [{"name": "C", "controllers": [{"name": "c1", "pages": ["a", "b"]}],
                                        "children": [{"kind": "text", "name": "t", "gears": {"c1": {"text": {"z": "?"}}}}]}]})",
       {"object t", "\"gears.c1\"", "no page \"z\""}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "button", "name": "b", "controller": "c9"}]}]})",
       {"object b", "\"controller\"", "no controller \"c9\""}},
      {R"({"name": "P", "components": [{"name": "C", "children": [{"kind": "text", "name": "t", "group": "g"}]}]})",
       {"object t", "\"group\"", "no group \"g\""}},
      {R"({"name": "P", "images": 3})", {"package P", "\"images\"", "expected a folder name or {name: file}"}},
  };
  for (const auto& c : cases) {
    std::string msg = OneLine([&] { Load(c.json); });
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    for (auto* e : c.expect) EXPECT_THAT(msg, HasSubstr(e)) << c.json;
  }
  // This one is looked up by name instead of being given as text, and the error has to repeat the
  // name that was asked for.
  EXPECT_THAT(OneLine([&] { root.Packages().AddPackage("Lumo/NoSuchPackage"); }), HasSubstr("Lumo/NoSuchPackage"));
}

TEST_F(GuiTest, ComponentsInSeparateFilesWithStylesAndImages) {
  std::filesystem::create_directories(dir / "components");
  std::filesystem::create_directories(dir / "images");
  unsigned char px[4 * 4 * 4];
  // The bytes run 0, 4, 8 up to 252, so all 64 differ and swapped channels or rows would show in
  // the comparison below.
  for (int i = 0; i < 64; ++i) px[i] = static_cast<unsigned char>(i * 4);
  // A row is 4 pixels of 4 bytes, hence the stride of 16.
  ASSERT_TRUE(stbi_write_png((dir / "images" / "dot.png").string().c_str(), 4, 4, 4, px, 16));
  // A uses B, which lives in a separate file, and an image from the package's folder, so
  // references have to be resolved across files.
  std::ofstream(dir / "components" / "A.json")
      << R"({"name": "A", "styles": {"big": {"fontSize": 60}},
             "children": [{"kind": "text", "name": "t", "style": "big", "text": "hi"},
                          {"kind": "loader", "name": "l", "size": [8, 8], "url": "ui://F/dot"},
                          {"src": "B", "name": "b", "pos": [5, 6]}]})";
  std::ofstream(dir / "components" / "B.json") << R"({"name": "B", "size": [40, 30], "children": [{"kind": "image", "name": "i", "src": "dot"}]})";
  // Whole folders are named here instead of single files. Components go by their own names, and
  // dot.png becomes "dot", without its ending.
  auto& pkg = Load(R"({"name": "F", "images": "images/", "components": ["components/"]})");
  EXPECT_THAT(pkg.ComponentNames(), ::testing::ElementsAre("A", "B"));
  ASSERT_NE(pkg.GetImage("dot"), nullptr);
  EXPECT_EQ(pkg.GetImage("dot")->texture.width, 4);
  // Decoded when first drawn, to the pixels written.
  const std::vector<std::uint8_t>& decoded = pkg.GetImage("dot")->texture.Pixels();
  // std::equal takes its length from the decoded pixels alone, so a longer result would read past
  // px; the size has to be settled first.
  ASSERT_EQ(decoded.size(), 64u);
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), px));

  auto a = pkg.CreateComponent("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Child("t").AsTextField()->FontSize(), 60);
  // The loader must point at the package's own image, not at a second copy of it.
  EXPECT_EQ(a->Child("l").AsLoader()->ShownImage(), pkg.GetImage("dot"));
  auto& b = a->Child("b");
  EXPECT_EQ(b.Size(), glm::vec2(40, 30));  // from the component
  EXPECT_EQ(b.Position(), glm::vec2(5, 6));  // from the instance
  // An unknown component gives a null pointer, while an unknown child throws a DataError, so
  // callers have to handle the two differently.
  EXPECT_EQ(pkg.CreateComponent("Nope"), nullptr);
  EXPECT_THAT(OneLine([&] { a->Child("missing"); }), HasSubstr("no child \"missing\""));

  // A PNG whose header reads but whose data is broken loads, and stops the game with one line
  // naming the image when it is first drawn.
  {
    std::ifstream in(dir / "images" / "dot.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    // A PNG ends with a 12-byte end chunk. Cutting 20 bytes removes that and the last 8 of the
    // pixel chunk, while the header at the start stays whole.
    png.resize(png.size() - 20);
    // The temporary stream is closed at the end of this statement, so the shortened file is
    // complete on disk before Load reads it.
    std::ofstream(dir / "images" / "dot.png", std::ios::binary | std::ios::trunc) << png;
  }
  auto& broken = Load(R"({"name": "H", "images": "images/"})");
  // The load itself has to succeed; the damage is noticed only when Pixels() is called.
  ASSERT_NE(broken.GetImage("dot"), nullptr);
  std::string msg = OneLine([&] { broken.GetImage("dot")->texture.Pixels(); });
  EXPECT_THAT(msg, HasSubstr("image images/dot.png"));
  EXPECT_THAT(msg, HasSubstr("cannot decode"));

  // Package paths never leave the package folder.
  EXPECT_THAT(OneLine([&] { Load(R"({"name": "G", "images": {"x": "../x.png"}})"); }), HasSubstr("inside the package folder"));
}

// --- controllers

TEST_F(GuiTest, ControllersSwitchPagesAndGears) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto* pane = w.ContentPane();
  auto* page = pane->GetController("page");
  int changed = 0;
  plat::Connection counting = page->onChanged.Connect([&] { ++changed; });

  auto& onPlay = pane->Child("onPlay");
  auto& txt = *pane->Child("txt").AsTextField();
  // The selected page is "start", which the object's visible gear does not list. The text has no
  // entry for that page either and keeps its authored "a".
  EXPECT_FALSE(onPlay.IsShown());
  EXPECT_EQ(txt.Text(), "a");

  page->SetSelectedPage("play");
  EXPECT_EQ(page->SelectedIndex(), 1);
  EXPECT_TRUE(onPlay.IsShown());
  EXPECT_EQ(onPlay.Position(), glm::vec2(420, 120));
  EXPECT_EQ(txt.Text(), "playing");
  // The colour gear names its page by index, "1", and the text gear by name, "play"; both mean the
  // same page.
  EXPECT_EQ(txt.Color(), (plat::gui::Rgba{1, 0, 0, 1}));
  EXPECT_EQ(changed, 1);

  page->SetSelectedIndex(1);  // same page: no event
  EXPECT_EQ(changed, 1);
  page->SetSelectedIndex(0);
  EXPECT_FALSE(onPlay.IsShown());
  EXPECT_EQ(page->SelectedPage(), "start");
  EXPECT_EQ(changed, 2);
  // Code's own visibility and the page's both have to agree.
  onPlay.SetVisible(false);
  page->SetSelectedIndex(1);
  EXPECT_FALSE(onPlay.IsShown());
  // With two pages the valid indexes are 0 and 1. Going past them throws std::out_of_range, not
  // the DataError used for bad packages.
  EXPECT_THROW(page->SetSelectedIndex(2), std::out_of_range);

  // A tab button selects its page when clicked.
  page->SetSelectedIndex(0);
  // Page 0 was selected just before, so the change can only come from the tap. The test connects
  // no handler: the button carries its controller and page in the package.
  Tap(Centre(pane->Child("tabPlay")));
  EXPECT_EQ(page->SelectedIndex(), 1);
}

// --- transitions

TEST_F(GuiTest, TransitionsRunKeyframesAndComplete) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto* pane = w.ContentPane();
  auto* t = pane->GetTransition("t0");
  ASSERT_NE(t, nullptr);
  // The length is the latest end among the items: the scale runs from 0 to 0.5, and the alpha key
  // at 0.5 takes no time.
  EXPECT_FLOAT_EQ(t->TotalDuration(), 0.5f);
  auto& onPlay = pane->Child("onPlay");
  int done = 0;
  t->Play([&] { ++done; });
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_FALSE(pane->Child("btnOff").Visible());  // the key at 0 applies at once
  Frames(0.25f);
  // Halfway through a linear run from 0 to 2 the scale is about 1; the tolerance allows for whole
  // frames. The alpha key at 0.5 has not been reached.
  EXPECT_NEAR(onPlay.Scale().x, 1.0f, 0.05f);
  EXPECT_FLOAT_EQ(onPlay.Alpha(), 1.0f);
  // 0.25 + 0.3 = 0.55 s, just past the end at 0.5.
  Frames(0.3f);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(onPlay.Scale(), glm::vec2(2, 2));
  EXPECT_FLOAT_EQ(onPlay.Alpha(), 0.25f);

  // Three times: one completion after three runs.
  t->Play([&] { ++done; }, 3);
  // Three runs take 1.5 s. At 1.2 s the third is still going and nothing may have been reported;
  // 0.4 s more goes past the end.
  Frames(1.2f);
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_EQ(done, 1);
  Frames(0.4f);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(done, 2);

  // Stopping jumps to the end and drops the completion.
  t->Play([&] { ++done; });
  // One frame in, the scale is still near 0, so reading (2, 2) after Stop proves the jump to the
  // end.
  Frame();
  t->Stop();
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(onPlay.Scale(), glm::vec2(2, 2));
  // Long enough for a full run, in case the dropped completion were merely late.
  Frames(1);
  EXPECT_EQ(done, 2);

  // A completion may play the transition again.
  t->Play([&] {
    ++done;
    // Starts the transition from inside its own completion. This Play passes no callback, so done
    // rises only once.
    t->Play();
  });
  // The first run ends at 0.5 s, so the second has just begun and must still be playing.
  Frames(0.6f);
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(t->IsPlaying());
}

// --- lists and progress bars

TEST_F(GuiTest, ListRendersItemsAndReportsClicks) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto& list = *w.ContentPane()->Child("list").AsList();
  std::vector<int> rendered;
  // Called with the index and the item to fill; the list makes the items itself from the "item"
  // address in the package.
  list.itemRenderer = [&](int i, GComponent* item) {
    rendered.push_back(i);
    item->Child("label").AsTextField()->SetText("item " + std::to_string(i));
  };
  std::vector<int> clicked;
  plat::Connection clicks = list.onClickItem.Connect([&](int i, GComponent*) { clicked.push_back(i); });

  list.SetNumItems(5);
  // The renderer has already run for each index, in order, when SetNumItems returns; no frame is
  // needed in between.
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(list.NumItems(), 5);
  // Each item takes 80 plus a gap of 10, so the third starts at 180. Five items make 440, which
  // leaves 240 to scroll in a box of 200.
  EXPECT_EQ(list.ItemAt(2)->Position(), glm::vec2(0, 180));
  EXPECT_EQ(list.ItemAt(3)->Child("label").AsTextField()->Text(), "item 3");
  EXPECT_FLOAT_EQ(list.MaxScroll(), 5 * 80 + 4 * 10 - 200);

  Tap(Centre(*list.ItemAt(1)));
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  // An item scrolled outside the list's box is clipped away from the pointer too.
  EXPECT_EQ(root.HitTest(Centre(*list.ItemAt(3))), nullptr);

  // Dragging scrolls and is not a click.
  glm::vec2 start = Centre(*list.ItemAt(1));
  Press(start);
  // Moving the pointer up by 60 pulls later items into view, so the scroll position grows by the
  // same amount.
  Drag(start - glm::vec2(0, 60));
  Release(start - glm::vec2(0, 60));
  // The drag moved it 60 and the fling carries it on, never past the end.
  EXPECT_GE(list.ScrollPos(), 60);
  Frames(1);
  EXPECT_LE(list.ScrollPos(), list.MaxScroll());
  EXPECT_EQ(clicked.size(), 1u);

  // Fewer items again: the renderer sees only those.
  rendered.clear();
  list.SetNumItems(2);
  EXPECT_EQ(rendered, (std::vector<int>{0, 1}));
  // Two items make 170, less than the box, so nothing is left to scroll and the old position has
  // to be reset.
  EXPECT_FLOAT_EQ(list.ScrollPos(), 0);
}

TEST_F(GuiTest, FlowListWrapsIntoRows) {
  Load(R"({"name": "G", "components": [
    {"name": "Cell", "size": [100, 50]},
    {"name": "S", "children": [
      {"kind": "list", "name": "grid", "size": [330, 400], "item": "ui://G/Cell", "layout": "flow", "colGap": 10, "lineGap": 5},
      {"kind": "list", "name": "cols", "size": [600, 400], "item": "ui://G/Cell", "layout": "flow", "columns": 2}]}]})");
  auto s = root.Packages().CreateObject("G", "S");
  auto& grid = *s->Child("grid").AsList();
  grid.SetNumItems(7);
  // Three cells and two gaps take 320 of the 330 available, and a fourth would need 430. So the
  // fourth cell starts the second row at 50 + 5 = 55, and the seventh starts the third at 110.
  EXPECT_EQ(grid.ItemAt(2)->Position(), glm::vec2(220, 0));
  EXPECT_EQ(grid.ItemAt(3)->Position(), glm::vec2(0, 55));
  EXPECT_EQ(grid.ItemAt(6)->Position(), glm::vec2(0, 110));
  auto& cols = *s->Child("cols").AsList();
  cols.SetNumItems(3);
  // "columns" limits the row to two even though 600 would hold more. No gap is set, so the third
  // cell sits at exactly 50.
  EXPECT_EQ(cols.ItemAt(2)->Position(), glm::vec2(0, 50));
}

TEST_F(GuiTest, ProgressTweenReachesItsValue) {
  Load(R"({"name": "P", "components": [{"name": "C", "children": [
    {"kind": "progress", "name": "bar", "size": [400, 30], "max": 100, "value": 10, "titleType": "valueAndMax"}]}]})");
  auto c = root.Packages().CreateObject("P", "C");
  auto& bar = *c->Child("bar").AsProgress();
  EXPECT_EQ(bar.TitleText(), "10/100");
  // The bar is in no window; the tween runs all the same, because Frame updates the tween manager
  // itself.
  auto t = bar.TweenValue(73, 1.0f);
  Frames(0.5f);
  EXPECT_GT(bar.Value(), 10);
  EXPECT_LT(bar.Value(), 73);
  // The two waits add up to 1.1 s, past the tween's 1 s. The value must then be exactly 73 and not
  // a step short of it.
  Frames(0.6f);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_DOUBLE_EQ(bar.Value(), 73);
  EXPECT_FLOAT_EQ(bar.Fraction(), 0.73f);
  bar.SetValue(250);
  // 250 is above the maximum of 100, so the filled share has to stop at 1.
  EXPECT_FLOAT_EQ(bar.Fraction(), 1.0f);

  // UI tweens on any object.
  auto& o = bar;
  // Three tweens run at the same time on one object. Each drives a different property, so none may
  // cancel another.
  o.TweenFade(0, 0.5f);
  o.TweenScale({2, 2}, 0.5f);
  o.TweenMove({10, 20}, 0.5f);
  Frames(0.6f);
  EXPECT_FLOAT_EQ(o.Alpha(), 0);
  EXPECT_EQ(o.Scale(), glm::vec2(2, 2));
  EXPECT_EQ(o.Position(), glm::vec2(10, 20));
}

// --- pointer

TEST_F(GuiTest, HitTestingRespectsVisibilityTouchableAndWindowOrder) {
  Load(kPanel);
  auto& lower = ShowWindow("T", "Screen");
  auto* pane = lower.ContentPane();
  auto& btnA = pane->Child("btnA");
  EXPECT_EQ(root.HitTest(Centre(btnA)), &btnA);
  // The pane lies under this point and the next, yet neither gives a hit: the pane does not stand
  // in for a child that is hidden or cannot be touched.
  EXPECT_EQ(root.HitTest(Centre(pane->Child("btnHidden"))), nullptr);
  EXPECT_EQ(root.HitTest(Centre(pane->Child("btnOff"))), nullptr);

  // A hidden group hides its members.
  auto& member = pane->Child("inGroup");
  EXPECT_EQ(root.HitTest(Centre(member)), &member);
  // The button is a sibling that only names the group, not its child, so hiding has to follow the
  // name.
  pane->Child("grp").SetVisible(false);
  EXPECT_EQ(root.HitTest(Centre(member)), nullptr);

  // The pane itself is not "over UI"; its buttons are.
  input.PointerMove(Screen({700, 1300}));
  // No frame runs between the move and the question, so the answer has to be worked out for the
  // pointer's present position.
  EXPECT_FALSE(input.IsPointerOverUi());
  input.PointerMove(Screen(Centre(btnA)));
  EXPECT_TRUE(input.IsPointerOverUi());
  // A fully transparent button is still visible and touchable by its flags, yet it must not catch
  // the pointer.
  btnA.SetAlpha(0);
  EXPECT_FALSE(input.IsPointerOverUi());
  // Put back, since the window order below is judged by this button.
  btnA.SetAlpha(1);

  // A later window is on top; bringing the lower one forward puts it back on top.
  auto& upper = ShowWindow("T", "Screen");
  // Both windows show the same component at the same place, so one point lies on both buttons and
  // the hit tells which window is on top.
  auto& upperA = upper.ContentPane()->Child("btnA");
  EXPECT_EQ(root.HitTest(Centre(btnA)), &upperA);
  // Calling Show on a window that is already open moves it to the front.
  lower.Show();
  EXPECT_EQ(root.HitTest(Centre(btnA)), &btnA);
  lower.HideImmediately();
  EXPECT_EQ(root.HitTest(Centre(btnA)), &upperA);

  root.SetTouchable(false);
  EXPECT_EQ(root.HitTest(Centre(btnA)), nullptr);
  root.SetTouchable(true);
  root.SetModalWaitConfigured(true);
  root.ShowModalWait();
  // While waiting, the modal layer takes the hit instead of the button. The pointer still rests
  // there from the earlier move and counts as over UI, so the game behind gets no press either.
  EXPECT_NE(root.HitTest(Centre(btnA)), &upperA);
  EXPECT_TRUE(input.IsPointerOverUi());
  root.CloseModalWait();
}

TEST_F(GuiTest, ClicksNeedPressAndReleaseOnTheSameButton) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto* pane = w.ContentPane();
  auto& a = pane->Child("btnA");
  auto& tab = pane->Child("tabPlay");
  std::vector<std::string> events;
  std::vector<plat::Connection> links;
  links.push_back(a.onTouchBegin.Connect([&] { events.push_back("begin"); }));
  links.push_back(a.onTouchEnd.Connect([&] { events.push_back("end"); }));
  links.push_back(a.onClick.Connect([&] { events.push_back("click"); }));
  std::vector<std::string> sounds;
  // Records the requests for sounds by item name, so the test can tell which sound a click asked
  // for.
  links.push_back(plat::AudioPlayer::Current().OnPlay.Connect([&](const plat::PlayRequest& r) { sounds.push_back(r.item); }));

  Tap(Centre(a));
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "click"}));
  EXPECT_TRUE(sounds.empty());  // no default sound set yet

  root.SetDefaultButtonSound("click");
  events.clear();
  Press(Centre(a));
  EXPECT_TRUE(a.AsButton()->IsDown());
  Release(Centre(tab));  // released elsewhere: touch-end but no click
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(a.AsButton()->IsDown());
  // A default sound is set by now, so silence here shows that the sound belongs to the click and
  // not to the press.
  EXPECT_TRUE(sounds.empty());

  Tap(Centre(a));
  EXPECT_EQ(sounds, (std::vector<std::string>{"click"}));

  // Scripts click by path through the same events.
  events.clear();
  // The path starts with the window's name, which ShowWindow takes from the component.
  EXPECT_TRUE(root.ClickByPath("Screen/btnA"));
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "click"}));
  // A refused click gives its reason. Hidden and untouchable objects are refused just as they are
  // for the pointer, so a script cannot click what a player could not.
  EXPECT_THAT(root.ClickByPath("Screen/btnNope").error, HasSubstr("no object \"btnNope\" in Screen"));
  EXPECT_THAT(root.ClickByPath("Screen/btnHidden").error, HasSubstr("hidden"));
  EXPECT_THAT(root.ClickByPath("Screen/btnOff").error, HasSubstr("not touchable"));
  EXPECT_THAT(root.ClickByPath("Other/btnA").error, HasSubstr("window Other is not showing"));
  pane->Child("list").AsList()->SetNumItems(3);
  int item = -1;
  links.push_back(pane->Child("list").AsList()->onClickItem.Connect([&](int i, GComponent*) { item = i; }));
  // A number after a list's name picks the item by its index, and the list reports it as for a
  // real tap.
  EXPECT_TRUE(root.ClickByPath("Screen/list/2"));
  EXPECT_EQ(item, 2);
}

TEST_F(GuiTest, APressInTheFrameAWindowAppearsDoesNotReachIt) {
  Load(kPanel);
  // Game code opens a window in the frame the player taps where its button will be.
  auto& w = ShowWindowInThisFrame("T", "Screen");
  auto& a = w.ContentPane()->Child("btnA");
  int clicks = 0;
  plat::Connection counting = a.onClick.Connect([&] { ++clicks; });
  // Press puts the pointer down and only then runs a frame, the first one this window takes part
  // in, so the button has not yet been on the screen.
  Press(Centre(a));
  EXPECT_FALSE(a.AsButton()->IsDown());
  // The window has been drawn by now, but a release alone makes no click.
  Release(Centre(a));
  EXPECT_EQ(clicks, 0);

  Tap(Centre(a));  // once drawn, the same tap clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, APressInTheFrameAButtonIsRevealedDoesNotReachIt) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto& a = w.ContentPane()->Child("btnA");
  a.SetVisible(false);
  // Lets a frame pass with the button hidden, so that showing it again counts as a new appearance.
  Frame();
  int clicks = 0;
  plat::Connection counting = a.onClick.Connect([&] { ++clicks; });
  // A delayed reveal (the win window's plain collect) lands in the frame the player taps there.
  a.SetVisible(true);
  // The press falls into the frame of the reveal and is ignored. The release comes a frame later
  // and finds no press to complete.
  Tap(Centre(a));
  EXPECT_EQ(clicks, 0);
  a.SetVisible(true);  // already visible: nothing appears again
  // The earlier tap ran two frames, so the button counts as on the screen. Repeating
  // SetVisible(true) must not start that wait again, or code that sets it often would swallow
  // taps.
  Tap(Centre(a));
  EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, AHandlerThatDestroysItsListItemEndsTheClickSafely) {
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  auto& list = *w.ContentPane()->Child("list").AsList();
  list.SetNumItems(3);
  int clicks = 0;
  plat::Connection emptying = list.ItemAt(1)->onClick.Connect([&] {
    ++clicks;
    // Removes the very item whose click is still being handled, so the code that raised the click
    // must not use the item after this handler returns.
    list.SetNumItems(0);
  });
  Tap(Centre(*list.ItemAt(1)));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.NumItems(), 0);
}

// --- fit and draw list

TEST_F(GuiTest, RootLetterboxesTheDesignAndDrawsInScreenPixels) {
  engine.SetScreenSize(1500, 3000);  // taller than the design: bars above and below
  Load(kPanel);
  auto& w = ShowWindow("T", "Screen");
  Frame();
  // The width allows 1500 / 750 = 2 and the height about 2.25; the smaller one wins. The design
  // then fills 2668 of 3000 pixels, which leaves 166 above and below.
  EXPECT_FLOAT_EQ(root.ContentScale(), 2.0f);
  EXPECT_EQ(root.Offset(), glm::vec2(0, (3000 - 1334 * 2) / 2.0f));
  // Input counts from the bottom. 2634 from the bottom is 366 from the top; less the bar of 166
  // that is 200 pixels, or 100 design units.
  EXPECT_EQ(root.ScreenToRoot({200, 3000 - 166 - 200}), glm::vec2(100, 100));

  DrawList dl;
  root.BuildDrawList(dl);
  EXPECT_EQ(dl.screenWidth, 1500);
  // btnA's rounded rectangle, in pixels.
  auto shape = std::find_if(dl.commands.begin(), dl.commands.end(), [](const DrawCommand& c) {
    // The package gives btnA a radius of 20, doubled by the scale; that value picks its shape out
    // of the list.
    return c.kind == DrawKind::Shape && c.radius == 40;
  });
  ASSERT_NE(shape, dl.commands.end());
  EXPECT_FLOAT_EQ(shape->rect.x, 200);
  EXPECT_FLOAT_EQ(shape->rect.y, 166 + 200);
  EXPECT_FLOAT_EQ(shape->rect.w, 400);
  // Its title as glyph quads from the atlas, inside the button.
  auto glyphs = std::find_if(dl.commands.begin(), dl.commands.end(), [](const DrawCommand& c) { return c.kind == DrawKind::Glyph; });
  ASSERT_NE(glyphs, dl.commands.end());
  // The title has two characters, so at least two quads are expected.
  ASSERT_GE(glyphs->glyphCount, 2u);
  const auto& q = dl.glyphs[glyphs->firstGlyph];
  EXPECT_GT(q.rect.x, 200);
  EXPECT_LT(q.rect.x + q.rect.w, 600);
  EXPECT_GT(q.uv.z, q.uv.x);
  // The atlas holds one entry per pixel, with no separate colour channels.
  EXPECT_EQ(glyphs->atlas->pixels.size(), static_cast<std::size_t>(glyphs->atlas->width * glyphs->atlas->height));

  // Hidden objects draw nothing; the list clips its items to its box.
  std::size_t before = dl.commands.size();
  w.ContentPane()->Child("btnA").SetVisible(false);
  // The same list is passed again and has to be started afresh; if commands were added to the old
  // ones, the count could not fall.
  root.BuildDrawList(dl);
  EXPECT_LT(dl.commands.size(), before);
  auto& list = *w.ContentPane()->Child("list").AsList();
  list.SetNumItems(5);
  root.BuildDrawList(dl);
  // The list's box in pixels: y is 1000 x 2 + 166, and the size of 300 x 200 is doubled.
  Rect listRect{0, 166 + 2000, 600, 400};
  int itemShapes = 0;
  for (auto& c : dl.commands) {
    // The other shapes start above the list's box, so the height alone is enough to leave them
    // out.
    if (c.kind != DrawKind::Shape || c.rect.y < listRect.y) continue;
    ++itemShapes;
    EXPECT_EQ(c.clip.y, listRect.y);
    EXPECT_EQ(c.clip.h, listRect.h);
  }
  // Items start at 0, 90, 180, 270 and 360 in a box of 200. The third is cut off at the edge but
  // still drawn, and its clip stays the whole box.
  EXPECT_EQ(itemShapes, 3);  // the fourth and fifth items lie outside the clip
}

TEST_F(GuiTest, GraphHolderRecordsItsObjectAndPlacement) {
  Load(R"({"name": "H", "components": [{"name": "C", "children": [
    {"kind": "graph", "name": "holder", "pos": [100, 200], "size": [200, 100], "unitsPerWorld": 50}]}]})");
  auto& w = ShowWindow("H", "C");
  auto& holder = *w.ContentPane()->Child("holder").AsGraph();
  auto* fake = reinterpret_cast<plat::GameObject*>(&holder);  // only recorded, never touched
  holder.SetWrapTarget(fake);
  DrawList dl;
  root.BuildDrawList(dl);
  // The window and its pane add no commands of their own, so the holder's is the only one.
  ASSERT_EQ(dl.commands.size(), 1u);
  EXPECT_EQ(dl.commands[0].kind, DrawKind::Graph);
  EXPECT_EQ(dl.commands[0].object, fake);
  // The middle of the holder is 100 + 100 across and 200 + 50 down. The screen has the design
  // size, so the 50 per unit stays unscaled.
  EXPECT_EQ(dl.commands[0].center, glm::vec2(200, 250));
  EXPECT_FLOAT_EQ(dl.commands[0].pixelsPerUnit, 50);
}

TEST_F(GuiTest, LoaderShowsAndClearsPackageItems) {
  Load(kPanel);
  Load(R"({"name": "L", "components": [{"name": "C", "children": [{"kind": "loader", "name": "l", "size": [50, 50]}]}]})");
  auto c = root.Packages().CreateObject("L", "C");
  auto& l = *c->Child("l").AsLoader();
  // The address names a component of another package, so the loader builds an object instead of
  // showing an image.
  l.SetUrl("ui://T/Item");
  ASSERT_NE(l.ShownComponent(), nullptr);
  EXPECT_EQ(l.Url(), "ui://T/Item");
  l.Clear();
  EXPECT_EQ(l.ShownComponent(), nullptr);
  EXPECT_EQ(l.Url(), "");
  EXPECT_THAT(OneLine([&] { l.SetUrl("ui://T/rope_9"); }), HasSubstr("rope_9"));
  EXPECT_THAT(OneLine([&] { l.SetUrl("ui://Nope/x"); }), HasSubstr("Nope"));
  EXPECT_THAT(OneLine([&] { l.SetUrl("rope_1"); }), HasSubstr("ui://Package/item"));
}
