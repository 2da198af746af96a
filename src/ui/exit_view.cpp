#include "ui/exit_view.h"

#include "platform/engine/engine.h"
#include "player/ad_control.h"

void ExitView::OnInit() {
  UiBase::OnInit();
  // Leaving needs no window state, so one shared handler serves.
  Bind(Btn("btnYes").onClick, &ExitView::OnYes);
  Bind(Btn("btnNo").onClick, &ExitView::OnNo);
}

void ExitView::OnYes() { QuitApplication(); }

void ExitView::OnNo() { HideImmediately(); }

void QuitApplication() {
  AdControl::Instance().Quit();
  // On Android the host ends the activity; on the desktop (and headless) the frame loop stops
  // at the end of this frame and main() returns normally.
  plat::Engine::Current().RequestQuit();
}
