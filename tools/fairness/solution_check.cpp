#include "tools/fairness/solution_check.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/game_app.h"
#include "tests/board/board_world.h"
#include "tools/fairness/board_player.h"
#include "tools/levelgen/rest_shape.h"

namespace fairness {

namespace {

// The scratch level for boards of this size: 1, 2 for two short and long ropes, 3, 4 for three...
int SlotLevel(int ropeCount, int type) { return 1 + 2 * (ropeCount - 2) + type; }

// The shape the scratch level names for rope k: the one its table row was written with.
levelgen::RestShapeKey SlotShape(int ropeCount, int type, int rope) { return {type, rope, ropeCount, rope, rope}; }

std::vector<boardtest::BoardSetup> Slots() {
  std::vector<boardtest::BoardSetup> slots;
  for (int n = 2; n <= BoardRules::kMaxRopes; ++n)
    for (int type = 0; type < 2; ++type) {
      boardtest::BoardSetup slot;
      slot.level = SlotLevel(n, type);
      slot.type = type;
      for (int k = 0; k < n; ++k) slot.points.push_back(k);
      slots.push_back(slot);
    }
  return slots;
}

}  // namespace

SolutionCheck::SolutionCheck() : assets_(std::make_unique<boardtest::TestAssets>(Slots())) {
  static const bool registered = (snarlix_app::RegisterAllComponents(), true);
  (void)registered;
  world_ = std::make_unique<boardtest::BoardWorld>(assets_->Dir());
  world_->Start(1);
}

SolutionCheck::~SolutionCheck() = default;

bool SolutionCheck::PlaysThrough(const levelgen::Board& board, const std::vector<BoardMove>& solution) {
  for (int k = 0; k < board.ropeCount; ++k) {
    const std::filesystem::path file =
        std::filesystem::path(assets_->Dir()) / (SlotShape(board.ropeCount, board.type, k).ResourcePath() + ".json");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << levelgen::RestShapeJson(levelgen::BuildRestShape(board.Shape(k)));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
  ShippedBoard shipped;
  shipped.level = SlotLevel(board.ropeCount, board.type);
  shipped.board = board;
  shipped.solution = solution;
  // A normal player on a fast machine and a fast player on a slow one: the two ends of what the
  // fairness figures cover. A wound pair pulled about by a quick carry and stepped in bursts of
  // six is where a board that plays through at the first can still let a rope go at the second.
  struct Setting {
    Pace pace;
    float frameTime;
  };
  for (const Setting& s : {Setting{NormalPace(), 1.0f / 60.0f}, Setting{FastPace(), 1.0f / 10.0f}}) {
    world_->frameTime = s.frameTime;
    const Tally t = BoardPlayer(*world_).PlaySolution(shipped, s.pace);
    if (t.won != 1 || t.freedLeft != t.freedUnwound || t.woundStayed != t.wound) return false;
  }
  return true;
}

}  // namespace fairness
