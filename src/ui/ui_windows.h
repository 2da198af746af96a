// The windows and panels of this game, registered by the names the game opens them with.
#pragma once

// Fills UiClassRegistry with every window and panel class of the game; safe to call more than
// once. RegisterUiModule calls it.
void RegisterUiWindows();
