// The board part of the autoplay: a board played by its solution through the real input path.
#include "app/autoplay.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "board/handle_point.h"
#include "board/rope_handle_control.h"
#include "rules/board_rules.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/engine/resources.h"
#include "platform/scene/game_object.h"
#include "player/my_game_info.h"

namespace snarlix_app {

using nlohmann::json;

namespace {

constexpr float kLookAtBoard = 2.5f;
constexpr float kBetweenMoves = 0.5f;

// A move of a plan and, for a recorded one, the ropes meant to be on the board after its landing
// (a rope wound round another stays though it crosses nothing), when the plan says.
struct PlannedMove {
  BoardMove move;
  std::optional<unsigned> onBoard;  // mask by rope id
};

// The recorded solution of a board from Config/Solutions.json (the level generator's shortest
// solution as the ropes play it), when it exists and starts from the board as it was set up; none
// otherwise.
std::optional<std::vector<PlannedMove>> RecordedSolution(bool challenge, int level, const BoardRules::Ends& ends,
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
    std::vector<PlannedMove> out;
    for (const json& m : s.value("moves", json::array())) {
      if (!m.is_object()) return std::nullopt;
      PlannedMove p{{m.value("rope", -1), m.value("from", -1), m.value("to", -1)}, std::nullopt};
      if (m.contains("onBoard") && m["onBoard"].is_array()) {
        unsigned mask = 0;
        for (const json& id : m["onBoard"])
          if (id.is_number_integer() && id.get<int>() >= 0 && id.get<int>() < BoardRules::kMaxRopes) mask |= 1u << id.get<int>();
        p.onBoard = mask;
      }
      out.push_back(p);
    }
    return out;
  }
  return std::nullopt;
}

// Where each rope's end rests now (kOffBoard for ropes gone or unused).
BoardRules::Ends CurrentEnds(const RopeHandleControl& hc, int ropeCount) {
  BoardRules::Ends ends;
  ends.fill(BoardRules::kOffBoard);
  for (std::size_t p = 0; p < hc.points.size(); ++p) {
    auto* hp = hc.points[p]->GetComponent<HandlePoint>();
    int rope = hp && hp->handle ? hc.RopeOfEnd(hp->handle) : -1;
    if (rope >= 0 && rope < ropeCount) ends[static_cast<std::size_t>(rope)] = static_cast<int>(p);
  }
  return ends;
}

// The point of a rope that crosses nothing yet stayed (its contact test found it touching) and is
// not meant to stay (wound round another, per the plan), or -1.
int HeldRopePoint(const BoardRules& rules, const BoardRules::Ends& ends, std::optional<unsigned> meantToStay) {
  auto crossing = rules.CrossingRopes(ends);
  for (int k = 0; k < rules.RopeCount(); ++k) {
    int p = ends[static_cast<std::size_t>(k)];
    if (meantToStay && (*meantToStay & (1u << k))) continue;
    if (p != BoardRules::kOffBoard && std::find(crossing.begin(), crossing.end(), k) == crossing.end()) return p;
  }
  return -1;
}

}  // namespace

std::string PlayLoadedBoard(ScriptDriver& driver, int& moves) {
  int putBacks = 0;
  return PlayLoadedBoard(driver, moves, putBacks, AutoplayDef{}.putBacks);
}

std::string PlayLoadedBoard(ScriptDriver& driver, int& moves, int& putBacks, int maxPutBacks) {
  moves = 0;
  putBacks = 0;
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
  if (!plan) {
    const auto solved = rules.Solve(CurrentEnds(*hc, ropeCount));
    if (!solved) return "unsolvable";
    plan.emplace();
    for (const BoardMove& m : *solved) plan->push_back({m, std::nullopt});
  }
  bool won = false, failed = false;
  const plat::Connection onWin = gm.OnWin.Connect([&won] { won = true; });
  const plat::Connection onFail = gm.OnFail.Connect([&failed] { failed = true; });
  // A player looks at the board while the ropes grow to their length and settle, and takes a
  // moment between moves; the ropes need both to swing clear of each other.
  driver.Wait(kLookAtBoard);
  for (const auto& [m, onBoard] : *plan) {
    if (won || failed) break;
    driver.TapPoint(m.from);
    driver.TapPoint(m.to);
    ++moves;
    driver.Wait(kBetweenMoves);
    // A rope that crosses nothing but was still touching at its contact test stays; a player
    // lifts its end and puts it back (a new landing, no step) until it goes.
    for (int retry = 0; retry < maxPutBacks && !won && !failed; ++retry) {
      int p = HeldRopePoint(rules, CurrentEnds(*hc, ropeCount), onBoard);
      if (p < 0) break;
      ++putBacks;
      driver.TapPoint(p);
      driver.TapPoint(p);
      driver.Wait(kBetweenMoves);
    }
  }
  // The last removals happen a solver step after the landing; a failure waits for them too.
  for (int i = 0; i < 180 && !won && !failed; ++i) driver.Frames(1);
  if (won) return "win";
  return failed ? "fail" : "stuck";
}

}  // namespace snarlix_app
