// Small bridges from the board to the player's settings: the rope colour table and the
// vibration switch.
#pragma once

#include <glm/vec4.hpp>

// One vibration through the host, when the player switched vibration on.
void ShakeIfVibratorOn();
bool IsVibratorOn();
// The colour of rope id (the progress store's table, or its colour-safe palette when that setting
// is on); white for an id outside it.
glm::vec4 RopeColor(int ropeId);
bool IsColourSafeOn();
// The pattern a rope wears in the colour-safe look: rope id + 1 (wide bands, dots, pairs of thin rings,
// a spiral), 0 when the look is off. The renderer reads it as the material's "_SafeMark".
int RopeMark(int ropeId);
