// Sets the UI module up: registers the window manager and the panel manager as the screens that
// the modules below open windows through (platform/gui/screens.h). Safe to call more than once.
#pragma once

void RegisterUiModule();
