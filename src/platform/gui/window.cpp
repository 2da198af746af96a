/*
 * Hands show, hide and raise requests to the current Root; hiding and raising do nothing unless
 * the window is showing.
 */
#include "platform/gui/window.h"

#include "platform/gui/root.h"

namespace plat::gui {

Window::Window() = default;

Window::~Window() {
  if (showing_ && Root::HasCurrent()) Root::Current().HideWindowImmediately(this);
}

// The pane pointer is taken before ownership moves to the child list. Button and drag area are
// reset because they may point into the old pane.
void Window::SetContentPane(std::unique_ptr<GComponent> pane) {
  if (contentPane_) RemoveChild(contentPane_);
  closeButton_ = dragArea_ = nullptr;
  contentPane_ = pane.get();
  if (pane) {
    SetSize(pane->Size());
    AddChild(std::move(pane));
  }
}

void Window::Show() { Root::Current().ShowWindow(this); }

void Window::Hide() {
  if (showing_) DoHideAnimation();
}

void Window::HideImmediately() {
  if (showing_) Root::Current().HideWindowImmediately(this);
}

void Window::BringToFront() {
  if (showing_) Root::Current().BringToFront(this);
}

void Window::Dispose() {
  HideImmediately();
  SetContentPane(nullptr);
  RemoveChildren();
}

}  // namespace plat::gui
