// A window: a component shown on the root above everything shown before it, with a content
// pane, an optional close button and drag area, and the hooks the window framework overrides.
//
// Show order of hooks: on the first show OnInit, then DoShowAnimation; on later shows only
// DoShowAnimation; showing a window that is showing only brings it to the top. The toolkit's own
// DoShowAnimation runs OnShown; its own DoHideAnimation hides immediately, and hiding immediately
// runs OnHide.
#pragma once

#include <cstdint>

#include <memory>

#include "platform/gui/gobject.h"

namespace plat::gui {

class Root;

class Window : public GComponent {
 public:
  Window();
  ~Window() override;

  GComponent* ContentPane() const { return contentPane_; }
  // Takes the pane as the window's only content child (replacing an earlier one).
  void SetContentPane(std::unique_ptr<GComponent> pane);
  GObject* CloseButton() const { return closeButton_; }
  void SetCloseButton(GObject* b) { closeButton_ = b; }
  GObject* DragArea() const { return dragArea_; }
  void SetDragArea(GObject* a) { dragArea_ = a; }

  // On the current root.
  void Show();
  // Runs DoHideAnimation when showing; nothing otherwise.
  void Hide();
  // Off the root at once, then OnHide.
  void HideImmediately();
  bool IsShowing() const { return showing_; }
  bool IsInited() const { return inited_; }
  void BringToFront();

  virtual void OnInit() {}
  virtual void DoShowAnimation() { OnShown(); }
  virtual void DoHideAnimation() { HideImmediately(); }
  virtual void OnShown() {}
  virtual void OnHide() {}
  // Takes the window off the root for good and drops its content.
  virtual void Dispose();

 private:
  friend class Root;
  GComponent* contentPane_ = nullptr;
  GObject* closeButton_ = nullptr;
  GObject* dragArea_ = nullptr;
  bool inited_ = false;
  bool showing_ = false;
  // The root's frame in which this window last appeared (see Root::Press).
  std::uint64_t shownInFrame_ = 0;
};

}  // namespace plat::gui
