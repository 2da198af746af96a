// Small bridges from the board to the player's settings: the rope colour table and the
// vibration switch.
#pragma once

#include <glm/vec4.hpp>

// One vibration through the host, when the player switched vibration on.
void ShakeIfVibratorOn();
bool IsVibratorOn();
// The colour of rope id (the progress store's table); white for an id outside it.
glm::vec4 RopeColor(int ropeId);
