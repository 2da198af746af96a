#include "app/script_driver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/board_rules.h"
#include "game/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/gui/root.h"
#include "platform/host/host_bridge.h"
#include "platform/engine/resources.h"
#include "platform/input/input.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "player/my_game_info.h"
#include "ui/ui_manager.h"

namespace snarlix_app {

using nlohmann::json;

namespace {

constexpr int kPointCount = 6;
constexpr int kDragFrames = 20;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kLookAtBoard = 2.5f;
constexpr float kBetweenMoves = 0.5f;
constexpr int kReLandings = 3;  // per move

// Splits a line into words; a word in double quotes may hold spaces.
std::vector<std::string> Words(const std::string& line, const std::string& where) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) throw ScriptError(where + ": a quoted text is not closed");
      out.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

long ParseInt(const std::string& s, const std::string& where, const char* what) {
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != s.size()) throw ScriptError(where + ": " + what + " must be a whole number, not \"" + s + "\"");
  return v;
}

RopeHandleControl* Controller() {
  plat::GameObject* floor = plat::Scene::Current().Find("Floor");
  return floor ? floor->GetComponent<RopeHandleControl>() : nullptr;
}

std::vector<RuntimeRope*> Ropes() {
  std::vector<RuntimeRope*> out;
  for (int k = 1; k <= 4; ++k) {
    plat::GameObject* o = plat::Scene::Current().Find("UluSolver/Rope" + std::to_string(k));
    if (auto* r = o ? o->GetComponent<RuntimeRope>() : nullptr) out.push_back(r);
  }
  return out;
}

int RopeOfEnd(const RopeHandleControl& hc, const plat::GameObject* end) {
  for (std::size_t i = 0; i < hc.ends.size(); ++i)
    if (hc.ends[i] == end) return static_cast<int>(i);
  return -1;
}

// Handler keys for the lambda subscriptions of one driver.
enum Slot : std::uint64_t { kSound = 1, kHost, kLift, kDown, kMove, kArmed, kRemoved, kWin, kFail, kHint, kLoad };

}  // namespace

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& origin) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string where = origin + ":" + std::to_string(lineNo);
    std::string line = raw;
    // A '#' outside quotes starts a comment.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        line.resize(i);
        break;
      }
    }
    auto w = Words(line, where);
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    const std::string& cmd = w[0];
    auto arity = [&](std::size_t lo, std::size_t hi, const char* usage) {
      if (w.size() - 1 < lo || w.size() - 1 > hi) throw ScriptError(where + ": usage: " + usage);
    };
    auto point = [&](const std::string& s) {
      long k = ParseInt(s, where, "a point");
      if (k < 0 || k >= kPointCount) throw ScriptError(where + ": point " + s + " is not one of 0 to 5");
      return static_cast<int>(k);
    };
    if (cmd == "tap-point") {
      arity(1, 1, "tap-point K");
      c.kind = ScriptCommand::Kind::TapPoint;
      c.a = point(w[1]);
    } else if (cmd == "drag-point") {
      arity(2, 2, "drag-point K L");
      c.kind = ScriptCommand::Kind::DragPoint;
      c.a = point(w[1]);
      c.b = point(w[2]);
    } else if (cmd == "click") {
      arity(1, 1, "click \"Window/object\"");
      c.kind = ScriptCommand::Kind::Click;
      c.text = w[1];
    } else if (cmd == "key") {
      arity(1, 1, "key back");
      if (w[1] != "back") throw ScriptError(where + ": the only key is \"back\", not \"" + w[1] + "\"");
      c.kind = ScriptCommand::Kind::KeyBack;
    } else if (cmd == "pause" || cmd == "resume") {
      arity(0, 0, cmd == "pause" ? "pause" : "resume");
      c.kind = cmd == "pause" ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Resume;
    } else if (cmd == "host") {
      arity(1, 2, "host METHOD [ARG]");
      c.kind = ScriptCommand::Kind::Host;
      c.text = w[1];
      c.hasArg = w.size() == 3;
      if (c.hasArg) c.arg = w[2];
    } else if (cmd == "wait") {
      arity(1, 1, "wait SECONDS");
      c.kind = ScriptCommand::Kind::Wait;
      std::size_t used = 0;
      try {
        c.seconds = std::stof(w[1], &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != w[1].size() || !std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > 3600)
        throw ScriptError(where + ": wait needs seconds from 0 to 3600, not \"" + w[1] + "\"");
    } else if (cmd == "frames") {
      arity(1, 1, "frames N");
      c.kind = ScriptCommand::Kind::Frames;
      long n = ParseInt(w[1], where, "the frame count");
      if (n < 0 || n > 1000000) throw ScriptError(where + ": frames needs a count from 0 to 1000000");
      c.a = static_cast<int>(n);
    } else {
      throw ScriptError(where + ": unknown command \"" + cmd + "\"");
    }
    out.push_back(std::move(c));
  }
  return out;
}

ScriptDriver::ScriptDriver(DriverHooks hooks) : hooks_(std::move(hooks)) { Attach(); }

ScriptDriver::~ScriptDriver() { Detach(); }

void ScriptDriver::Emit(const std::string& jsonLine) {
  if (hooks_.sink) hooks_.sink(jsonLine);
}

namespace {
json Event(const char* name) {
  json j;
  j["frame"] = plat::Engine::HasCurrent() ? plat::Engine::Current().FrameCount() : 0;
  j["event"] = name;
  return j;
}
}  // namespace

void ScriptDriver::Attach() {
  if (attached_) return;
  attached_ = true;
  auto key = [this](Slot s) { return plat::HandlerKey::Slot(this, s); };
  plat::AudioPlayer::Current().OnPlay.AddKeyed(key(kSound), [this](const plat::PlayRequest& r) {
    json j = Event("sound");
    j["item"] = r.item;
    Emit(j.dump());
  });
  if (plat::HostBridge::HasCurrent()) {
    plat::HostBridge::Current().OnCall.AddKeyed(key(kHost), [this](const std::string& method, const plat::HostArgs& args) {
      json j = Event("host");
      j["method"] = method;
      json call = json::parse(plat::EncodeHostCall(method, args), nullptr, false);
      if (!call.is_discarded() && call.contains("args")) j["args"] = call["args"];
      Emit(j.dump());
    });
  }
  MyGameManager& gm = MyGameManager::Instance();
  gm.OnLevelLoaded.AddKeyed(key(kLoad), [this] {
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
  });
  gm.OnWin.AddKeyed(key(kWin), [this] { Emit(Event("win").dump()); });
  gm.OnFail.AddKeyed(key(kFail), [this] { Emit(Event("fail").dump()); });
  gm.OnRopeHint.AddKeyed(key(kHint), [this](int n) {
    json j = Event("rope_hint");
    j["count"] = n;
    Emit(j.dump());
  });
  if (RopeHandleControl* hc = Controller()) {
    hc->OnLift.AddKeyed(key(kLift), [this, hc](int point) {
      json j = Event("lift");
      j["point"] = point;
      j["rope"] = RopeOfEnd(*hc, hc->LiftedEnd());
      Emit(j.dump());
    });
    hc->OnDown.AddKeyed(key(kDown), [this, hc] {
      json j = Event("landing");
      j["point"] = hc->LastLandingPoint();
      Emit(j.dump());
    });
    hc->OnMove.AddKeyed(key(kMove), [this] { Emit(Event("move").dump()); });
  }
  for (RuntimeRope* r : Ropes()) {
    r->OnArmed.AddKeyed(key(kArmed), [this](int id) {
      json j = Event("armed");
      j["rope"] = id;
      Emit(j.dump());
    });
    r->OnRemoved.AddKeyed(key(kRemoved), [this](int id) {
      json j = Event("removed");
      j["rope"] = id;
      Emit(j.dump());
    });
  }
}

void ScriptDriver::Detach() {
  if (!attached_) return;
  attached_ = false;
  auto key = [this](Slot s) { return plat::HandlerKey::Slot(this, s); };
  plat::AudioPlayer::Current().OnPlay.RemoveKeyed(key(kSound));
  if (plat::HostBridge::HasCurrent()) plat::HostBridge::Current().OnCall.RemoveKeyed(key(kHost));
  MyGameManager& gm = MyGameManager::Instance();
  gm.OnLevelLoaded.RemoveKeyed(key(kLoad));
  gm.OnWin.RemoveKeyed(key(kWin));
  gm.OnFail.RemoveKeyed(key(kFail));
  gm.OnRopeHint.RemoveKeyed(key(kHint));
  if (!plat::Scene::HasCurrent()) return;
  if (RopeHandleControl* hc = Controller()) {
    hc->OnLift.RemoveKeyed(key(kLift));
    hc->OnDown.RemoveKeyed(key(kDown));
    hc->OnMove.RemoveKeyed(key(kMove));
  }
  for (RuntimeRope* r : Ropes()) {
    r->OnArmed.RemoveKeyed(key(kArmed));
    r->OnRemoved.RemoveKeyed(key(kRemoved));
  }
}

void ScriptDriver::NoteWindow(const std::string& name, bool shown) {
  json j = Event(shown ? "window_shown" : "window_hidden");
  j["window"] = name;
  Emit(j.dump());
}

bool ScriptDriver::QuitRequested() const {
  return plat::Engine::HasCurrent() && plat::Engine::Current().QuitRequested();
}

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
  if (hooks_.frame) hooks_.frame();
  NoteWindowChanges();
  if (QuitRequested()) NoteQuit();
}

void ScriptDriver::StartUp() {
  if (plat::Engine::HasCurrent() && plat::Engine::Current().FrameCount() == 0) Frame();
}

void ScriptDriver::NoteWindowChanges() {
  // The window manager raises no events of its own; its open set is tiny, so the driver compares
  // it after every frame.
  if (!plat::gui::Root::HasCurrent()) return;
  std::vector<std::string> now = UiManager::Instance().GetAllOpenWindows();
  for (const auto& name : openWindows_)
    if (std::find(now.begin(), now.end(), name) == now.end()) NoteWindow(name, false);
  for (const auto& name : now)
    if (std::find(openWindows_.begin(), openWindows_.end(), name) == openWindows_.end()) NoteWindow(name, true);
  openWindows_ = std::move(now);
}

void ScriptDriver::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

void ScriptDriver::Wait(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrameTime))); }

bool ScriptDriver::Busy() const {
  RopeHandleControl* hc = Controller();
  if (hc && hc->IsAnimating()) return true;
  for (RuntimeRope* r : Ropes())
    if (r->IsArmed()) return true;
  return false;
}

void ScriptDriver::Settle(int maxFrames) {
  for (int i = 0; i < maxFrames && Busy(); ++i) Frame();
}

glm::vec2 ScriptDriver::PointScreen(int k) const {
  RopeHandleControl* hc = Controller();
  plat::Camera* cam = plat::Camera::Main();
  if (!hc || !cam || k < 0 || static_cast<std::size_t>(k) >= hc->points.size())
    throw ScriptError("point " + std::to_string(k) + ": no board or no main camera");
  glm::vec3 s = cam->WorldToScreenPoint(hc->points[static_cast<std::size_t>(k)]->transform().Position());
  return {s.x, s.y};
}

void ScriptDriver::TapPoint(int k) {
  glm::vec2 p = PointScreen(k);
  plat::Input::Current().PointerDown(p);
  Frame();
  plat::Input::Current().PointerUp(p);
  Frame();
  Settle();
}

void ScriptDriver::DragPoint(int k, int l) {
  glm::vec2 from = PointScreen(k);
  glm::vec2 to = PointScreen(l);
  plat::Input& in = plat::Input::Current();
  in.PointerDown(from);
  Frame();
  // Hold still until the lift is done, so the end follows the pointer from then on.
  for (int i = 0; i < 600 && Busy(); ++i) {
    in.PointerMove(from);
    Frame();
  }
  for (int i = 1; i <= kDragFrames; ++i) {
    in.PointerMove(from + (to - from) * (static_cast<float>(i) / kDragFrames));
    Frame();
  }
  in.PointerUp(to);
  Frame();
  Settle();
}

void ScriptDriver::Execute(const ScriptCommand& c) {
  const std::string where = "line " + std::to_string(c.line);
  switch (c.kind) {
    case ScriptCommand::Kind::TapPoint: TapPoint(c.a); break;
    case ScriptCommand::Kind::DragPoint: DragPoint(c.a, c.b); break;
    case ScriptCommand::Kind::Click:
      if (!hooks_.click) throw ScriptError(where + ": click \"" + c.text + "\": this run has no UI");
      if (!hooks_.click(c.text)) throw ScriptError(where + ": click \"" + c.text + "\": no such object in an open window");
      Frame();
      break;
    case ScriptCommand::Kind::KeyBack:
      plat::Input::Current().PressBackKey();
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
      m.method = c.text;
      if (c.hasArg) m.arg = c.arg;
      plat::HostBridge::Current().Post(std::move(m));
      Frame();
      break;
    }
    case ScriptCommand::Kind::Wait: Wait(c.seconds); break;
    case ScriptCommand::Kind::Frames: Frames(c.a); break;
  }
}

void ScriptDriver::Run(const std::vector<ScriptCommand>& commands) {
  StartUp();
  for (const auto& c : commands) {
    if (QuitRequested()) break;
    line_ = c.line;
    Execute(c);
  }
  if (QuitRequested()) NoteQuit();
  line_ = 0;
}

void ScriptDriver::RunText(const std::string& text, const std::string& origin) { Run(ParseScript(text, origin)); }

namespace {

// The recorded solution of a board from Config/Solutions.json (the level generator's, which picks
// among the shortest solutions one whose moves never wind two ropes round each other), when it
// exists and starts from the board as it was set up; none otherwise.
std::optional<std::vector<BoardMove>> RecordedSolution(bool challenge, int level, const BoardRules::Ends& ends,
                                                       int ropeCount) {
  auto text = plat::ReadResource("Config/Solutions", ".json");
  if (!text) return std::nullopt;
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("solutions") || !doc["solutions"].is_array()) return std::nullopt;
  for (const json& s : doc["solutions"]) {
    if (!s.is_object() || s.value("challenge", false) != challenge || s.value("level", -1) != level) continue;
    const json& start = s.value("start", json::array());
    if (!start.is_array() || static_cast<int>(start.size()) != ropeCount) return std::nullopt;
    for (int k = 0; k < ropeCount; ++k)
      if (!start[static_cast<std::size_t>(k)].is_number_integer() ||
          start[static_cast<std::size_t>(k)].get<int>() != ends[static_cast<std::size_t>(k)])
        return std::nullopt;
    std::vector<BoardMove> out;
    for (const json& m : s.value("moves", json::array())) {
      if (!m.is_object()) return std::nullopt;
      out.push_back({m.value("rope", -1), m.value("from", -1), m.value("to", -1)});
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Where each rope's end rests now (kOffBoard for ropes gone or unused).
BoardRules::Ends CurrentEnds(const RopeHandleControl& hc, int ropeCount) {
  BoardRules::Ends ends;
  ends.fill(BoardRules::kOffBoard);
  for (std::size_t p = 0; p < hc.points.size(); ++p) {
    auto* hp = hc.points[p]->GetComponent<HandlePoint>();
    int rope = hp && hp->handle ? RopeOfEnd(hc, hp->handle) : -1;
    if (rope >= 0 && rope < ropeCount) ends[static_cast<std::size_t>(rope)] = static_cast<int>(p);
  }
  return ends;
}

// The point of a rope that crosses nothing yet stayed (its contact test found it touching), or -1.
int HeldRopePoint(const BoardRules& rules, const BoardRules::Ends& ends) {
  auto crossing = rules.CrossingRopes(ends);
  for (int k = 0; k < rules.RopeCount(); ++k) {
    int p = ends[static_cast<std::size_t>(k)];
    if (p != BoardRules::kOffBoard && std::find(crossing.begin(), crossing.end(), k) == crossing.end()) return p;
  }
  return -1;
}

}  // namespace

std::string PlayLoadedBoard(ScriptDriver& driver, int& moves) {
  moves = 0;
  MyGameManager& gm = MyGameManager::Instance();
  RopeHandleControl* hc = gm.handleControl;
  int ropeCount = 0, type = 0, level = 0;
  if (gm.isChallengeLevel && gm.challengeLevelConfig) {
    ropeCount = gm.challengeLevelConfig->ropeNumber();
    type = gm.challengeLevelConfig->type();
    level = gm.challengeLevelConfig->level();
  } else if (gm.levelConfig) {
    ropeCount = gm.levelConfig->ropeNumber();
    type = gm.levelConfig->type();
    level = gm.levelConfig->level();
  }
  if (!hc || ropeCount < 2) return "unsolvable";
  BoardRules rules(ropeCount, type);
  auto plan = RecordedSolution(gm.isChallengeLevel, level, CurrentEnds(*hc, ropeCount), ropeCount);
  if (!plan) plan = rules.Solve(CurrentEnds(*hc, ropeCount));
  if (!plan) return "unsolvable";
  bool won = false, failed = false;
  plat::HandlerKey key = plat::HandlerKey::Slot(&moves, 1);
  gm.OnWin.AddKeyed(key, [&won] { won = true; });
  gm.OnFail.AddKeyed(key, [&failed] { failed = true; });
  // A player looks at the board while the ropes grow to their length and settle, and takes a
  // moment between moves; the ropes need both to swing clear of each other.
  driver.Wait(kLookAtBoard);
  for (const BoardMove& m : *plan) {
    if (won || failed) break;
    driver.TapPoint(m.from);
    driver.TapPoint(m.to);
    ++moves;
    driver.Wait(kBetweenMoves);
    // A rope that crosses nothing but was still touching at its contact test stays; a player
    // lifts its end and puts it back (a new landing, no step) until it goes.
    for (int retry = 0; retry < kReLandings && !won && !failed; ++retry) {
      int p = HeldRopePoint(rules, CurrentEnds(*hc, ropeCount));
      if (p < 0) break;
      driver.TapPoint(p);
      driver.TapPoint(p);
      driver.Wait(kBetweenMoves);
    }
  }
  // The last removals happen a solver step after the landing; a failure waits for them too.
  for (int i = 0; i < 180 && !won && !failed; ++i) driver.Frames(1);
  gm.OnWin.RemoveKeyed(key);
  gm.OnFail.RemoveKeyed(key);
  if (won) return "win";
  return failed ? "fail" : "stuck";
}

int RunAutoplay(int n, const DriverHooks& hooks) {
  ScriptDriver driver(hooks);
  return RunAutoplay(n, driver);
}

int RunAutoplay(int n, ScriptDriver& driver) {
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& gm = MyGameManager::Instance();
  // Right after the scene loads, start-up has not run yet: its first frame loads the level.
  for (int i = 0; i < 2 && !gm.levelConfig && !gm.challengeLevelConfig; ++i) driver.Frames(1);
  bool allWon = true;
  int played = 0;
  for (; played < n && !driver.QuitRequested(); ++played) {
    int level = gm.levelConfig ? gm.levelConfig->level() : info.currLevel();
    int moves = 0;
    std::string result = PlayLoadedBoard(driver, moves);
    json j;
    j["autoplay"] = true;
    j["level"] = level;
    j["result"] = result;
    j["moves"] = moves;
    driver.Emit(j.dump());
    // A board that was not won is skipped, as the main screen's skip button does, so one stuck
    // board does not hide the results of the ones after it.
    allWon = allWon && result == "win";
    // The win flow counts the level up; when no screen did it (no UI in this run), do it here.
    if (info.currLevel() == level) {
      info.SetCurrLevel(level + 1);
      info.SetPlayerLevel(info.playerLevel() + 1);
    }
    // The board part of the win window's restart; the screens (when there are any) are left as
    // the win left them, since autoplay reads results from the board alone.
    gm.LoadLevel(info.currLevel());
    driver.Frames(2);
  }
  return allWon && played == n ? 0 : 1;
}

}  // namespace snarlix_app
