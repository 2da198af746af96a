/*
 * Drives one running game and turns what it does into a list of events. Run feeds a step to the
 * runtime as pointer, key, pause or host input and advances frames through the script driver.
 * Meanwhile the log sink, the store's write signal and the driver's output lines append to events_
 * in the order they fire. The other half reads the UI: TouchableObjects and PressTargetAt name
 * objects by path, and FindShown resolves such a path again. Start and Stop bracket each life of
 * the game, and because the services are singletons, one session should be live at a time.
 */
#include "session.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "game/my_game_manager.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "platform/gui/widgets.h"
#include "platform/gui/window.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"
#include "player/android_helper.h"
#include "player/my_game_info.h"
#include "tests/support/game_services.h"
#include "ui/ui_manager.h"

namespace randplay {

using nlohmann::json;
using plat::gui::GObject;

namespace {

// Challenges are numbered from 1, so number n sits at index n - 1 of Saved::challenges.
constexpr int kChallenges = 14;
constexpr int kDragFrames = 12;

// What a new process starts with: no service instances and the static flags at their initial
// values.
void DropServices() {
  testsupport::ResetGameServices();
  // Static members outlive the runtime, so without these resets a restarted game would begin with
  // the values the previous one left.
  MyGameInfo::isVedioing = true;
  AndroidHelper::m_isNoAd = false;
}

// Only writes to these integer keys become events. rfind at position 0 is a prefix test, so
// challengeLevelState1, challengeLevelState2 and so on all match.
bool Watched(const std::string& key) {
  return key == "golds" || key == "currLevel" || key == "playerLevel" || key == "keys" ||
         key.rfind("challengeLevelState", 0) == 0;
}

// The value OnWrite reports when the store has no entry for the key: levels count from 1, the rest
// from 0.
int DefaultOf(const std::string& key) { return key == "currLevel" || key == "playerLevel" ? 1 : 0; }

}  // namespace

Session::Session(SessionDef def) : def_(std::move(def)) { Start(true); }

Session::~Session() { Stop(); }

// Reads through the live MyGameInfo, so it needs a running runtime: Start calls it once rt_
// exists, Stop before anything is torn down.
Session::Saved Session::ReadSave() {
  MyGameInfo& info = MyGameInfo::Instance();
  Saved s;
  s.gold = info.Golds();
  s.currLevel = info.currLevel();
  s.playerLevel = info.playerLevel();
  s.keys = info.keys();
  s.keyProgress = info.KeyProgress();
  s.boxProgress = info.BoxProgress();
  for (int n = 1; n <= kChallenges; ++n) s.challenges.push_back(info.GetChallengeLevelState(n));
  return s;
}

// Only the constructor passes first = true. A restart must take the save as it finds it, so it
// never applies startLevel or startGold.
void Session::Start(bool first) {
  snarlix_app::RegisterAllComponents();
  // Set before the runtime is built, so that lines logged while it opens the store already reach
  // events_.
  plat::SetLogSink([this](std::string_view line) {
    GameEvent e{GameEvent::Kind::LogLine, std::string(line)};
    events_.push_back(std::move(e));
  });
  plat::RuntimeDef def;
  def.dataDir = def_.dataDir;
  def.seed = def_.seed;
  rt_ = std::make_unique<plat::Runtime>(def);
  if (def_.android) rt_->engine().SetPlatform(plat::PlatformId::Android);
  savedAtOpen_ = ReadSave();
  // Player level 1 is taken to mean a fresh save; a folder that is further along keeps its
  // progress.
  if (first && def_.startLevel > 1 && savedAtOpen_.playerLevel == 1) {
    // A save as the game itself would have written it at that level.
    MyGameInfo& info = MyGameInfo::Instance();
    info.SetCurrLevel(def_.startLevel);
    info.SetPlayerLevel(def_.startLevel);
    // One challenge per ten levels: a start level of 35 sets challenges 1, 2 and 3, because 10 * 4
    // is past 35.
    for (int n = 1; n <= kChallenges && 10 * n <= def_.startLevel; ++n) info.SetChallengeLevelState(n, 2);
    info.SetGolds(def_.startGold);
    // Read again so that the first write of each key is compared with the seeded values.
    savedAtOpen_ = ReadSave();
  }
  ints_.clear();
  // Connected after the seeding, which therefore leaves no Write events, but before the scene
  // loads, so that writes made during start-up are recorded.
  watching_ = rt_->prefs().OnWrite.Connect([this](const std::string& key) { OnWrite(key); });
  rt_->LoadScene("scenes/board");
  snarlix_app::DriverHooks hooks;
  // The hooks use this session and its rt_ each time they are called, so the driver must be gone
  // before the runtime is; Stop keeps that order.
  hooks.frame = [this] { rt_->Frame(plat::Runtime::kFixedStep); };
  hooks.sink = [this](const std::string& line) { OnDriverLine(line); };
  driver_ = std::make_unique<snarlix_app::ScriptDriver>(hooks);
  driver_->StartUp();
}

// Takes the game down from the outside in: the driver first, then tweens and services, and the
// runtime they ran on last. Does nothing when no runtime exists.
void Session::Stop() {
  if (!rt_) return;
  // Must come first, while the services and the store can still be read.
  savedAtClose_ = ReadSave();
  driver_.reset();
  rt_->tweens().KillAll();
  DropServices();
  watching_.Disconnect();
  rt_.reset();
  // The sink captures this session, so it must not stay installed; it goes last so that lines
  // logged during the teardown still have a receiver.
  plat::SetLogSink(nullptr);
}

// Turns a store write into an event with the values before and after. The signal carries only the
// key, so the old value comes from ints_, which holds the last value seen for each key since the
// start.
void Session::OnWrite(const std::string& key) {
  if (!Watched(key)) return;
  int now = plat::PrefStore::Current().GetInt(key, DefaultOf(key));
  auto it = std::find_if(ints_.begin(), ints_.end(), [&](const auto& p) { return p.first == key; });
  int before = 0;
  if (it == ints_.end()) {
    // First write of this start: the value before it is what the store held at open.
    const Saved& s = savedAtOpen_;
    // The prefix challengeLevelState is 19 characters long, so challengeLevelState3 leaves "3" and
    // reads index 2. The number must be from 1 to kChallenges.
    if (key == "golds") before = s.gold;
    else if (key == "currLevel") before = s.currLevel;
    else if (key == "playerLevel") before = s.playerLevel;
    else if (key == "keys") before = s.keys;
    else before = s.challenges[static_cast<std::size_t>(std::stoi(key.substr(19)) - 1)];
    ints_.emplace_back(key, now);
  } else {
    before = it->second;
    it->second = now;
  }
  GameEvent e{GameEvent::Kind::Write, key};
  e.before = before;
  e.after = now;
  events_.push_back(std::move(e));
}

// Translates one line of the driver's JSON output. Lines that do not parse, have no event or name
// another kind of event are dropped.
void Session::OnDriverLine(const std::string& line) {
  json j = json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.contains("event")) return;
  const std::string ev = j["event"];
  MyGameManager& gm = MyGameManager::Instance();
  GameEvent e{GameEvent::Kind::LogLine};
  if (ev == "window_shown" || ev == "window_hidden") {
    e.kind = ev == "window_shown" ? GameEvent::Kind::Shown : GameEvent::Kind::Hidden;
    e.text = j.value("window", "");
  } else if (ev == "win" || ev == "fail" || ev == "level") {
    e.kind = ev == "win" ? GameEvent::Kind::Win : ev == "fail" ? GameEvent::Kind::Fail : GameEvent::Kind::Load;
    // The driver's line does not supply this, so it is read from the game manager at the moment
    // the line arrives.
    e.challenge = gm.isChallengeLevel;
  } else if (ev == "lift") {
    e.kind = GameEvent::Kind::Lift;
    e.after = j.value("point", -1);
  } else if (ev == "host") {
    e.kind = GameEvent::Kind::HostCall;
    e.text = j.value("method", "");
    // Arguments are typed: [{"s":"gold_video"}, {"i":0}, ...].
    if (j.contains("args") && j["args"].is_array() && !j["args"].empty() && j["args"][0].is_object())
      e.arg = j["args"][0].value("s", "");
  } else {
    return;
  }
  events_.push_back(std::move(e));
}

// Frames go through the driver, whose frame hook advances the runtime, rather than to the runtime
// directly.
void Session::Frame() { driver_->Frames(1); }
void Session::Frames(int n) { driver_->Frames(n); }

// Press and Release each run a frame, so the game sees the pointer down for at least one frame
// before it goes up.
void Session::Press(glm::vec2 screen) {
  rt_->input().PointerDown(screen);
  Frame();
}

void Session::Release(glm::vec2 screen) {
  rt_->input().PointerUp(screen);
  Frame();
}

bool Session::Paused() const { return rt_->engine().IsPaused(); }
bool Session::Quit() const { return driver_->QuitRequested(); }

void Session::Run(const Step& s) {
  // The first step also reports what the start did (the store's notices, the start-up frame).
  if (!startReported_) events_.clear();
  startReported_ = false;
  switch (s.kind) {
    case Step::Kind::TapPoint: {
      glm::vec2 p = driver_->PointScreen(s.a);
      Press(p);
      Release(p);
      break;
    }
    case Step::Kind::DragPoint: {
      // Both ends are worked out before the press, so the path stays fixed even if the view
      // changes during the drag.
      glm::vec2 from = driver_->PointScreen(s.a), to = driver_->PointScreen(s.b);
      Press(from);
      // Moves a twelfth of the way each frame; at i = 12 the pointer is exactly on the end point,
      // where it is then released.
      for (int i = 1; i <= kDragFrames; ++i) {
        rt_->input().PointerMove(from + (to - from) * (static_cast<float>(i) / kDragFrames));
        Frame();
      }
      Release(to);
      break;
    }
    case Step::Kind::TapObject:
      // An object that is not there (a replay with steps left out) makes the step a no-op.
      if (GObject* o = FindShown(s.text)) {
        // Taken before the press, because the frame that follows may remove the object; it is not
        // used again after this line.
        glm::vec2 p = ObjectScreenCentre(*o);
        Press(p);
        Release(p);
      }
      break;
    case Step::Kind::KeyBack:
      rt_->input().PressBackKey();
      Frame();
      break;
    case Step::Kind::Pause:
    case Step::Kind::Resume:
      rt_->engine().SetPaused(s.kind == Step::Kind::Pause);
      Frame();
      break;
    case Step::Kind::Host:
      // All the messages are posted before the single frame below, so repeated answers arrive
      // together.
      for (int i = 0; i < s.a; ++i) {
        plat::HostMessage m;
        m.method = s.text;
        rt_->host().Post(std::move(m));
      }
      Frame();
      break;
    case Step::Kind::Frames: Frames(s.a); break;
    case Step::Kind::Restart: {
      // The steps before were recorded in events_; the new start's own events follow.
      std::vector<GameEvent> before = std::move(events_);
      Stop();
      events_ = std::move(before);
      Start(false);
      break;
    }
  }
}

// ---- the UI as a pointer sees it

namespace {

bool Pressable(const GObject& o) { return o.IsShown() && o.Touchable() && o.EffectiveAlpha() > 0; }

// Lists the buttons and list items at or below an object. A parent that cannot be pressed ends the
// walk, and a target is still searched for targets inside it.
void Collect(const GObject& o, const std::string& path, std::vector<std::pair<std::string, const GObject*>>& out) {
  if (!Pressable(o)) return;
  const plat::gui::GComponent* com = dynamic_cast<const plat::gui::GComponent*>(&o);
  // A loader has its content in a separate component, so the walk continues there; the path gets
  // no extra part for it.
  if (auto* loader = const_cast<GObject&>(o).AsLoader(); loader && loader->ShownComponent()) com = loader->ShownComponent();
  // A list's items are clicked through the list's item event, so every item is a target.
  const bool listItem = o.Parent() && o.Parent()->Kind() == plat::gui::ObjectKind::List;
  if (o.Kind() == plat::gui::ObjectKind::Button || listItem) out.emplace_back(path, &o);
  if (!com) return;
  const bool isList = com->Kind() == plat::gui::ObjectKind::List;
  for (int i = 0; i < com->NumChildren(); ++i) {
    const GObject* c = com->GetChildAt(i);
    // List items go by index and other children by name, the same rule FindShown follows. An
    // unnamed child cannot be put in a path, so it is skipped with all it contains.
    std::string name = isList ? std::to_string(i) : c->Name();
    if (name.empty()) continue;
    Collect(*c, path + "/" + name, out);
  }
}

}  // namespace

std::vector<std::string> Session::TouchableObjects() const {
  std::vector<std::string> out;
  // While a modal wait is up or the root is not touchable, there is nothing to offer.
  if (rt_->ui().IsModalWaiting() || !rt_->ui().Touchable()) return out;
  for (plat::gui::Window* w : rt_->ui().Windows()) {
    if (!w->IsShowing() || !w->ContentPane()) continue;
    std::vector<std::pair<std::string, const GObject*>> found;
    const plat::gui::GComponent* pane = w->ContentPane();
    for (int i = 0; i < pane->NumChildren(); ++i) {
      const GObject* c = pane->GetChildAt(i);
      if (!c->Name().empty()) Collect(*c, w->Name() + "/" + c->Name(), found);
    }
    for (auto& [path, o] : found) {
      glm::vec2 centre = ObjectScreenCentre(*o);
      // A press at a centre outside the screen could not be made, so such objects, for example
      // items scrolled out of view, are left out. Whether another window covers the object is not
      // tested.
      if (centre.x < 0 || centre.y < 0 || centre.x >= rt_->engine().ScreenWidth() ||
          centre.y >= rt_->engine().ScreenHeight())
        continue;
      // Siblings with the same name give the same path, which is listed once.
      if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    }
  }
  return out;
}

std::string Session::TopWindow() const {
  const auto& windows = rt_->ui().Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if ((*it)->IsShowing()) return (*it)->Name();
  return "";
}

bool Session::IsListItem(const std::string& path) const {
  GObject* o = FindShown(path);
  return o && o->Parent() && o->Parent()->Kind() == plat::gui::ObjectKind::List;
}

// Follows a path such as Shop/items/3 from the window's content pane: the child named items, then,
// if that is a list, the child at index 3. Any part that is missing or not pressable gives null.
GObject* Session::FindShown(const std::string& path) const {
  std::size_t slash = path.find('/');
  if (slash == std::string::npos) return nullptr;
  plat::gui::Window* w = rt_->ui().FindShowingWindow(path.substr(0, slash));
  if (!w || !w->ContentPane()) return nullptr;
  GObject* cur = w->ContentPane();
  std::size_t start = slash + 1;
  while (start <= path.size()) {
    std::size_t next = path.find('/', start);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(start, next - start);
    auto* com = dynamic_cast<plat::gui::GComponent*>(cur);
    if (auto* loader = cur->AsLoader(); loader && loader->ShownComponent()) com = loader->ShownComponent();
    if (!com) return nullptr;
    GObject* child = nullptr;
    if (com->Kind() == plat::gui::ObjectKind::List && !part.empty() &&
        std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      int i = std::stoi(part);
      // The digits rule out a negative index; one past the end leaves child null, as when a list
      // has become shorter.
      if (i < com->NumChildren()) child = com->GetChildAt(i);
    } else {
      child = com->GetChild(part);
    }
    if (!child || !Pressable(*child)) return nullptr;
    cur = child;
    start = next + 1;
  }
  // The walk down tested only the children it chose; this climb also covers the content pane, the
  // window and whatever holds them.
  for (GObject* o = cur; o; o = o->Parent())
    if (!Pressable(*o)) return nullptr;
  return cur;
}

std::optional<glm::vec2> Session::PressPosition(const Step& s) const {
  switch (s.kind) {
    case Step::Kind::TapPoint:
    // For a drag this is where it begins; the end point is not reported.
    case Step::Kind::DragPoint: return PointScreen(s.a);
    case Step::Kind::TapObject:
      if (GObject* o = FindShown(s.text)) return ObjectScreenCentre(*o);
      return std::nullopt;
    default: return std::nullopt;
  }
}

glm::vec2 Session::PointScreen(int k) const { return driver_->PointScreen(k); }

// The reverse of FindShown: from a screen position to a path.
std::string Session::PressTargetAt(glm::vec2 screen) const {
  plat::gui::Root& root = rt_->ui();
  if (root.IsModalWaiting() || !root.Touchable()) return "";
  GObject* hit = root.HitTest(root.ScreenToRoot(screen));
  // The nearest button or list item above the deepest object hit gets the press.
  GObject* target = hit;
  for (GObject* o = hit; o; o = o->Parent()) {
    if (o->Kind() == plat::gui::ObjectKind::Button || (o->Parent() && o->Parent()->Kind() == plat::gui::ObjectKind::List)) {
      target = o;
      break;
    }
  }
  if (!target) return "";
  std::string path;
  // Builds the path from the end: for item 3 of the list items in window Shop it grows from /3 to
  // /items/3, and at the content pane the window's name goes in front. A press on the bare pane
  // gives the window's name alone.
  for (GObject* o = target; o && o->Parent(); o = o->Parent()) {
    auto* w = dynamic_cast<plat::gui::Window*>(o->Parent());
    if (w) return w->Name() + path;  // o is the window's content pane
    std::string name = o->Parent()->Kind() == plat::gui::ObjectKind::List
                           ? std::to_string(o->Parent()->GetChildIndex(o))
                           : o->Name();
    path = "/" + name + path;
  }
  // The climb met no window, so the object belongs to none.
  return "";
}

glm::vec2 Session::ObjectScreenCentre(const GObject& o) const {
  plat::gui::Rect r = o.LocalToRoot().ApplyRect({0.0f, 0.0f}, o.Size());
  glm::vec2 topLeft = rt_->ui().RootToScreen({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
  // Input positions have their origin at the bottom-left.
  return {topLeft.x, static_cast<float>(rt_->engine().ScreenHeight()) - topLeft.y};
}

}  // namespace randplay
