// The UI root: fits the 750 x 1334 design to the screen, stacks windows, routes the pointer and
// produces the draw list.
//
// Fit: content scale = min(screenW / designW, screenH / designH), the design area centred on the
// screen (letterboxed). Root coordinates are design units, origin top-left, y down.
//
// Pointer: the root reads plat::Input::Current() in Update. A press on an object and a release on
// the same target is a click: onTouchBegin at the press, onTouchEnd at the release (wherever the
// pointer went), then onClick bubbling from the target up to its window. The target of a press is
// the nearest button above the deepest object hit (so a tap on a button's title clicks the
// button). A hovering mouse lights the button it is over; the wheel (or a touchpad) scrolls the
// innermost scrolling list under the pointer. Hidden, untouchable and fully transparent objects are skipped; windows are tested top
// to bottom. Dragging a list scrolls it (and cancels the click); dragging a window's drag area
// moves the window.
//
// One Root is current at a time (the runtime makes one; tests make their own on the stack, after
// their plat::Input and plat::TweenManager).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/current_instance.h"
#include "platform/engine/event.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/package.h"

namespace plat {
class Input;
}

namespace plat::gui {

class GObject;
class GComponent;
class GList;
class GButton;
class Transition;
class Window;

struct ClickResult {
  bool ok = false;
  std::string error;  // why nothing was clicked
  explicit operator bool() const { return ok; }
};

class Root {
 public:
  Root();
  ~Root();
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  static Root& Current();
  static bool HasCurrent();

  PackageRegistry& Packages() { return packages_; }

  // --- fit
  void SetContentScaleFactor(int designWidth, int designHeight);
  // Screen size in pixels; by default taken from plat::Engine::Current() at every Update.
  void SetScreenSize(int w, int h);
  float ContentScale() const { return scale_; }
  glm::vec2 Offset() const { return offset_; }  // pixels from the screen's top-left
  float Width() const { return designW_; }
  float Height() const { return designH_; }
  // Screen pixels (origin bottom-left, as plat::Input gives them) -> root design units.
  glm::vec2 ScreenToRoot(glm::vec2 screen) const;
  glm::vec2 RootToScreen(glm::vec2 root) const;  // top-left origin pixels
  // Raised once the root has taken a new screen size (a resized window, a rotated phone), before
  // the pointer of that frame is read: layouts measured against the screen are redone here.
  Event<> onResized;

  // --- windows (not owned)
  void ShowWindow(Window* w);
  void HideWindow(Window* w);
  void HideWindowImmediately(Window* w);
  void BringToFront(Window* w);
  const std::vector<Window*>& Windows() const { return windows_; }
  Window* FindShowingWindow(std::string_view name) const;
  Event<Window*> onWindowShown;
  Event<Window*> onWindowHidden;

  // --- plain components on the root (beneath every window), owned by the root
  GComponent* AddChild(std::unique_ptr<GComponent> c);
  std::unique_ptr<GComponent> RemoveChild(GComponent* c);
  const std::vector<std::unique_ptr<GComponent>>& Children() const { return children_; }
  // The object's size follows the root's (set now and whenever the root is resized).
  void AddSizeRelation(GObject* o);
  // Runs fn at the start of the next Update (asynchronous creation completes this way).
  void CallLater(std::function<void()> fn) { later_.push_back(std::move(fn)); }

  // --- modal wait: a spinner over everything that swallows the pointer
  void SetModalWaitConfigured(bool on) { modalConfigured_ = on; }
  bool ModalWaitConfigured() const { return modalConfigured_; }
  void ShowModalWait();
  void CloseModalWait();
  bool IsModalWaiting() const { return modalWaiting_; }

  // --- pointer
  bool Touchable() const { return touchable_; }
  void SetTouchable(bool t) { touchable_ = t; }
  // The deepest touchable, shown object under a root point, or null.
  GObject* HitTest(glm::vec2 rootPos) const;
  // Whether the pointer of plat::Input is over a touchable object of a showing window other than
  // a window's own content pane (screens have full-screen panes over the board).
  bool IsPointerOverUi() const;

  void SetDefaultButtonSound(std::string name) { buttonSound_ = std::move(name); }
  const std::string& DefaultButtonSound() const { return buttonSound_; }

  // --- frame
  // Pointer input, transitions and list scrolling; dt in seconds (scaled frame time).
  void Update(float dt);
  // Frames updated so far, from 1: what appeared in this one has not been drawn yet.
  std::uint64_t FrameCount() const { return frame_; }
  void BuildDrawList(DrawList& out);

  // Raises the events of a real click on "Window/child/grandchild" (a list's items by index:
  // "ShopView/list/2"). Reports a missing, hidden or untouchable target. A target under a later
  // window is still clicked (scripts address objects, not screen points).
  ClickResult ClickByPath(std::string_view path);
  // The object at such a path in a showing window, or nullptr with the reason in `why`.
  GObject* FindByPath(std::string_view path, std::string* why) const;

  // Escape on a desktop: clicks the Escape button of the topmost showing window that has one
  // (its content's "escapeButton", else its close button). True when such a window exists, even
  // if its button is not clickable yet (a dialog that reveals its way out after a few seconds
  // keeps Escape to itself); false when no showing window can be closed.
  bool CloseTopWindowByEscape();

  // --- toolkit internals
  void ForgetObject(const GObject* o);
  void AddPlaying(Transition* t);
  void RemovePlaying(Transition* t);

 private:
  void InstallOverUiQuery();
  void Press(glm::vec2 p);
  void Move(glm::vec2 p);
  void Release(glm::vec2 p);
  void Click(GObject* target);
  void Wheel(glm::vec2 pos, glm::vec2 steps);
  void UpdateHover(GObject* hit);
  // Whether the hit object, or what holds it, appeared in this frame and so was never drawn.
  bool NotYetSeen(const GObject* hit) const;
  GObject* PressTargetOf(GObject* hit) const;
  GObject* HitIn(GObject* o, glm::vec2 local) const;
  bool Alive(const std::vector<GObject*>& chain, std::size_t i) const { return chain[i] != nullptr; }
  void Layout();
  void BuildDrawListOnce(DrawList& out);

  PackageRegistry packages_;
  float designW_ = 750, designH_ = 1334;
  int screenW_ = 750, screenH_ = 1334;
  bool screenFixed_ = false;
  float scale_ = 1;
  glm::vec2 offset_{0.0f};
  std::vector<Window*> windows_;
  std::vector<std::unique_ptr<GComponent>> children_;
  std::vector<GObject*> sizeFollowers_;
  std::vector<std::function<void()>> later_;
  bool modalConfigured_ = false, modalWaiting_ = false;
  float modalTime_ = 0;
  bool touchable_ = true;
  // Counts finished updates. A window shown during frame N before the pointer is read has never
  // been on the screen when that frame's press arrives.
  std::uint64_t frame_ = 1;
  std::string buttonSound_;

  // Design units a list moves per wheel step (about one short item).
  static constexpr float kWheelStep = 90.0f;

  // The button under a hovering mouse, drawn lit.
  GButton* hovered_ = nullptr;
  // The press in progress.
  GObject* pressTarget_ = nullptr;
  GList* scrollList_ = nullptr;
  Window* dragWindow_ = nullptr;
  glm::vec2 pressPos_{0.0f}, lastPos_{0.0f};
  bool dragging_ = false;
  float dragVelocity_ = 0;
  GList* flingList_ = nullptr;
  // The chains being clicked (clicks can nest through handlers); entries are nulled when their
  // object is destroyed by a handler, so the bubbling never touches a dead object.
  std::vector<std::vector<GObject*>*> dispatch_;
  std::unique_ptr<GComponent> modalLayer_;

  std::vector<Transition*> playing_;
  plat::Input* installedOn_ = nullptr;
  CurrentInstance<Root> current_{this};  // last: current once built, until torn down
};

}  // namespace plat::gui
