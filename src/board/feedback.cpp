#include "board/feedback.h"

#include "player/ad_control.h"
#include "player/my_game_info.h"

bool IsVibratorOn() { return MyGameInfo::Instance().IsVibrator() == 1; }

void ShakeIfVibratorOn() {
  if (IsVibratorOn()) AdControl::Instance().CallShake();
}

glm::vec4 RopeColor(int ropeId) {
  const auto& colors = MyGameInfo::Instance().ropeColors;
  if (ropeId < 0 || static_cast<std::size_t>(ropeId) >= colors.size()) return glm::vec4(1.0f);
  return colors[static_cast<std::size_t>(ropeId)];
}
