#include "chooser.h"

#include <algorithm>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "rules/board_rules.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/scene/game_object.h"

namespace randplay {

namespace {

constexpr int kPoints = 6;

struct Board {
  int ropes = 0, type = 0;
  BoardRules::Ends ends{};
};

// The loaded board as the rules see it, or none while there is nothing to play.
std::optional<Board> LoadedBoard() {
  MyGameManager& gm = MyGameManager::Instance();
  RopeHandleControl* hc = gm.handleControl;
  if (!hc) return std::nullopt;
  Board b;
  if (gm.isChallengeLevel && gm.challengeLevelConfig) {
    b.ropes = gm.challengeLevelConfig->ropeNumber();
    b.type = gm.challengeLevelConfig->type();
  } else if (gm.levelConfig) {
    b.ropes = gm.levelConfig->ropeNumber();
    b.type = gm.levelConfig->type();
  } else {
    return std::nullopt;
  }
  b.ends.fill(BoardRules::kOffBoard);
  for (std::size_t p = 0; p < hc->points.size(); ++p) {
    auto* hp = hc->points[p]->GetComponent<HandlePoint>();
    if (!hp || !hp->handle) continue;
    for (std::size_t r = 0; r < hc->ends.size() && static_cast<int>(r) < b.ropes; ++r)
      if (hc->ends[r] == hp->handle) b.ends[r] = static_cast<int>(p);
  }
  return b;
}

}  // namespace

std::vector<Step> Chooser::SolutionMove() {
  auto board = LoadedBoard();
  RopeHandleControl* hc = MyGameManager::Instance().handleControl;
  if (!board || (hc && hc->LiftedEnd())) return {};
  BoardRules rules(board->ropes, board->type);
  if (!rules.IsValid(board->ends) || BoardRules::IsClear(board->ends)) return {};
  auto plan = rules.Solve(board->ends);
  if (!plan || plan->empty()) return {};
  const BoardMove& m = plan->front();
  Step from{Step::Kind::TapPoint, m.from};
  Step to{Step::Kind::TapPoint, m.to};
  // A player waits for the lift before the second tap.
  return {from, Step{Step::Kind::Frames, Uniform(12, 20)}, to, Step{Step::Kind::Frames, Uniform(20, 40)}};
}

Step Chooser::HostAnswer() {
  Step s{Step::Kind::Host, 1};
  int r = Uniform(0, 99);
  if (r < 55) s.text = "AdCompleteCallback";
  else if (r < 70) s.text = "AdCompleteCallback", s.a = 2;  // twice
  else if (r < 82) s.text = "AdCloseCallback";
  else if (r < 92) s.text = "AdErrorCallback";
  else if (r < 96) s.text = "AdIntCompleteCallback";
  else s.text = "AdNoAdCallback";  // the host's no-ads notice, which may come at any moment
  return s;
}

std::vector<Step> Chooser::Progress(const Session& s) {
  // What moves a player on: the board's next move, the start button, or a button of the window
  // on top (the result windows, the chest and the gift have little else).
  if (auto m = SolutionMove(); !m.empty() && s.TopWindow() == "MainView") return m;
  std::vector<std::string> objects = s.TouchableObjects();
  const std::string top = s.TopWindow();
  if (top == "MainView") {
    if (std::find(objects.begin(), objects.end(), "MainView/btnStart") != objects.end())
      return {Step{Step::Kind::TapObject, 0, 0, "MainView/btnStart"}, Step{Step::Kind::Frames, 30}};
    return {};
  }
  std::vector<std::string> buttons;
  for (const auto& o : objects)
    if (o.rfind(top + "/", 0) == 0 && !s.IsListItem(o)) buttons.push_back(o);
  if (buttons.empty()) return {Step{Step::Kind::Frames, Uniform(20, 90)}};
  return {Step{Step::Kind::TapObject, 0, 0, buttons[static_cast<std::size_t>(Uniform(0, static_cast<int>(buttons.size()) - 1))]},
          Step{Step::Kind::Frames, Uniform(5, 40)}};
}

std::string Chooser::SomeObject(const Session& s) {
  // A window first, then one of its buttons or, less often, one of its list items: the level
  // path's twenty items must not drown the start button.
  std::vector<std::string> objects = s.TouchableObjects();
  if (objects.empty()) return "";
  std::vector<std::string> windows;
  for (const auto& o : objects) {
    std::string w = o.substr(0, o.find('/'));
    if (std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
  }
  const std::string window = windows[static_cast<std::size_t>(Uniform(0, static_cast<int>(windows.size()) - 1))];
  std::vector<std::string> buttons, items;
  for (const auto& o : objects) {
    if (o.rfind(window + "/", 0) != 0) continue;
    (s.IsListItem(o) ? items : buttons).push_back(o);
  }
  std::vector<std::string>& pool = items.empty() || (!buttons.empty() && Chance(0.75)) ? buttons : items;
  return pool[static_cast<std::size_t>(Uniform(0, static_cast<int>(pool.size()) - 1))];
}

Step Chooser::SomeFrames() {
  // Mostly short gaps (input during animations), sometimes long enough for timers to end.
  int r = Uniform(0, 9);
  return Step{Step::Kind::Frames, r < 6 ? Uniform(1, 10) : r < 9 ? Uniform(20, 70) : Uniform(120, 240)};
}

std::vector<Step> Chooser::Next(const Session& s) {
  // The exit window's yes button ends the process; the player starts the game again.
  if (s.Quit()) return {Step{Step::Kind::Restart}};
  if (s.Paused()) {
    // In the background nothing runs; the player comes back (or the process is restarted).
    if (Chance(0.85)) return {Step{Step::Kind::Resume}};
    if (Chance(0.5)) return {Step{Step::Kind::Restart}};
  }
  const bool android = s.Def().android;
  if (Chance(focus_)) {
    if (auto p = Progress(s); !p.empty()) return p;
  }
  for (;;) {
    int r = Uniform(0, 999);
    if (r < 300) {
      if (auto m = SolutionMove(); !m.empty()) return m;
      continue;
    }
    if (r < 420) return {Step{Step::Kind::TapPoint, Uniform(0, kPoints - 1)}};
    if (r < 460) {
      int a = Uniform(0, kPoints - 1), b = Uniform(0, kPoints - 1);
      return {Step{Step::Kind::DragPoint, a, b}};
    }
    if (r < 700) {
      std::string path = SomeObject(s);
      if (path.empty()) continue;
      Step t{Step::Kind::TapObject};
      t.text = path;
      return {t};
    }
    if (r < 715) return {Step{Step::Kind::KeyBack}};
    if (r < 725) return {Step{Step::Kind::Pause}};
    if (r < 800) {
      if (android) return {HostAnswer()};
      continue;
    }
    if (r < 995) return {SomeFrames()};
    return {Step{Step::Kind::Restart}};
  }
}

}  // namespace randplay
