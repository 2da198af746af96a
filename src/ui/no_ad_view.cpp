#include "ui/no_ad_view.h"

REGISTER_UI_WINDOW(NoADView);

void NoADView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnSure").onClick, &NoADView::OnSure);
}

void NoADView::OnShown() { UiBase::OnShown(); }

void NoADView::OnSure() { HideImmediately(); }
