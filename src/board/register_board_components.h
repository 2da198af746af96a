// Registers the board's component types (and the level manager's scene helpers: Hint, Gang,
// CameraManager) with the scene loader, so assets/scenes/board.json and Prefabs/Hint can name
// them. Safe to call more than once.
#pragma once

void RegisterBoardComponents();
