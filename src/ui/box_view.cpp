#include "ui/box_view.h"

#include <string>
#include <vector>

#include "platform/engine/random.h"
#include "platform/gui/package.h"
#include "platform/pool/effect_pool.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"
#include "ui/ui_manager.h"

namespace {

std::string Url(const std::string& item) { return plat::gui::PackageRegistry::ItemUrl("MainPanel", item); }

std::string N(const char* name, int n) { return name + std::to_string(n); }

}  // namespace

void BoxView::OnInit() {
  UiBase::OnInit();
  pool = plat::EffectPool::Find("Effects");
  Bind(Btn("btnGet").onClick, &BoxView::OnGet);
  Bind(Btn("btnNo").onClick, &BoxView::OnNo);
  Bind(Btn("btnDouble").onClick, &BoxView::OnDouble);
  // Each chest button carries its number; the three handlers differ only in it.
  for (int n = 1; n <= 3; ++n)
    Bind(Btn(N("btn", n)).onClick, [this, n] { OnClick(n); });
  Bind(Btn("btnClose").onClick, &BoxView::OnNo);
  for (int n = 1; n <= 3; ++n) {
    plat::GameObject* effect = pool ? &pool->Spawn("effect_baoxiangxx", glm::vec3(0), glm::vec3(0)) : nullptr;
    chestEffects_[static_cast<std::size_t>(n - 1)] = effect;
    Graph(N("holder", n)).SetWrapTarget(effect);
  }
}

void BoxView::OnShown() {
  UiBase::OnShown();
  Group("addKeyGroup").SetVisible(false);
  for (int n = 1; n <= 3; ++n) {
    Img(N("imgOpen", n)).SetVisible(false);
    Img(N("imgGlow", n)).SetVisible(false);
    Loader(N("loder", n)).SetVisible(false);
    Txt(N("txt", n)).SetVisible(false);
    plat::gui::GButton& chest = Btn(N("btn", n));
    chest.SetTouchable(true);
    chest.SetVisible(true);
    // A chest opened on an earlier visit still shows its spent smoke; closed chests sparkle.
    Graph(N("holder", n)).SetWrapTarget(chestEffects_[static_cast<std::size_t>(n - 1)]);
  }
  Group("allGroup").SetVisible(false);
  curBoxId = plat::RandomRange(0, 3);
  openNum = 0;
  allGolds = 0;
}

void BoxView::OnHide() { UiBase::OnHide(); }

void BoxView::OnClick(int n) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.keys() <= 0) {
    videoId = n;
    OnGet();
    return;
  }
  // The key and the prize it opens are one step of the store.
  auto step = MyGameInfo::BeginStep();
  info.SetKeys(0);
  openNum += 1;
  Btn(N("btn", n)).SetVisible(false);
  Img(N("imgOpen", n)).SetVisible(true);
  Img(N("imgGlow", n)).SetVisible(true);
  plat::gui::GLoader& prize = Loader(N("loder", n));
  prize.SetVisible(true);
  if (n == curBoxId + 1) {
    const int g = GetRandomID();
    if (g > 0) {
      prize.SetUrl(Url("gang_" + std::to_string(g + 1)));
      info.UnlockGang(std::to_string(g));
    } else {
      // Every bar skin is owned: the chest opens empty rather than showing an icon left over
      // from an earlier visit, which would promise a prize that is not given.
      prize.Clear();
    }
  } else {
    const int gold = plat::RandomRange(50, 150);
    allGolds += gold;
    prize.SetUrl(Url("coins03"));
    plat::gui::GTextField& amount = Txt(N("txt", n));
    amount.SetVisible(true);
    amount.SetText(std::to_string(gold));
    info.SetGolds(plat::SaturatingAdd(info.Golds(), gold));
  }
  step.Commit();
  if (openNum < 3) {
    Group("addKeyGroup").SetVisible(true);
    Group("haveKey").SetVisible(false);
    plat::gui::GButton& no = Btn("btnNo");
    no.SetVisible(false);
    no.TweenFade(1.0f, 3.0f)->OnComplete([&no] { no.SetVisible(true); });
  } else {
    Group("allGroup").SetVisible(true);
  }
  if (pool) {
    plat::GameObject& smoke = pool->Spawn("effect_yan", glm::vec3(0), glm::vec3(0));
    pool->Despawn(smoke, 2.0f);
    Graph(N("holder", n)).SetWrapTarget(&smoke);
  }
}

int BoxView::GetRandomID() {
  MyGameInfo& info = MyGameInfo::Instance();
  std::vector<int> missing;
  for (int id = 0; id <= 6; ++id)
    if (!info.HaveGang(std::to_string(id))) missing.push_back(id);
  if (missing.empty()) return 0;
  return missing[static_cast<std::size_t>(plat::RandomRange(0, static_cast<int>(missing.size())))];
}

void BoxView::OnGet() {
  AdControl::Instance().ShowRwAd("key_video", ForThisShowing("the key video", [this] {
    // The key the video gives and the chest it opens at once are one step.
    auto step = MyGameInfo::BeginStep();
    MyGameInfo::Instance().SetKeys(1);
    Group("addKeyGroup").SetVisible(false);
    Group("haveKey").SetVisible(true);
    if (videoId != -1) {
      // A chest remembered on an earlier visit may have been opened with a key since; it must
      // not pay twice.
      if (Btn(N("btn", videoId)).Visible()) OnClick(videoId);
      videoId = -1;
    }
    step.Commit();
  }));
  AdControl::Instance().SendEvent("key", std::to_string(MyGameInfo::Instance().playerLevel()));
}

void BoxView::OnDouble() {
  AdControl::Instance().ShowRwAd("box_fb_video", ForThisShowing("the double video", [this] {
    MyGameInfo& info = MyGameInfo::Instance();
    info.SetGolds(plat::SaturatingAdd(info.Golds(), allGolds));
    OnNo();
  }));
}

void BoxView::OnNo() {
  HideImmediately();
  UiManager::Instance().ShowWind("WinView");
}
