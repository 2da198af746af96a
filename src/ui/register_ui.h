// Sets the UI module up: registers the game's windows and panels (ui/ui_windows.h), and the window
// manager and the panel manager as the screens that the modules below open windows through
// (platform/gui/screens.h). Safe to call more than once.
#pragma once

void RegisterUiModule();
