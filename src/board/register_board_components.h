// Registers the board's component types with the scene loader, so assets/scenes/board.json can
// name them. Safe to call more than once.
#pragma once

void RegisterBoardComponents();
