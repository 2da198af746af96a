/*
 * Runs the UI one frame at a time: Update refits the design to the screen, runs deferred calls,
 * turns the pointer state into presses, drags, clicks, wheel steps and hover, then advances
 * transitions and the flung list. BuildDrawList draws root children, then windows, then the modal
 * spinner. Input and drawing share the scale and offset that Layout computes, so a press lands on
 * what is drawn. Handlers may destroy objects in the middle of a dispatch, so ForgetObject has to
 * clear the raw pointers held in members and in the chains listed in dispatch_.
 */
#include "platform/gui/root.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/guard.h"

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/text.h"
#include "platform/gui/transition.h"
#include "platform/gui/widgets.h"
#include "platform/gui/window.h"
#include "platform/input/input.h"

namespace plat::gui {

namespace {
// Pointer travel (design units) after which a press on a list or drag area becomes a drag.
constexpr float kDragThreshold = 12;
}  // namespace

Root::Root() {
  modalLayer_ = std::make_unique<GComponent>();
  modalLayer_->SetName("ModalWait");
  modalLayer_->SetOpaque(true);
  // Layout sizes modalLayer_ without a null test, so the layer has to exist by now.
  Layout();
  InstallOverUiQuery();
}

Root::~Root() {
  // The query captures this, so it must not outlive the root. Comparing against the current Input
  // avoids calling through installedOn_ when another Input has taken its place.
  if (installedOn_ && Input::HasCurrent() && &Input::Current() == installedOn_) installedOn_->SetOverUiQuery({});
  // Windows are not owned and may live on, so they are only marked as not showing; neither OnHide
  // nor onWindowHidden runs here.
  for (auto* w : windows_) w->showing_ = false;
  windows_.clear();
  // Cleared in the body, while current_ still makes this root the current one and the lists that
  // ForgetObject walks still exist.
  children_.clear();
  modalLayer_.reset();
  packages_.RemoveAll();
}

Root& Root::Current() {
  if (!CurrentInstance<Root>::Get()) throw std::logic_error("no UI root: create a plat::gui::Root first");
  return *CurrentInstance<Root>::Get();
}

bool Root::HasCurrent() { return CurrentInstance<Root>::Get() != nullptr; }

// --- fit

void Root::SetContentScaleFactor(int designWidth, int designHeight) {
  designW_ = static_cast<float>(std::max(1, designWidth));
  designH_ = static_cast<float>(std::max(1, designHeight));
  Layout();
}

void Root::SetScreenSize(int w, int h) {
  screenFixed_ = true;
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
  Layout();
}

void Root::Layout() {
  // A size given to SetScreenSize switches off the engine's for good. The minimum of 1 keeps
  // scale_ above zero, which ScreenToRoot divides by.
  if (!screenFixed_ && Engine::HasCurrent()) {
    screenW_ = std::max(1, Engine::Current().ScreenWidth());
    screenH_ = std::max(1, Engine::Current().ScreenHeight());
  }
  float sw = static_cast<float>(screenW_), sh = static_cast<float>(screenH_);
  const float oldScale = scale_;
  const glm::vec2 oldOffset = offset_;
  // For the 750 x 1334 design on a 1500 x 3000 screen the ratios are 2 and about 2.25, so the
  // scale is 2 and the offset is (0, (3000 - 2668) / 2) = (0, 166).
  scale_ = std::min(sw / designW_, sh / designH_);
  offset_ = {(sw - designW_ * scale_) * 0.5f, (sh - designH_ * scale_) * 0.5f};
  modalLayer_->SetSize({designW_, designH_});
  for (auto* o : sizeFollowers_) o->SetSize({designW_, designH_});
  // Layout runs at every Update and every draw, so the event is limited to real changes. It comes
  // after the followers are resized, so handlers measure the new sizes.
  if (scale_ != oldScale || offset_ != oldOffset) onResized.Invoke();
}

GComponent* Root::AddChild(std::unique_ptr<GComponent> c) {
  children_.push_back(std::move(c));
  return children_.back().get();
}

// Hands ownership back to the caller. Only direct children of the root are searched; anything else
// gives null.
std::unique_ptr<GComponent> Root::RemoveChild(GComponent* c) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != c) continue;
    auto out = std::move(*it);
    children_.erase(it);
    return out;
  }
  return nullptr;
}

// Adding an object twice keeps one entry but still sets its size. The pointer is not owned and
// stays listed until ForgetObject removes it.
void Root::AddSizeRelation(GObject* o) {
  if (std::find(sizeFollowers_.begin(), sizeFollowers_.end(), o) == sizeFollowers_.end()) sizeFollowers_.push_back(o);
  o->SetSize({designW_, designH_});
}

// With a 1500 x 3000 screen, scale 2 and offset (0, 166), the point (750, 1500) flips to y = 1500
// and becomes (375, 667), the centre of the design.
glm::vec2 Root::ScreenToRoot(glm::vec2 screen) const {
  glm::vec2 topLeft{screen.x, static_cast<float>(screenH_) - screen.y};
  return (topLeft - offset_) / scale_;
}

// Not the inverse of ScreenToRoot: y stays measured from the top, so the result needs flipping
// before it is passed back there.
glm::vec2 Root::RootToScreen(glm::vec2 root) const { return offset_ + root * scale_; }

// --- windows

void Root::ShowWindow(Window* w) {
  if (w->showing_) {
    BringToFront(w);
    return;
  }
  // Listed and marked before OnInit, so showing the same window again from inside OnInit only
  // raises it and cannot list it twice.
  windows_.push_back(w);
  w->showing_ = true;
  w->shownInFrame_ = frame_;
  if (!w->inited_) {
    try {
      w->OnInit();
    } catch (...) {
      // An unbuilt window must not sit on the screen; the next show builds it again.
      windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
      w->showing_ = false;
      throw;
    }
    w->inited_ = true;
  }
  onWindowShown.Invoke(w);
  w->DoShowAnimation();
}

void Root::HideWindow(Window* w) { w->Hide(); }

// The window leaves the list and loses its flag before OnHide runs, so handlers find it gone and a
// nested call for it returns at once.
void Root::HideWindowImmediately(Window* w) {
  if (!w->showing_) return;
  windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
  w->showing_ = false;
  w->OnHide();
  onWindowHidden.Invoke(w);
}

// The back of windows_ is the top of the stack: drawn last, hit first. A window that is not in the
// list is ignored.
void Root::BringToFront(Window* w) {
  auto it = std::find(windows_.begin(), windows_.end(), w);
  if (it == windows_.end()) return;
  windows_.erase(it);
  windows_.push_back(w);
}

Window* Root::FindShowingWindow(std::string_view name) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Window* w = *it;
    if (w->Name() == name || (w->ContentPane() && w->ContentPane()->SourceName() == name)) return w;
  }
  return nullptr;
}

// --- modal wait

void Root::ShowModalWait() {
  // A flag, not a count: one CloseModalWait ends the wait however many times it was shown. Each
  // show restarts the animation.
  modalWaiting_ = true;
  modalTime_ = 0;
}

void Root::CloseModalWait() { modalWaiting_ = false; }

// --- hit testing

GObject* Root::HitIn(GObject* o, glm::vec2 p) const {
  // p is in o's own coordinates. Returning here drops the whole subtree, since the children are
  // not visited.
  if (!o->IsShown() || !o->Touchable() || o->EffectiveAlpha() <= 0) return nullptr;
  if (auto* c = dynamic_cast<GComponent*>(o)) {
    bool inside = p.x >= 0 && p.y >= 0 && p.x < c->Width() && p.y < c->Height();
    // Without clipping, children that stick out of the component's rectangle can still be hit.
    if (!c->ClipsChildren() || inside) {
      const auto& kids = c->Children();
      // Later siblings are drawn on top, so they are asked first.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        GObject* child = it->get();
        if (GObject* hit = HitIn(child, child->LocalToParent().Inverse(p))) return hit;
      }
    }
    // A list item is a tap target as a whole, whatever its children are.
    if (inside && c->Parent() && c->Parent()->Kind() == ObjectKind::List) return o;
  }
  return o->HitSelf(p) ? o : nullptr;
}

GObject* Root::HitTest(glm::vec2 p) const {
  // Tested before touchable_, so during a modal wait every point hits the layer, even one in the
  // letterbox bars.
  if (modalWaiting_) return modalLayer_.get();
  if (!touchable_) return nullptr;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Window* w = *it;
    if (GObject* hit = HitIn(w, w->LocalToParent().Inverse(p))) return hit;
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (GObject* hit = HitIn(it->get(), (*it)->LocalToParent().Inverse(p))) return hit;
  }
  return nullptr;
}

// Hits on root children and on the modal layer count as UI as well; a hit on a window itself or on
// its content pane does not.
bool Root::IsPointerOverUi() const {
  if (!Input::HasCurrent()) return false;
  GObject* hit = HitTest(ScreenToRoot(Input::Current().PointerPosition()));
  if (!hit) return false;
  for (auto* w : windows_) {
    if (hit == w || hit == w->ContentPane()) return false;
  }
  return true;
}

// Starts at the hit object itself and falls back to it when no button lies above, so a plain
// object can be a press target too.
GObject* Root::PressTargetOf(GObject* hit) const {
  for (GObject* o = hit; o; o = o->Parent()) {
    if (o->Kind() == ObjectKind::Button) return o;
  }
  return hit;
}

// --- pointer

void Root::InstallOverUiQuery() {
  // Called at every Update, so the query follows when a different Input becomes current; with the
  // same one this returns at once.
  if (!Input::HasCurrent() || &Input::Current() == installedOn_) return;
  installedOn_ = &Input::Current();
  installedOn_->SetOverUiQuery([this] { return IsPointerOverUi(); });
}

bool Root::NotYetSeen(const GObject* hit) const {
  for (const GObject* o = hit; o; o = o->Parent()) {
    // A button revealed in this frame (a delayed "collect" popping up) is as unseen as a window.
    if (o->AppearedInFrame() == frame_) return true;
    // The nearest window settles the answer, and nothing above it is looked at.
    if (auto* w = dynamic_cast<const Window*>(o)) return w->shownInFrame_ == frame_;
  }
  return false;
}

void Root::Press(glm::vec2 p) {
  GObject* hit = HitTest(p);
  pressTarget_ = PressTargetOf(hit);
  pressPos_ = lastPos_ = p;
  dragging_ = false;
  dragVelocity_ = 0;
  scrollList_ = nullptr;
  dragWindow_ = nullptr;
  if (!hit || hit == modalLayer_.get() || NotYetSeen(hit)) {
    // A window or button that appeared in this very frame has not been drawn yet: the player
    // aimed at what was on the screen, so the press must not land on a button they never saw.
    pressTarget_ = nullptr;
    return;
  }
  // Picks the innermost scrolling list and the innermost window whose drag area is the hit object
  // or holds it. If both are found, Move scrolls the list and leaves the window alone.
  for (GObject* o = hit; o; o = o->Parent()) {
    if (auto* l = o->AsList(); l && l->Scroll() != ScrollDir::None && !scrollList_) scrollList_ = l;
    if (auto* w = dynamic_cast<Window*>(o); w && !dragWindow_ && w->DragArea()) {
      for (GObject* a = hit; a && a != w; a = a->Parent()) {
        if (a == w->DragArea()) dragWindow_ = w;
      }
    }
  }
  // Pressing a list that is still coasting stops it under the finger.
  if (scrollList_) scrollList_->SetFlingVelocity(0);
  if (auto* b = pressTarget_ ? pressTarget_->AsButton() : nullptr) b->SetDown(true);
  if (pressTarget_) pressTarget_->onTouchBegin.Invoke();
}

void Root::Move(glm::vec2 p) {
  glm::vec2 delta = p - lastPos_;
  lastPos_ = p;
  if (!dragging_ && glm::length(p - pressPos_) > kDragThreshold && (scrollList_ || dragWindow_)) {
    dragging_ = true;
    // Travel before the threshold moved nothing, so the first step makes up for it. After a press
    // at y = 100, y = 110 does nothing; y = 115 starts the drag with a delta of 15, not 5.
    delta = p - pressPos_;
  }
  if (dragging_) {
    if (scrollList_) {
      float d = scrollList_->Scroll() == ScrollDir::Horizontal ? delta.x : delta.y;
      // Content follows the finger, so the scroll position moves against it: dragging down by 15
      // scrolls by -15.
      scrollList_->ScrollBy(-d);
      float dt = Engine::HasCurrent() ? Engine::Current().UnscaledDeltaTime() : 1.0f / 60;
      // Velocity in design units per second, from the latest move alone: -15 in 1/60 s gives -900.
      // A zero frame time keeps the previous value instead of dividing by it.
      if (dt > 0) dragVelocity_ = -d / dt;
    } else if (dragWindow_) {
      dragWindow_->SetPosition(dragWindow_->Position() + delta);
    }
  }
  if (auto* b = pressTarget_ ? pressTarget_->AsButton() : nullptr) {
    // The button comes up when the pointer leaves it and goes down again when it returns, until a
    // drag starts.
    b->SetDown(!dragging_ && PressTargetOf(HitTest(p)) == pressTarget_);
  }
}

void Root::Release(glm::vec2 p) {
  GObject* target = pressTarget_;
  // The press state is cleared before handlers run. From here on the local target is guarded by
  // the chain in dispatch_, not by ForgetObject clearing pressTarget_.
  pressTarget_ = nullptr;
  if (dragging_ && scrollList_) {
    scrollList_->SetFlingVelocity(dragVelocity_);
    flingList_ = scrollList_;
  }
  // Decided before onTouchEnd, whose handlers may move or remove things. A press with nothing to
  // drag never sets dragging_, so a pointer that wanders off and comes back still clicks.
  bool click = target && !dragging_ && PressTargetOf(HitTest(p)) == target;
  scrollList_ = nullptr;
  dragWindow_ = nullptr;
  dragging_ = false;
  if (!target) return;
  if (auto* b = target->AsButton()) b->SetDown(false);
  std::vector<GObject*> chain{target};
  dispatch_.push_back(&chain);
  target->onTouchEnd.Invoke();
  dispatch_.pop_back();
  // The entry is null if an onTouchEnd handler destroyed the target.
  if (click && chain[0]) Click(target);
}

void Root::Click(GObject* target) {
  // The path is fixed before any handler runs, so moving an object to another parent during the
  // click does not change who hears it.
  std::vector<GObject*> chain;
  for (GObject* o = target; o; o = o->Parent()) chain.push_back(o);

  GButton* button = nullptr;
  for (auto* o : chain) {
    if ((button = o->AsButton())) break;
  }
  if (button) {
    // The nearest button above the target gives the sound. An empty name falls back to the root's
    // default, and "-" keeps the button silent.
    const std::string& s = button->Sound().empty() ? buttonSound_ : button->Sound();
    if (!s.empty() && s != "-") AudioPlayer::Current().Play(s);
  }

  dispatch_.push_back(&chain);
  // dispatch_ holds the address of a local vector, so the entry must go on every way out,
  // including the early returns below.
  struct Pop {
    std::vector<std::vector<GObject*>*>& d;
    ~Pop() { d.pop_back(); }
  } pop{dispatch_};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // Any call in this loop may destroy any object of the chain, hence the same test after each of
    // them.
    if (!chain[i]) continue;
    if (auto* b = chain[i]->AsButton()) b->ApplyClickAction();
    if (!chain[i]) continue;
    // A click handler that throws stops itself, not the game (guard.h).
    if (!RunGuarded("a click handler of \"" + chain[i]->Name() + "\"", [&] { chain[i]->onClick.Invoke(); })) return;
    if (!chain[i]) continue;
    // The list is told about its item after the item's own onClick and before the list's own
    // onClick, which comes with the next step.
    if (i + 1 < chain.size() && chain[i + 1] && chain[i + 1]->Kind() == ObjectKind::List) {
      auto* list = static_cast<GList*>(chain[i + 1]);
      if (auto* item = dynamic_cast<GComponent*>(chain[i]))
        if (!RunGuarded("an item click handler of \"" + list->Name() + "\"",
                        [&] { list->onClickItem.Invoke(list->GetChildIndex(item), item); }))
          return;
    }
    if (!chain[i]) continue;
    // Closing comes last, so the close button's own handlers run while the window is still up.
    if (auto* w = chain[i]->OwnerWindow(); w && w->CloseButton() == chain[i]) w->Hide();
  }
}

GObject* Root::FindByPath(std::string_view path, std::string* why) const {
  auto fail = [&](const std::string& reason) -> GObject* {
    if (why) *why = reason;
    return nullptr;
  };
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= keeps the empty part after a trailing slash: "Shop/" splits into "Shop" and "", not
  // into one part.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.size() < 2 || parts[0].empty()) return fail("expected Window/object[/child...]");
  Window* w = FindShowingWindow(parts[0]);
  if (!w) return fail("window " + parts[0] + " is not showing");
  // The walk starts inside the content pane, so the pane itself is not named in a path.
  GObject* cur = w->ContentPane() ? static_cast<GObject*>(w->ContentPane()) : w;
  std::string walked = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto* com = dynamic_cast<GComponent*>(cur);
    // A loader is stepped through in the same way: the next part names a child of the component it
    // shows.
    if (auto* loader = cur->AsLoader(); loader && loader->ShownComponent()) com = loader->ShownComponent();
    GObject* next = com ? com->GetChild(parts[i]) : nullptr;
    // Names come first: in a list, "2" means a child with that name if there is one, and the item
    // at index 2 otherwise.
    if (!next && com && com->Kind() == ObjectKind::List && !parts[i].empty() &&
        std::all_of(parts[i].begin(), parts[i].end(), [](char c) { return c >= '0' && c <= '9'; })) {
      next = com->GetChildAt(std::stoi(parts[i]));
    }
    if (!next) return fail("no object \"" + parts[i] + "\" in " + walked);
    walked += "/" + parts[i];
    cur = next;
  }
  return cur;
}

ClickResult Root::ClickByPath(std::string_view path) {
  auto fail = [&](const std::string& why) { return ClickResult{false, "click " + std::string(path) + ": " + why}; };
  // These two tests apply only to a path that resolves, so a wrong path is reported as such even
  // during a modal wait.
  if (modalWaiting_ && FindByPath(path, nullptr)) return fail("the modal wait indicator is up");
  if (!touchable_ && FindByPath(path, nullptr)) return fail("the UI root ignores touches");
  std::string why;
  GObject* cur = FindByPath(path, &why);
  if (!cur) return fail(why);
  for (GObject* o = cur; o; o = o->Parent()) {
    if (!o->IsShown()) return fail(o == cur ? "the object is hidden" : "\"" + o->Name() + "\" above it is hidden");
    if (!o->Touchable()) return fail(o == cur ? "the object is not touchable" : "\"" + o->Name() + "\" above it is not touchable");
    if (o->EffectiveAlpha() <= 0) return fail("the object is fully transparent");
  }
  // Raises the events directly, without Press and Release: the button is not drawn down, no drag
  // can start, and the check for objects shown in this frame does not apply.
  std::vector<GObject*> chain{cur};
  dispatch_.push_back(&chain);
  cur->onTouchBegin.Invoke();
  if (chain[0]) cur->onTouchEnd.Invoke();
  dispatch_.pop_back();
  if (chain[0]) Click(cur);
  // Success means the target could be clicked. It is returned even if a touch handler destroyed
  // the target and Click was skipped.
  return {true, ""};
}

// Only compares addresses, so the object may already be partly destroyed. A new member that points
// at an object without owning it needs a line here.
void Root::ForgetObject(const GObject* o) {
  if (pressTarget_ == o) pressTarget_ = nullptr;
  if (hovered_ == o) hovered_ = nullptr;
  if (scrollList_ == o) scrollList_ = nullptr;
  if (flingList_ == o) flingList_ = nullptr;
  if (dragWindow_ == o) dragWindow_ = nullptr;
  for (auto* chain : dispatch_) {
    for (auto& c : *chain) {
      // Nulled rather than erased, because Click walks the chain by index.
      if (c == o) c = nullptr;
    }
  }
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [o](Window* w) { return static_cast<const GObject*>(w) == o; }),
                 windows_.end());
  sizeFollowers_.erase(std::remove(sizeFollowers_.begin(), sizeFollowers_.end(), o), sizeFollowers_.end());
}

bool Root::CloseTopWindowByEscape() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    Window* w = *it;
    if (!w->IsShowing()) continue;
    GObject* button = w->CloseButton();
    // A pane that names an Escape button overrides the close button. If no child has that name,
    // the window is passed over and the search goes on below it.
    if (auto* pane = w->ContentPane(); pane && !pane->EscapeButtonName().empty())
      button = pane->GetChild(pane->EscapeButtonName());
    if (!button) continue;
    if (button->IsShownInTree() && button->Touchable() && touchable_) Click(button);
    // Returning right after the click matters: its handlers may change windows_ and invalidate the
    // iterator.
    return true;
  }
  return false;
}

// --- wheel and hover

void Root::Wheel(glm::vec2 pos, glm::vec2 steps) {
  // The innermost scrolling list under the pointer takes the wheel, as on any desktop.
  for (GObject* o = HitTest(pos); o; o = o->Parent()) {
    auto* l = o->AsList();
    if (!l || l->Scroll() == ScrollDir::None) continue;
    // SDL: +y is the wheel turned away (towards the start of a list), +x is to the right. A plain
    // wheel over a horizontal list moves it sideways as well.
    float d = l->Scroll() == ScrollDir::Horizontal ? (steps.x != 0 ? steps.x : -steps.y) : -steps.y;
    // A step that does not suit the innermost list, such as a sideways one over a vertical list,
    // is dropped and not offered to an outer list.
    if (d == 0) return;
    l->SetFlingVelocity(0);
    // One step away from the user (y = 1) over a vertical list gives d = -1, a scroll of -90.
    l->ScrollBy(d * kWheelStep);
    return;
  }
}

void Root::UpdateHover(GObject* hit) {
  GObject* target = hit ? PressTargetOf(hit) : nullptr;
  auto* button = target ? target->AsButton() : nullptr;
  if (button == hovered_) return;
  if (hovered_) hovered_->SetHovered(false);
  hovered_ = button;
  if (hovered_) hovered_->SetHovered(true);
}

// --- frame

void Root::AddPlaying(Transition* t) {
  // Each transition is listed once; a second entry would be advanced twice per frame.
  if (std::find(playing_.begin(), playing_.end(), t) == playing_.end()) playing_.push_back(t);
}

void Root::RemovePlaying(Transition* t) { playing_.erase(std::remove(playing_.begin(), playing_.end(), t), playing_.end()); }

void Root::Update(float dt) {
  Layout();
  InstallOverUiQuery();
  modalTime_ += dt;
  if (!later_.empty()) {
    // Moved out first, so a call that queues another does not disturb this loop, and the new one
    // waits for the next Update.
    auto calls = std::move(later_);
    later_.clear();
    for (auto& fn : calls) fn();
  }
  if (Input::HasCurrent()) {
    const Input& in = Input::Current();
    glm::vec2 pos = ScreenToRoot(in.PointerPosition());
    if (in.PointerPressed()) {
      Press(pos);
    } else if (in.PointerHeld() && (pressTarget_ || scrollList_ || dragWindow_)) {
      Move(pos);
    }
    // Not an else of the press: a tap that begins and ends within one frame goes through both
    // Press and Release.
    if (in.PointerReleased()) Release(pos);
    if (in.ScrollDelta() != glm::vec2(0.0f)) Wheel(pos, in.ScrollDelta());
    // A held pointer, or one that does not hover, passes null, which turns the lit button off.
    UpdateHover(in.PointerHovers() && !in.PointerHeld() ? HitTest(pos) : nullptr);
  }
  // A completion may start or stop other transitions; only advance those still playing.
  auto snapshot = playing_;
  for (auto* t : snapshot) {
    if (std::find(playing_.begin(), playing_.end(), t) != playing_.end()) t->Advance(dt);
  }
  if (flingList_) flingList_->UpdateScroll(dt);
  // Raised last, so whatever appeared earlier in this Update still carries the number that
  // NotYetSeen compares with.
  ++frame_;
}

void Root::BuildDrawList(DrawList& out) {
  Layout();
  auto& te = TextEngine::Shared();
  te.CompactIfFull();
  // Taken after compacting and before the first glyph is emitted, so a difference afterwards means
  // that this pass grew the atlas.
  int atlasHeight = te.Atlas().height;
  BuildDrawListOnce(out);
  // Growing the atlas moved the v coordinates of glyphs emitted before it grew; every glyph is
  // rasterised by now, so a second pass is exact and cannot grow it again.
  if (te.Atlas().height != atlasHeight) BuildDrawListOnce(out);
}

void Root::BuildDrawListOnce(DrawList& out) {
  // Clearing here lets the second pass replace the first instead of adding to it.
  out.Clear();
  out.screenWidth = screenW_;
  out.screenHeight = screenH_;
  DrawContext ctx;
  ctx.out = &out;
  ctx.xf.t = offset_;
  ctx.xf.s = {scale_, scale_};
  ctx.clip = {0, 0, static_cast<float>(screenW_), static_cast<float>(screenH_)};
  for (auto& child : children_) {
    if (!child->IsShown()) continue;
    DrawContext c = ctx.Child(*child);
    if (c.alpha > 0) child->Draw(c);
  }
  for (auto* w : windows_) {
    if (!w->IsShown()) continue;
    DrawContext c = ctx.Child(*w);
    if (c.alpha > 0) w->Draw(c);
  }
  if (modalWaiting_) {
    // A dimmed screen and a ring of dots chasing each other.
    ShapeStyle dim;
    dim.type = ShapeStyle::Type::Rect;
    dim.fill = {0, 0, 0, 0.35f};
    // Covers the design area only; letterbox bars are not dimmed.
    ctx.Shape(dim, {0, 0}, {designW_, designH_});
    ShapeStyle dot;
    dot.type = ShapeStyle::Type::Circle;
    glm::vec2 centre{designW_ * 0.5f, designH_ * 0.5f};
    for (int i = 0; i < 8; ++i) {
      float a = static_cast<float>(i) / 8.0f * 6.2831853f;
      // Each dot runs an eighth of a cycle ahead of the one before, and a cycle takes 1 / 1.2 s,
      // about 0.83 s. At time 0, dot 2 has phase 0.25 and alpha 0.25 + 0.75 * 0.25, about 0.44.
      float phase = std::fmod(modalTime_ * 1.2f + static_cast<float>(i) / 8.0f, 1.0f);
      dot.fill = {1, 1, 1, 0.25f + 0.75f * phase};
      glm::vec2 c = centre + 46.0f * glm::vec2(std::cos(a), std::sin(a));
      // Shape takes a top-left corner and a size, so stepping back by 9 centres the 18-unit dot on
      // c.
      ctx.Shape(dot, c - glm::vec2(9), glm::vec2(18));
    }
  }
}

}  // namespace plat::gui
