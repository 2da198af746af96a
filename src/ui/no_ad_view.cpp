#include "ui/no_ad_view.h"

void NoADView::OnInit() {
  UiBase::OnInit();
  Btn("btnSure").onClick.Add(this, &NoADView::OnSure);
}

void NoADView::OnShown() { UiBase::OnShown(); }

void NoADView::OnSure() { HideImmediately(); }
