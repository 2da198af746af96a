// The base of every window of the game: builds its content from the UI package on the first
// show, indexes the content's direct children, controllers and bound transitions by name, and
// carries the optional pop-in and shrink animations.
//
// Screens override WinName and PanelName (and TionNameArray when they bind transitions), call
// UiBase::OnInit first in their own OnInit and then bind handlers by name:
//
//   void ExitView::OnInit() {
//     UiBase::OnInit();
//     Bind(Btn("btnNo").onClick, &ExitView::OnNo);
//   }
#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/gui/gobject.h"
#include "platform/gui/transition.h"
#include "platform/gui/widgets.h"
#include "platform/gui/window.h"

// The window framework's errors; what() is exactly the message the framework names.
class UiException : public std::runtime_error {
 public:
  explicit UiException(const std::string& message) : std::runtime_error(message) {}
};

// "Not none": std::any that holds a value other than nullptr.
bool HasUiData(const std::any& data);

class UiBase : public plat::gui::Window {
 public:
  std::string CloseBtnName = "Btn_Close";
  std::string DragAreaName = "Img_DragArea";
  std::map<std::string, plat::gui::GObject*> UiObjs;
  std::map<std::string, plat::gui::Controller*> UiCtrls;
  std::map<std::string, plat::gui::Transition*> UiTions;
  std::any WinData;
  bool IsNeedShowAni = false;
  bool IsNeedHideAni = false;

  UiBase() = default;
  ~UiBase() override = default;

  virtual std::string WinName() const = 0;
  virtual std::string PanelName() const = 0;
  // The content pane's transitions OnInit binds into UiTions; none by default.
  virtual std::optional<std::vector<std::string>> TionNameArray() const { return std::nullopt; }
  virtual void OnDestroy() {}
  virtual void OnBtnClose() {}
  // A dialog asks the player about the whole game (leave it? the ads?) and stays above the screens
  // the game opens while it is up (UiManager::ShowWind).
  virtual bool IsDialog() const { return false; }

  void OnInit() override;
  void DoShowAnimation() override;
  void DoHideAnimation() override;
  void Dispose() override;
  void OnShown() override;
  void OnHide() override;

  void GetData(std::any data) { WinData = std::move(data); }
  const std::any& GetData() const { return WinData; }

  // Wraps the handler of an answer this showing of the window asked for (a rewarded video's
  // completion): it runs only while the same showing is on screen. An answer that arrives after
  // the window closed, or closed and opened again, is logged ("<what>") and ignored.
  std::function<void()> ForThisShowing(const std::string& what, std::function<void()> handler);

  // Lookups by exact name in UiObjs / UiCtrls / UiTions. A missing name, or an object of another
  // kind, is an error of the UI package: plat::DataError naming the window and the name.
  plat::gui::GObject& Obj(const std::string& name) const;
  plat::gui::GButton& Btn(const std::string& name) const;
  plat::gui::GTextField& Txt(const std::string& name) const;
  plat::gui::GImage& Img(const std::string& name) const;
  plat::gui::GLoader& Loader(const std::string& name) const;
  plat::gui::GList& List(const std::string& name) const;
  plat::gui::GProgressBar& Progress(const std::string& name) const;
  plat::gui::GGroup& Group(const std::string& name) const;
  plat::gui::GGraph& Graph(const std::string& name) const;
  plat::gui::GComponent& Com(const std::string& name) const;
  plat::gui::Controller& Ctrl(const std::string& name) const;
  plat::gui::Transition& Tion(const std::string& name) const;

  // A text of the window's package in the player's language, its {n} filled from `args`
  // ("challenge.reach" with {"30"}: "Reach level 30", or "到达关卡30" as authored).
  std::string Tr(const std::string& key, const std::vector<std::string>& args = {}) const;

 protected:
  // Subscribes a handler to an event of the window's own content for as long as the window
  // lives (the content is the window's, so nothing outlives the other).
  template <class W, class... A>
  void Bind(plat::Event<A...>& event, void (W::*method)(A...)) {
    contentLinks_.push_back(event.Connect(static_cast<W*>(this), method));
  }
  template <class... A>
  void Bind(plat::Event<A...>& event, typename plat::Event<A...>::Fn handler) {
    contentLinks_.push_back(event.Connect(std::move(handler)));
  }

 private:
  int showingSerial_ = 0;  // counts the showings, so an answer knows whether its showing still lasts
  std::vector<plat::Connection> contentLinks_;  // what Bind made; ends before the content goes

  template <class T>
  T& As(const std::string& name, T* (plat::gui::GObject::*cast)(), const char* kind) const;
};
