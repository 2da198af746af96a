/*
 * Implements the behaviour UI objects share: transforms, visibility, tweens, the child tree and
 * the controllers that switch pages. A component owns its children, controllers and transitions,
 * while the parent and group links are plain pointers that adding and removing children must keep
 * right. A page change runs from the controller to its owner, which has each direct child apply
 * its gears, and only then reaches the listeners.
 */
#include "platform/gui/gobject.h"

#include <algorithm>

#include "platform/engine/fatal.h"
#include "platform/gui/root.h"
#include "platform/gui/transition.h"
#include "platform/gui/widgets.h"
#include "platform/gui/window.h"

namespace plat::gui {

const char* KindName(ObjectKind k) {
  switch (k) {
    case ObjectKind::Component: return "component";
    case ObjectKind::Button: return "button";
    case ObjectKind::Text: return "text";
    case ObjectKind::Image: return "image";
    case ObjectKind::Loader: return "loader";
    case ObjectKind::List: return "list";
    case ObjectKind::Progress: return "progress";
    case ObjectKind::Group: return "group";
    case ObjectKind::Graph: return "graph";
  }
  return "?";
}

Rect Xform::ApplyRect(glm::vec2 pos, glm::vec2 size) const {
  // A negative scale swaps the corners, so the result is rebuilt from the smaller coordinates and
  // the absolute extents.
  glm::vec2 a = Apply(pos), b = Apply(pos + size);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// --- GObject

GObject::GObject(ObjectKind kind) : kind_(kind) {}

GObject::~GObject() {
  // Tweens started below capture `this` in their callbacks, so they must end before the object
  // goes. The HasCurrent checks let an object be destroyed when there is no manager or root.
  if (TweenManager::HasCurrent()) TweenManager::Current().KillTarget(this);
  if (Root::HasCurrent()) Root::Current().ForgetObject(this);
}

Window* GObject::OwnerWindow() const {
  // The search starts at the object itself, so a window is its own owner.
  for (const GObject* o = this; o; o = o->parent_) {
    if (auto* w = dynamic_cast<const Window*>(o)) return const_cast<Window*>(w);
  }
  return nullptr;
}

void GObject::SetSize(glm::vec2 s) {
  if (s == size_) return;
  size_ = s;
  OnSizeChanged();
}

void GObject::SetVisible(bool v) {
  // Only a change from hidden to visible records the frame; showing a visible object again leaves
  // the old number.
  if (v && !visible_ && Root::HasCurrent()) appearedInFrame_ = Root::Current().FrameCount();
  visible_ = v;
}

bool GObject::IsShown() const {
  // The gear's flag is separate from visible_, so a page change does not overwrite what SetVisible
  // asked for, and both must allow the object to show.
  if (!visible_ || gearHidden_) return false;
  return !group_ || group_->IsShown();
}

// IsShown looks at the object and its groups only; this one also requires every ancestor to be
// shown.
bool GObject::IsShownInTree() const {
  for (const GObject* o = this; o; o = o->parent_) {
    if (!o->IsShown()) return false;
  }
  return true;
}

// Group alphas multiply: 0.5 inside a group at 0.5 gives 0.25. The parent's alpha is left out, as
// DrawContext::Child multiplies it in.
float GObject::EffectiveAlpha() const { return group_ ? alpha_ * group_->EffectiveAlpha() : alpha_; }

Xform GObject::LocalToParent() const {
  glm::vec2 pivotPx = pivot_ * size_;
  Xform x;
  x.s = scale_;
  // Keeps the pivot point fixed while scaling. For a width of 100, pivot 0.5, scale 2 and position
  // 0 the offset is 50 - 100 = -50, so the box spans -50 to 150 around the same centre at 50.
  x.t = position_ + pivotPx - pivotPx * scale_;
  if (parent_) x.t += parent_->ChildOffset();
  return x;
}

Xform GObject::LocalToRoot() const {
  Xform x = LocalToParent();
  // Works outwards, wrapping the result so far in one more ancestor at each step.
  for (const GObject* p = parent_; p; p = p->parent_) {
    Xform px = p->LocalToParent();
    x.t = px.t + px.s * x.t;
    x.s = px.s * x.s;
  }
  return x;
}

TweenPtr GObject::TweenMove(glm::vec2 to, float duration) {
  // The start is taken when the tween is created, so later moves by other code do not shift its
  // path.
  glm::vec2 from = position_;
  auto t = Tweens().Value(0, 1, duration, [this, from, to](float k) { SetPosition(from + (to - from) * k); });
  // Naming the target is what lets the destructor find and kill this tween.
  t->SetTarget(this);
  return t;
}

TweenPtr GObject::TweenScale(glm::vec2 to, float duration) {
  glm::vec2 from = scale_;
  auto t = Tweens().Value(0, 1, duration, [this, from, to](float k) { scale_ = from + (to - from) * k; });
  t->SetTarget(this);
  return t;
}

TweenPtr GObject::TweenFade(float to, float duration) {
  auto t = Tweens().Value(alpha_, to, duration, [this](float a) { SetAlpha(a); });
  t->SetTarget(this);
  return t;
}

GComponent* GObject::AsCom() { return dynamic_cast<GComponent*>(this); }
GButton* GObject::AsButton() { return dynamic_cast<GButton*>(this); }
GTextField* GObject::AsTextField() { return dynamic_cast<GTextField*>(this); }
GImage* GObject::AsImage() { return dynamic_cast<GImage*>(this); }
GLoader* GObject::AsLoader() { return dynamic_cast<GLoader*>(this); }
GList* GObject::AsList() { return dynamic_cast<GList*>(this); }
GProgressBar* GObject::AsProgress() { return dynamic_cast<GProgressBar*>(this); }
GGroup* GObject::AsGroup() { return dynamic_cast<GGroup*>(this); }
GGraph* GObject::AsGraph() { return dynamic_cast<GGraph*>(this); }

void GObject::ApplyGears(const Controller& c) {
  int page = c.SelectedIndex();
  for (auto& g : gears_) {
    if (g.controller != &c) continue;
    if (g.hasVisible) {
      // A page missing from the list hides the object.
      gearHidden_ = std::find(g.visiblePages.begin(), g.visiblePages.end(), page) == g.visiblePages.end();
    }
    // A page without an entry leaves the current value alone; nothing restores what was there
    // before the gear acted.
    if (auto it = g.position.find(page); it != g.position.end()) SetPosition(it->second);
    if (auto it = g.text.find(page); it != g.text.end()) SetGearText(it->second);
    if (auto it = g.color.find(page); it != g.color.end()) SetGearColor(it->second);
  }
}

bool GObject::HitSelf(glm::vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < size_.x && p.y < size_.y; }

// --- Controller

Controller::Controller(GComponent* owner, std::string name, std::vector<std::string> pages)
    : owner_(owner), name_(std::move(name)), pages_(std::move(pages)) {
  // With at least one page, index 0 is valid for every controller.
  if (pages_.empty()) pages_.push_back("0");
}

int Controller::PageIndex(const std::string& page) const {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i] == page) return static_cast<int>(i);
  }
  return -1;
}

void Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= PageCount()) {
    throw std::out_of_range("controller " + name_ + ": page index " + std::to_string(index) + " outside 0.." +
                            std::to_string(PageCount() - 1));
  }
  // Selecting the current page again applies no gears and raises no event.
  if (index == selected_) return;
  previous_ = selected_;
  selected_ = index;
  // Gears run before the event, so listeners already see the children in their new state.
  if (owner_) owner_->ApplyController(*this);
  onChanged.Invoke();
}

void Controller::SetSelectedPage(const std::string& page) {
  int i = PageIndex(page);
  if (i < 0) throw std::out_of_range("controller " + name_ + ": no page \"" + page + "\"");
  SetSelectedIndex(i);
}

// --- GComponent

GComponent::GComponent() : GObject(ObjectKind::Component) {}

GComponent::~GComponent() {
  // Transitions reference children; stop them first. Children go before controllers, whose
  // gears they point at.
  for (auto& t : transitions_) t->Stop(false, false);
  transitions_.clear();
  children_.clear();
}

// Takes ownership and returns a plain pointer for use while the child stays here. The child must
// not be null. Gears are not applied at this point, so a child added late follows a controller
// only from its next page change.
GObject* GComponent::AddChild(std::unique_ptr<GObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<GObject> GComponent::RemoveChild(GObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != child) continue;
    auto out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    // Siblings that belonged to a removed group would otherwise keep pointing at it after the
    // caller destroys it.
    for (auto& c : children_) {
      if (c->group_ == child) c->group_ = nullptr;
    }
    return out;
  }
  return nullptr;
}

// Destroys the children from last to first. The group links need no clearing as in RemoveChild,
// since no sibling stays behind.
void GComponent::RemoveChildren() {
  while (!children_.empty()) children_.pop_back();
}

GObject* GComponent::GetChildAt(int i) const {
  if (i < 0 || i >= NumChildren()) return nullptr;
  return children_[static_cast<std::size_t>(i)].get();
}

int GComponent::GetChildIndex(const GObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

// Searches direct children only; with duplicate names the first one added wins.
GObject* GComponent::GetChild(const std::string& name) const {
  for (auto& c : children_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

// For children the caller cannot do without: a missing one throws, with the package and component
// named, where GetChild returns null.
GObject& GComponent::Child(const std::string& name) const {
  if (auto* c = GetChild(name)) return *c;
  throw DataError("UI package " + (sourcePackage_.empty() ? std::string("?") : sourcePackage_) + ": component " +
                  (sourceName_.empty() ? name_ : sourceName_) + " has no child \"" + name + "\"");
}

Controller* GComponent::AddController(std::string name, std::vector<std::string> pages) {
  // Controllers are held by pointer, so the address returned here survives growth of the vector.
  controllers_.push_back(std::make_unique<Controller>(this, std::move(name), std::move(pages)));
  return controllers_.back().get();
}

Controller* GComponent::GetController(const std::string& name) const {
  for (auto& c : controllers_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

Transition* GComponent::AddTransition(std::unique_ptr<Transition> t) {
  transitions_.push_back(std::move(t));
  return transitions_.back().get();
}

Transition* GComponent::GetTransition(const std::string& name) const {
  for (auto& t : transitions_) {
    if (t->Name() == name) return t.get();
  }
  return nullptr;
}

void GComponent::ApplyController(const Controller& c) {
  for (auto& child : children_) child->ApplyGears(c);
}

// A component that is not opaque does not count as hit itself, even inside its bounds.
bool GComponent::HitSelf(glm::vec2 p) const { return opaque_ && GObject::HitSelf(p); }

// --- GGroup

void GGroup::SetPosition(glm::vec2 p) {
  // Members are siblings of the group, not its children, so they are moved by the same difference.
  // Taking the group from 10 to 30 moves a member at 15 to 35.
  glm::vec2 delta = p - position_;
  position_ = p;
  // A group without a parent has no members to reach and just stores its position.
  if (!parent_ || delta == glm::vec2(0.0f)) return;
  for (auto& c : parent_->Children()) {
    if (c->Group() == this) c->SetPosition(c->Position() + delta);
  }
}

}  // namespace plat::gui
