#include "ui/shop_view.h"

#include <string>

#include "game/camera_manager.h"
#include "platform/engine/random.h"
#include "platform/gui/package.h"
#include "platform/scene/scene.h"
#include "player/ad_control.h"
#include "player/my_game_info.h"

namespace {

enum Tab { kRopes = 0, kPins = 1, kBars = 2 };

// What the three tabs differ in; the ids of a tab are 0 .. count - 1.
struct TabInfo {
  int count;
  const char* iconPrefix;
  int videoItem;
  int drawCandidates;  // ids 0 .. drawCandidates - 1 take part in a random draw
};

constexpr TabInfo kTabs[] = {{5, "rope_", 4, 4}, {6, "pin_", 5, 5}, {7, "gang_", 6, 0}};

const TabInfo& Info(int tab) { return kTabs[tab >= kRopes && tab <= kBars ? tab : kRopes]; }

bool Owned(int tab, int id) {
  MyGameInfo& info = MyGameInfo::Instance();
  const std::string key = std::to_string(id);
  if (tab == kPins) return info.HavePin(key);
  if (tab == kBars) return info.HaveGang(key);
  return info.HaveSkin(key);
}

int Selected(int tab) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (tab == kPins) return info.currPin();
  if (tab == kBars) return info.currGang();
  return info.currSkin();
}

// Putting an item on re-skins the board through the progress store's setters.
void Select(int tab, int id) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (tab == kPins) info.SetCurrPin(id);
  else if (tab == kBars) info.SetCurrGang(id);
  else info.SetCurrSkin(id);
}

void Unlock(int tab, int id) {
  MyGameInfo& info = MyGameInfo::Instance();
  const std::string key = std::to_string(id);
  if (tab == kPins) info.UnlockPin(key);
  else if (tab == kBars) info.UnlockGang(key);
  else info.UnlockSkin(key);
}

void UnlockAndSelect(int tab, int id) {
  auto step = MyGameInfo::BeginStep();
  Unlock(tab, id);
  Select(tab, id);
  step.Commit();
}

CameraManager* Camera() { return plat::Scene::Current().FindObjectOfType<CameraManager>(); }

std::string Url(const std::string& item) { return plat::gui::PackageRegistry::ItemUrl("MainPanel", item); }

}  // namespace

void ShopView::OnInit() {
  UiBase::OnInit();
  Bind(Btn("btnClose").onClick, &ShopView::OnClose);
  Bind(Btn("btnUnlock").onClick, &ShopView::OnUnlock);
  Bind(Btn("btnVideo").onClick, &ShopView::OnVideo);
  list = &List("list");
  list->itemRenderer = [this](int index, plat::gui::GComponent* item) { OnItemRender(index, item); };
  Bind(list->onClickItem, &ShopView::OnClickItem);
  // OnChange sizes the list, so the list is taken first.
  Bind(Ctrl("type").onChanged, &ShopView::OnChange);
  Ctrl("type").SetSelectedIndex(0);
  Txt("txtUnlock").SetText(std::to_string(kDrawPrice));
  Txt("txtVideo").SetText(std::to_string(kVideoGold));
  currLockList.clear();
}

void ShopView::OnShown() {
  UiBase::OnShown();
  // The tab is kept: the shop reopens where it was left.
  OnChange();
  Refresh();
}

void ShopView::OnHide() {
  UiBase::OnHide();
  // The main screen's shop button also closes the shop (through the window manager, not
  // OnClose); the board must not stay in a close-up with rope input blocked.
  if (CameraManager* camera = Camera()) camera->SetGameView();
}

void ShopView::OnChange() {
  currSelectedIndex = Ctrl("type").SelectedIndex();
  const TabInfo& tab = Info(currSelectedIndex);
  list->SetNumItems(tab.count);
  CameraManager* camera = Camera();
  if (currSelectedIndex == kPins) {
    if (camera) camera->SetPinView();
  } else if (currSelectedIndex == kBars) {
    if (camera) camera->SetBarView();
  } else if (camera) {
    camera->SetSkinView();
  }
  // The bar tab leaves the draw and video groups alone; the package hides them on that page.
  if (currSelectedIndex == kBars) return;
  int owned = 0;
  for (int id = 0; id < tab.count; ++id) owned += Owned(currSelectedIndex, id) ? 1 : 0;
  const bool anyLocked = owned != tab.count;
  Group("n4").SetVisible(anyLocked);
  Group("n7").SetVisible(anyLocked);
}

void ShopView::OnItemRender(int index, plat::gui::GComponent* item) {
  const int id = index;
  const TabInfo& tab = Info(currSelectedIndex);
  plat::gui::GObject& tick = item->Child("imgPitch");
  plat::gui::GLoader& icon = *item->Child("n2").AsLoader();
  if (Owned(currSelectedIndex, id)) {
    tick.SetVisible(false);
    icon.SetUrl(Url(tab.iconPrefix + std::to_string(id + 1)));
    if (id == Selected(currSelectedIndex)) tick.SetVisible(true);
  } else {
    icon.SetUrl(Url(id == tab.videoItem ? "videoIcon" : "iconDefult"));
    tick.SetVisible(false);
  }
}

void ShopView::Refresh() {
  for (int i = 0; i < list->NumItems(); ++i) OnItemRender(i, list->ItemAt(i));
}

void ShopView::OnClickItem(int /*index*/, plat::gui::GComponent* item) {
  const int id = list->GetChildIndex(item);
  if (id < 0) return;
  if (Owned(currSelectedIndex, id)) {
    Select(currSelectedIndex, id);
    Refresh();
  } else if (id == Info(currSelectedIndex).videoItem) {
    OnVideoIcon(id);
  }
}

void ShopView::OnVideoIcon(int index) {
  // A late answer still belongs to the tab the video was asked for.
  const int tab = currSelectedIndex;
  AdControl::Instance().ShowRwAd("shop_skin_video", ForThisShowing("the skin video", [this, tab, index] {
    UnlockAndSelect(tab, index);
    Refresh();
    AdControl::Instance().SendEvent("ad_appearanceu");
    if (!MyGameInfo::Instance().IsClick(2)) AdControl::Instance().SendEvent("ad_appearancep");
  }));
}

void ShopView::OnVideo() {
  AdControl::Instance().ShowRwAd("shop_gold_video", ForThisShowing("the gold video", [this] {
    MyGameInfo& info = MyGameInfo::Instance();
    info.SetGolds(plat::SaturatingAdd(info.Golds(), kVideoGold));
    OnChange();
  }));
}

void ShopView::OnUnlock() {
  // The button is untouchable while a draw runs; a second draw would reuse its candidate list.
  if (Drawing()) return;
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.Golds() < kDrawPrice) {
    // A hint towards the gold video; nothing is charged and nothing is reported.
    plat::gui::GObject& video = Btn("btnVideo");
    video.TweenScale({1.2f, 1.2f}, 0.5f)->OnComplete([&video] { video.SetScale({1, 1}); });
    return;
  }
  const TabInfo& tab = Info(currSelectedIndex);
  if (tab.drawCandidates > 0) {
    currLockList.clear();
    for (int id = 0; id < tab.drawCandidates; ++id)
      if (!Owned(currSelectedIndex, id)) currLockList.push_back(id);
    if (!currLockList.empty()) RandomUnlockSkin();
  }
  AdControl::Instance().SendEvent("random_U");
  if (!info.IsClick(1)) AdControl::Instance().SendEvent("random_p");
}

void ShopView::RandomUnlockSkin() {
  drawTab_ = currSelectedIndex;
  Btn("btnUnlock").SetTouchable(false);
  ListRandom(currLockList);
  // The draw is bought at the press: the gold and the winner's unlock are one step, so a kill
  // during the draw's turns keeps both or neither. The turns only reveal it, and put it on.
  MyGameInfo& info = MyGameInfo::Instance();
  auto step = MyGameInfo::BeginStep();
  info.SetGolds(info.Golds() - kDrawPrice);
  Unlock(drawTab_, currLockList.back());
  step.Commit();
  MyTweenMove(0);
}

std::vector<int>& ShopView::ListRandom(std::vector<int>& list) {
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    // The partner's upper bound is exclusive, so the last position is never drawn as a partner.
    const int j = plat::RandomRange(0, count - 1);
    if (j != i && j >= 0 && j < count) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
  }
  return list;
}

void ShopView::MyTweenMove(int step) {
  const int last = static_cast<int>(currLockList.size()) - 1;
  if (step < last) {
    const int id = currLockList[static_cast<std::size_t>(step)];
    auto next = [this, step] { MyTweenMove(step + 1); };
    // The pulse shows on the draw's own tab; on another tab the turn only takes its time.
    if (currSelectedIndex == drawTab_ && id < list->NumItems()) {
      plat::gui::GComponent* item = list->ItemAt(id);
      item->TweenScale({1.1f, 1.1f}, 0.5f)->OnComplete([item, next] {
        item->SetScale({1, 1});
        next();
      });
    } else {
      plat::TweenManager::Current().Value(0, 1, 0.5f, [](float) {})->SetTarget(this)->OnComplete(next);
    }
    return;
  }
  const int winner = currLockList[static_cast<std::size_t>(step)];
  if (drawTab_ == kRopes || drawTab_ == kPins) Select(drawTab_, winner);
  drawTab_ = -1;
  Btn("btnUnlock").SetTouchable(true);
  // A draw that ends after the shop closed puts the winner on and nothing else: the camera
  // close-up (which also blocks rope input) belongs to an open shop.
  if (!IsShowing()) return;
  OnChange();
  Refresh();
}

void ShopView::OnClose() {
  DoHideAnimation();
  if (CameraManager* camera = Camera()) camera->SetGameView();
}
