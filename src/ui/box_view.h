// The chest window, opened instead of the win window when the key bar is full. Three closed
// chests, one key: one chest (drawn again on every show) holds a bar skin the player lacks, the
// other two hold gold. A video gives another key, up to three openings a visit; after the third
// another video doubles the visit's gold. Leaving opens the win window.
#pragma once

#include <array>

#include "ui/ui_base.h"

namespace plat {
class EffectPool;
class GameObject;
}  // namespace plat

class BoxView : public UiBase {
 public:
  std::string WinName() const override { return "BoxView"; }
  std::string PanelName() const override { return "MainPanel"; }
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

  void OnClick(int n);
  void OnGet();
  void OnDouble();
  void OnNo();
  // A bar skin the player does not own yet, uniformly; 0 when none is left.
  static int GetRandomID();

  // For tests and the chest's own bookkeeping.
  int CurBoxId() const { return curBoxId; }
  int OpenNum() const { return openNum; }
  int AllGolds() const { return allGolds; }
  int VideoId() const { return videoId; }

 private:
  int curBoxId = 0;
  int openNum = 0;
  plat::EffectPool* pool = nullptr;
  int allGolds = 0;
  int videoId = -1;
  // The chest effect each holder was filled with at creation; shown again at every later visit
  // in place of the spent smoke.
  std::array<plat::GameObject*, 3> chestEffects_{};
};
