/*
 * Builds a window from its package component and indexes the parts by name, so derived windows
 * fetch them through getters that throw when a name is missing. OnInit fills those indexes and has
 * to run before any getter. Showing ends in OnShown, either directly or after a pop-up tween, and
 * each OnShown starts a new showing number that late callbacks are checked against.
 */
#include "ui/ui_base.h"

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/gui/root.h"
#include "ui/ui_language.h"

// A nullptr passed as the argument counts as no data, like an empty any.
bool HasUiData(const std::any& data) { return data.has_value() && data.type() != typeid(std::nullptr_t); }

void UiBase::OnInit() {
  Window::OnInit();
  auto& root = plat::gui::Root::Current();
  // A retry after a failed first show starts from an empty index.
  contentLinks_.clear();
  // The maps hold raw pointers into the content pane, so entries of an earlier pane must not
  // survive into a new one.
  UiObjs.clear();
  UiCtrls.clear();
  UiTions.clear();
  SetName(WinName());

  ApplyUiTextLanguage();
  auto pane = root.Packages().CreateObject(PanelName(), WinName());
  if (!pane) throw UiException("创建" + WinName() + "窗口页面失败");
  SetContentPane(std::move(pane));
  SetPosition({0, 0});
  SetScale({1, 1});
  ContentPane()->SetSize({root.Width(), root.Height()});
  SetSize(ContentPane()->Size());

  // Only direct children are indexed, so Obj does not find nested ones; of two children with the
  // same name the later one wins.
  for (const auto& child : ContentPane()->Children()) {
    UiObjs[child->Name()] = child.get();
    if (child->Name() == CloseBtnName) SetCloseButton(child.get());
    if (child->Name() == DragAreaName) SetDragArea(child.get());
  }
  for (const auto& c : ContentPane()->Controllers()) UiCtrls[c->Name()] = c.get();
  // Tion finds only the transitions named here; a name the pane lacks stops the set-up.
  if (auto names = TionNameArray()) {
    for (const auto& n : *names) {
      auto* t = ContentPane()->GetTransition(n);
      if (!t) throw UiException("动效--[" + n + "]--不存在！");
      UiTions[n] = t;
    }
  }
  // The show and hide tweens scale about the middle of the window.
  SetPivot({0.5f, 0.5f});
}

void UiBase::DoShowAnimation() {
  if (!IsNeedShowAni) {
    SetScale({1, 1});
    OnShown();
    return;
  }
  auto& root = plat::gui::Root::Current();
  if (root.ModalWaitConfigured()) root.ShowModalWait();
  SetScale({0.6f, 0.6f});
  auto t = TweenScale({1, 1}, 0.3f);
  t->SetEase(plat::Ease::OutBounce)->SetUpdate(true)->SetTarget(this);
  // OnShown waits for the end of the 0.3 second tween, after the modal wait is closed.
  t->OnComplete([this] {
    if (plat::gui::Root::HasCurrent() && plat::gui::Root::Current().ModalWaitConfigured())
      plat::gui::Root::Current().CloseModalWait();
    OnShown();
  });
}

void UiBase::DoHideAnimation() {
  if (!IsNeedHideAni) {
    HideImmediately();
    return;
  }
  // The window is left at scale 0; DoShowAnimation sets the scale again on either path.
  TweenScale({0, 0}, 0.3f)->OnComplete([this] { Window::DoHideAnimation(); });
}

void UiBase::Dispose() {
  OnDestroy();
  Window::Dispose();
}

void UiBase::OnShown() {
  Window::OnShown();
  // Handlers made by ForThisShowing during an earlier showing stop matching from here on.
  ++showingSerial_;
  SetVisible(true);
}

std::function<void()> UiBase::ForThisShowing(const std::string& what, std::function<void()> handler) {
  // The number is copied now and compared when the handler runs. A handler made in showing 3 is
  // dropped if the window was closed and reopened as showing 4, even though it is on screen again.
  // The handler keeps a plain pointer to the window, which therefore has to outlive it.
  const int showing = showingSerial_;
  return [this, showing, what, handler = std::move(handler)] {
    if (!IsShowing() || showingSerial_ != showing) {
      plat::Log(WinName() + ": " + what + " arrived after its window closed; ignored");
      return;
    }
    if (handler) handler();
  };
}

void UiBase::OnHide() { Window::OnHide(); }

// Looks the name up once and applies the given cast; a null cast means the object exists but is of
// another kind, and the error text tells the two cases apart.
template <class T>
T& UiBase::As(const std::string& name, T* (plat::gui::GObject::*cast)(), const char* kind) const {
  auto it = UiObjs.find(name);
  T* v = it == UiObjs.end() ? nullptr : (it->second->*cast)();
  if (!v) {
    std::string why = it == UiObjs.end() ? "has no object" : std::string("has no ") + kind + " named";
    throw plat::DataError("UI package " + PanelName() + ": window " + WinName() + " " + why + " \"" + name + "\"");
  }
  return *v;
}

plat::gui::GObject& UiBase::Obj(const std::string& name) const {
  auto it = UiObjs.find(name);
  if (it == UiObjs.end())
    throw plat::DataError("UI package " + PanelName() + ": window " + WinName() + " has no object \"" + name + "\"");
  return *it->second;
}

using G = plat::gui::GObject;
plat::gui::GButton& UiBase::Btn(const std::string& n) const { return As(n, &G::AsButton, "button"); }
plat::gui::GTextField& UiBase::Txt(const std::string& n) const { return As(n, &G::AsTextField, "text field"); }
plat::gui::GImage& UiBase::Img(const std::string& n) const { return As(n, &G::AsImage, "image"); }
plat::gui::GLoader& UiBase::Loader(const std::string& n) const { return As(n, &G::AsLoader, "loader"); }
plat::gui::GList& UiBase::List(const std::string& n) const { return As(n, &G::AsList, "list"); }
plat::gui::GProgressBar& UiBase::Progress(const std::string& n) const { return As(n, &G::AsProgress, "progress bar"); }
plat::gui::GGroup& UiBase::Group(const std::string& n) const { return As(n, &G::AsGroup, "group"); }
plat::gui::GGraph& UiBase::Graph(const std::string& n) const { return As(n, &G::AsGraph, "graph holder"); }
plat::gui::GComponent& UiBase::Com(const std::string& n) const { return As(n, &G::AsCom, "component"); }

std::string UiBase::Tr(const std::string& key, const std::vector<std::string>& args) const {
  // Texts come from the window's own package, which must still be loaded at the time of the call.
  auto* pkg = plat::gui::Root::Current().Packages().GetByName(PanelName());
  if (!pkg) throw plat::DataError("UI package " + PanelName() + " is not loaded (window " + WinName() + ")");
  return pkg->Text(key, args);
}

plat::gui::Controller& UiBase::Ctrl(const std::string& name) const {
  auto it = UiCtrls.find(name);
  if (it == UiCtrls.end())
    throw plat::DataError("UI package " + PanelName() + ": window " + WinName() + " has no controller \"" + name + "\"");
  return *it->second;
}

plat::gui::Transition& UiBase::Tion(const std::string& name) const {
  auto it = UiTions.find(name);
  if (it == UiTions.end())
    throw plat::DataError("UI package " + PanelName() + ": window " + WinName() + " has no bound transition \"" + name + "\"");
  return *it->second;
}
