/*
 * Plays script commands into the game as pointer, key, click and host input, and writes what the
 * game does as JSON lines to the sink. Attach subscribes to the game's events once, at
 * construction, which is why the board has to be in the scene by then. From there the game
 * advances through Frame(), which runs the hook, compares the open windows and looks for a quit.
 * Run notes each command's line in line_ before Execute carries it out, so that errors and the
 * quit event can name it.
 */
#include "app/script_driver.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/gui/root.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "ui/ui_manager.h"

namespace snarlix_app {

using nlohmann::json;

namespace {

// How many frames a drag takes from point to point: 20 frames of 1/60 s, a third of a second.
constexpr int kDragFrames = 20;
// Used only to turn seconds into a frame count; the step itself is chosen by the frame hook, so a
// wait is true game time only when the hook runs 1/60 s frames.
constexpr float kFrameTime = 1.0f / 60.0f;

// Looked up by name at each call instead of being stored. Null when the scene has no "Floor" or it
// lacks the component, so callers have to check.
RopeHandleControl* Controller() {
  plat::GameObject* floor = plat::Scene::Current().Find("Floor");
  return floor ? floor->GetComponent<RopeHandleControl>() : nullptr;
}

// Ropes that are not found are left out, so a position in the result is not a rope number.
std::vector<RuntimeRope*> Ropes() {
  std::vector<RuntimeRope*> out;
  for (int k = 1; k <= 4; ++k) {
    plat::GameObject* o = plat::Scene::Current().Find("UluSolver/Rope" + std::to_string(k));
    if (auto* r = o ? o->GetComponent<RuntimeRope>() : nullptr) out.push_back(r);
  }
  return out;
}


}  // namespace

// hooks_ is declared before connections_, so on destruction the subscriptions go first, while the
// sink they call still exists. Their callbacks hold this, which is why the driver cannot be
// copied.
ScriptDriver::ScriptDriver(DriverHooks hooks) : hooks_(std::move(hooks)) { Attach(); }

// The connections end the subscriptions.
ScriptDriver::~ScriptDriver() = default;

void ScriptDriver::Emit(const std::string& jsonLine) {
  if (hooks_.sink) hooks_.sink(jsonLine);
}

namespace {
// Starts a line with the fields that all events share. nlohmann's json sorts its keys, so they are
// written in alphabetical order whatever the order of assignment; read a line by key, not by
// position. Without an engine the frame is 0.
json Event(const char* name) {
  json j;
  j["frame"] = plat::Engine::HasCurrent() ? plat::Engine::Current().FrameCount() : 0;
  j["event"] = name;
  return j;
}
}  // namespace

// Connects to the objects present now; a rope or controller added to the scene later would not be
// reported. Each Connection has to go through keep, since the subscription lasts only as long as
// the stored object.
void ScriptDriver::Attach() {
  auto keep = [this](plat::Connection c) { connections_.push_back(std::move(c)); };
  keep(plat::AudioPlayer::Current().OnPlay.Connect([this](const plat::PlayRequest& r) {
    json j = Event("sound");
    j["item"] = r.item;
    Emit(j.dump());
  }));
  if (plat::HostBridge::HasCurrent()) {
    keep(plat::HostBridge::Current().OnCall.Connect([this](const std::string& method, const plat::HostArgs& args) {
      json j = Event("host");
      j["method"] = method;
      // Parsing with exceptions off gives a discarded value for text that is not JSON; the event
      // is then reported without "args" instead of throwing inside the host call.
      json call = json::parse(plat::EncodeHostCall(method, args), nullptr, false);
      if (!call.is_discarded() && call.contains("args")) j["args"] = call["args"];
      Emit(j.dump());
    }));
  }
  MyGameManager& gm = MyGameManager::Instance();
  keep(gm.OnLevelLoaded.Connect([this] {
    // The level is read from the manager when the event fires, so it describes the level just
    // loaded, not the one at construction.
    MyGameManager& m = MyGameManager::Instance();
    json j = Event("level");
    j["challenge"] = m.isChallengeLevel;
    if (m.isChallengeLevel && m.challengeLevelConfig) {
      j["level"] = m.challengeLevelConfig->level();
      j["ropes"] = m.challengeLevelConfig->ropeNumber();
    } else if (m.levelConfig) {
      j["level"] = m.levelConfig->level();
      j["ropes"] = m.levelConfig->ropeNumber();
    }
    Emit(j.dump());
  }));
  keep(gm.OnWin.Connect([this] { Emit(Event("win").dump()); }));
  keep(gm.OnFail.Connect([this] { Emit(Event("fail").dump()); }));
  keep(gm.OnRopeHint.Connect([this](int n) {
    json j = Event("rope_hint");
    j["count"] = n;
    Emit(j.dump());
  }));
  if (RopeHandleControl* hc = Controller()) {
    keep(hc->OnLift.Connect([this, hc](int point) {
      json j = Event("lift");
      j["point"] = point;
      // Asked during the event itself, while the controller still knows which end is lifted.
      j["rope"] = hc->RopeOfEnd(hc->LiftedEnd());
      Emit(j.dump());
    }));
    keep(hc->OnDown.Connect([this, hc] {
      json j = Event("landing");
      j["point"] = hc->LastLandingPoint();
      Emit(j.dump());
    }));
    keep(hc->OnMove.Connect([this] { Emit(Event("move").dump()); }));
  }
  for (RuntimeRope* r : Ropes()) {
    keep(r->OnArmed.Connect([this](int id) {
      json j = Event("armed");
      j["rope"] = id;
      Emit(j.dump());
    }));
    keep(r->OnRemoved.Connect([this](int id) {
      json j = Event("removed");
      j["rope"] = id;
      Emit(j.dump());
    }));
  }
}

void ScriptDriver::NoteWindow(const std::string& name, bool shown) {
  json j = Event(shown ? "window_shown" : "window_hidden");
  j["window"] = name;
  Emit(j.dump());
}

// Without an engine nothing can have asked to quit, so the answer is false.
bool ScriptDriver::QuitRequested() const {
  return plat::Engine::HasCurrent() && plat::Engine::Current().QuitRequested();
}

// Several places may notice the same quit; quitReported_ lets only the first one through and is
// not reset for the driver's life. Script lines count from 1, so line_ at 0 means no script
// command is running and "line" is left out.
void ScriptDriver::NoteQuit() {
  if (quitReported_) return;
  quitReported_ = true;
  json j = Event("quit");
  if (line_ > 0) j["line"] = line_;
  Emit(j.dump());
}

void ScriptDriver::Frame() {
  // Once the game has asked to quit, the program ends after this frame: no frame runs after it.
  if (QuitRequested()) {
    NoteQuit();
    return;
  }
  // The order matters for the output: windows that changed in the quitting frame are reported
  // before the quit, which should be the last thing said about that frame.
  if (hooks_.frame) hooks_.frame();
  NoteWindowChanges();
  if (QuitRequested()) NoteQuit();
}

// The frame count makes a second call harmless: once a frame has run, it does nothing, so Run can
// call it each time.
void ScriptDriver::StartUp() {
  if (plat::Engine::HasCurrent() && plat::Engine::Current().FrameCount() == 0) Frame();
}

void ScriptDriver::NoteWindowChanges() {
  // The window manager raises no events of its own; its open set is tiny, so the driver compares
  // it after every frame.
  if (!plat::gui::Root::HasCurrent()) return;
  std::vector<std::string> now = UiManager::Instance().GetAllOpenWindows();
  // Closed windows are reported before opened ones: when A gives way to B in one frame, the lines
  // are A hidden, then B shown. A window that opens and closes within a single frame leaves no
  // trace.
  for (const auto& name : openWindows_)
    if (std::find(now.begin(), now.end(), name) == now.end()) NoteWindow(name, false);
  for (const auto& name : now)
    if (std::find(openWindows_.begin(), openWindows_.end(), name) == openWindows_.end()) NoteWindow(name, true);
  // Replaced only after both loops, as each compares against the set of the frame before.
  openWindows_ = std::move(now);
}

// After a quit the remaining rounds return at once from Frame, so a long count needs no check of
// its own.
void ScriptDriver::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

void ScriptDriver::Wait(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrameTime))); }

// True while an end is animating or a rope is armed. Without a board there is neither, so the
// answer is false and Settle returns at once.
bool ScriptDriver::Busy() const {
  RopeHandleControl* hc = Controller();
  if (hc && hc->IsAnimating()) return true;
  for (RuntimeRope* r : Ropes())
    if (r->IsArmed()) return true;
  return false;
}

// Busy is asked before each frame, so a board at rest costs none. The limit, 600 frames or 10 s of
// game time by default, ends the wait without an error even if the board is still busy.
void ScriptDriver::Settle(int maxFrames) {
  for (int i = 0; i < maxFrames && Busy(); ++i) Frame();
}

glm::vec2 ScriptDriver::PointScreen(int k) const {
  RopeHandleControl* hc = Controller();
  plat::Camera* cam = plat::Camera::Main();
  // A negative k has to be refused before the cast, which would turn it into a huge index. The
  // size is checked too, because the board in the scene may hold fewer points than the grammar
  // allows.
  if (!hc || !cam || k < 0 || static_cast<std::size_t>(k) >= hc->points.size())
    throw ScriptError(Where(line_) + ": point " + std::to_string(k) + ": no board or no main camera");
  glm::vec3 s = cam->WorldToScreenPoint(hc->points[static_cast<std::size_t>(k)]->transform().Position());
  return {s.x, s.y};
}

bool ScriptDriver::Click(const std::string& path) {
  // The quit is checked before the hook, so no click reaches a game that is ending. A ScriptError
  // from the hook passes through as it is; only Execute adds the script line.
  if (!hooks_.click || QuitRequested() || !hooks_.click(path)) return false;
  Frame();
  return true;
}

// Press and release are followed by a frame each, so the game sees them as two steps and not as
// one change.
void ScriptDriver::TapPoint(int k) {
  glm::vec2 p = PointScreen(k);
  plat::Input::Current().PointerDown(p);
  Frame();
  plat::Input::Current().PointerUp(p);
  Frame();
  Settle();
}

void ScriptDriver::DragPoint(int k, int l) {
  // Both screen positions are taken before the press, so a missing board throws before any input
  // is sent.
  glm::vec2 from = PointScreen(k);
  glm::vec2 to = PointScreen(l);
  plat::Input& in = plat::Input::Current();
  in.PointerDown(from);
  // The press needs a frame to reach the game and start the lift; without it Busy would still be
  // false and the hold below would end at once.
  Frame();
  // Hold still until the lift is done, so the end follows the pointer from then on.
  for (int i = 0; i < 600 && Busy(); ++i) {
    in.PointerMove(from);
    Frame();
  }
  for (int i = 1; i <= kDragFrames; ++i) {
    // i starts at 1 because the pointer already rests at from. For x from 100 to 300 the steps are
    // 110, 120 and so on, and the 20th lands on 300, so the pointer is at the target before the
    // release.
    in.PointerMove(from + (to - from) * (static_cast<float>(i) / kDragFrames));
    Frame();
  }
  in.PointerUp(to);
  Frame();
  Settle();
}

// The file and the line, as the parser names them, so a failure points at the script.
std::string ScriptDriver::Where(int line) const {
  return origin_.empty() ? "line " + std::to_string(line) : origin_ + ":" + std::to_string(line);
}

// Each command runs its own frames, so its effects are reported before the next one starts. A
// command that cannot be carried out throws ScriptError with the place in front.
void ScriptDriver::Execute(const ScriptCommand& c) {
  const std::string where = Where(c.line);
  switch (c.kind) {
    case ScriptCommand::Kind::TapPoint: TapPoint(c.point); break;
    case ScriptCommand::Kind::DragPoint: DragPoint(c.point, c.toPoint); break;
    case ScriptCommand::Kind::Click:
      if (!hooks_.click) throw ScriptError(where + ": click \"" + c.path + "\": this run has no UI");
      // The hook says why a click failed by throwing; the line and the file are added here.
      try {
        // A plain false is turned into a ScriptError here so that both kinds of failure get the
        // same prefix from the catch below.
        if (!hooks_.click(c.path)) throw ScriptError("no such object in an open window");
      } catch (const ScriptError& e) {
        throw ScriptError(where + ": click \"" + c.path + "\": " + e.what());
      }
      Frame();
      break;
    case ScriptCommand::Kind::KeyBack:
      plat::Input::Current().PressBackKey();
      Frame();
      break;
    case ScriptCommand::Kind::KeyEscape:
      plat::Input::Current().PressEscapeKey();
      Frame();
      break;
    case ScriptCommand::Kind::Pause:
    case ScriptCommand::Kind::Resume:
      plat::Engine::Current().SetPaused(c.kind == ScriptCommand::Kind::Pause);
      Frame();
      break;
    case ScriptCommand::Kind::Host: {
      if (!plat::HostBridge::HasCurrent()) throw ScriptError(where + ": host: this run has no host bridge");
      plat::HostMessage m;
      m.method = c.method;
      m.arg = c.argument;
      // Posted before the frame, so the answer is waiting when that frame runs.
      plat::HostBridge::Current().Post(std::move(m));
      Frame();
      break;
    }
    case ScriptCommand::Kind::Wait: Wait(c.seconds); break;
    case ScriptCommand::Kind::Frames: Frames(c.frameCount); break;
  }
}

void ScriptDriver::Run(const std::vector<ScriptCommand>& commands) {
  StartUp();
  for (const auto& c : commands) {
    if (QuitRequested()) break;
    // Set before Execute, so a quit or a missing point during the command is reported with this
    // line.
    line_ = c.line;
    Execute(c);
  }
  // Covers a quit that no Frame call has seen, such as one already requested when Run begins.
  if (QuitRequested()) NoteQuit();
  line_ = 0;
}

void ScriptDriver::RunText(const std::string& text, const std::string& origin) {
  // Parsed before anything else happens: a bad script throws here with no frame run and origin_
  // untouched.
  auto commands = ParseScript(text, origin);
  origin_ = origin;
  Run(commands);
  origin_.clear();
}

}  // namespace snarlix_app
