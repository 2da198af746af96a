// Sets the game module up: registers its component types with the scene loader (MainGame, Gang,
// Hint, CameraManager, so assets/scenes/board.json and Prefabs/Hint can name them) and registers
// the level manager where the modules below it report to it (the board's end lifts and rope
// removals, the progress store's skin changes). Safe to call more than once.
#pragma once

void RegisterGameModule();
