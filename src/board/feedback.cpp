/*
 * Answers each call from the current settings, keeping no copy, so a changed setting shows at the
 * next call.
 */
#include "board/feedback.h"

#include "player/ad_control.h"
#include "player/my_game_info.h"

bool IsVibratorOn() { return MyGameInfo::Instance().IsVibrator() == 1; }

void ShakeIfVibratorOn() {
  if (IsVibratorOn()) AdControl::Instance().CallShake();
}

bool IsColourSafeOn() { return MyGameInfo::Instance().IsColourSafe() == 1; }

// Id 3 gives 4; ids 4 and -1 give 0, as with the look off.
int RopeMark(int ropeId) { return IsColourSafeOn() && ropeId >= 0 && ropeId < 4 ? ropeId + 1 : 0; }

glm::vec4 RopeColor(int ropeId) {
  const MyGameInfo& info = MyGameInfo::Instance();
  // An id past this palette's end falls through to the ordinary table, then to white.
  if (IsColourSafeOn() && ropeId >= 0 && static_cast<std::size_t>(ropeId) < info.colourSafeRopeColors.size())
    return info.colourSafeRopeColors[static_cast<std::size_t>(ropeId)];
  const auto& colors = info.ropeColors;
  if (ropeId < 0 || static_cast<std::size_t>(ropeId) >= colors.size()) return glm::vec4(1.0f);
  return colors[static_cast<std::size_t>(ropeId)];
}
