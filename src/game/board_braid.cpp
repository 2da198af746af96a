/*
 * Guards the optional braid so that callers need not know whether one exists: without it, changes
 * are ignored and no rope is exempt from holding.
 */
#include "game/board_braid.h"

#include <stdexcept>
#include <string>

#include "platform/engine/log.h"

void BoardBraid::Reset(const std::vector<std::vector<glm::vec3>>& shapes) {
  braid_ = RopeBraid::FromShapes(shapes);
  if (!braid_) plat::Log("BoardBraid: the rest shapes cross three ropes at one point; every contact holds");
}

void BoardBraid::Carry(const BoardRules::Ends& ends, const BoardMove& move) {
  if (!braid_ || move.from == move.to) return;
  braid_->Carry(ends, move);
}

void BoardBraid::Remove(int rope) {
  if (braid_) braid_->Remove(rope);
}

unsigned BoardBraid::NotHolding(int rope) {
  if (!braid_ || !(braid_->OnBoard() & (1u << rope))) return 0;
  try {
    // In the result, bit k stands for rope k. A logic_error drops the braid, so later calls return
    // 0 at the first check.
    return braid_->AcrossWrap(rope);
  } catch (const std::logic_error& e) {
    Drop(e.what());
    return 0;
  }
}

void BoardBraid::Drop(const char* why) {
  plat::Log(std::string("BoardBraid: ") + why + "; every contact holds for the rest of this board");
  braid_.reset();
}
