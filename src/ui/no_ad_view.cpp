/*
 * Pressing the notice's button hides it at once, without animation.
 */
#include "ui/no_ad_view.h"

void NoADView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnSure").onClick, &NoADView::OnSure);
}

void NoADView::OnShown() { UiBase::OnShown(); }

void NoADView::OnSure() { HideImmediately(); }
