/*
 * Picks a random unowned skin on each showing, keeps it in id and isSkin, and unlocks it when the
 * video's callback runs. OnShown decodes what GetRandomID encoded, and OnGet relies on the two
 * fields set there. After the unlock the window stays open with groupGoOn in place of groupGet,
 * until OnGoOn closes it.
 */
#include "ui/gift_view.h"

#include <string>
#include <vector>

#include "platform/engine/random.h"
#include "platform/gui/package.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

void GiftView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnGet").onClick, &GiftView::OnGet);
  Bind(Btn("btnGoOn").onClick, &GiftView::OnGoOn);
  Bind(Btn("btnNo").onClick, &GiftView::OnGoOn);
}

int GiftView::GetRandomID() {
  MyGameInfo& info = MyGameInfo::Instance();
  std::vector<int> codes;
  for (int j = 0; j <= 4; ++j)
    if (!info.HaveSkin(std::to_string(j))) codes.push_back(j * 10);
  for (int i = 0; i <= 5; ++i)
    if (!info.HavePin(std::to_string(i))) codes.push_back(i * 100);
  if (codes.empty()) return 0;
  return codes[static_cast<std::size_t>(plat::RandomRange(0, static_cast<int>(codes.size())))];
}

void GiftView::OnShown() {
  UiBase::OnShown();
  plat::gui::GButton& no = Btn("btnNo");
  no.SetVisible(false);
  Group("groupGoOn").SetVisible(false);
  Group("groupGet").SetVisible(true);
  const int code = GetRandomID();
  if (code == 0) {
    HideImmediately();
    return;
  }
  std::string icon;
  // Rope codes end at 40 and nonzero pin codes begin at 100, so 30 gives id 3 and rope_4, while
  // 300 gives id 3 and pin_4.
  if (code < 100) {
    isSkin = true;
    id = code / 10;
    icon = "rope_" + std::to_string(id + 1);
  } else {
    isSkin = false;
    id = code / 100;
    icon = "pin_" + std::to_string(id + 1);
  }
  Loader("loderGift").SetUrl(plat::gui::PackageRegistry::ItemUrl(PanelName(), icon));
  // The decline button appears only when this three-second tween completes.
  no.TweenFade(1.0f, 3.0f)->OnComplete([&no] { no.SetVisible(true); });
}

void GiftView::OnHide() { UiBase::OnHide(); }

void GiftView::OnGet() {
  AdControl::Instance().ShowRwAd("skin_video", ForThisShowing("the gift's video", [this] {
    Group("groupGoOn").SetVisible(true);
    Group("groupGet").SetVisible(false);
    MyGameInfo& info = MyGameInfo::Instance();
    // Unlocking and putting on the skin are committed as one step.
    auto step = MyGameInfo::BeginStep();
    if (isSkin) {
      info.UnlockSkin(std::to_string(id));
      info.SetCurrSkin(id);
    } else {
      info.UnlockPin(std::to_string(id));
      info.SetCurrPin(id);
    }
    step.Commit();
  }));
}

void GiftView::OnGoOn() {
  HideImmediately();
  AdControl::Instance().ShowMessageAd("msg", 0, 0);
  AdControl::Instance().HideBanner();
}
