// The retained UI tree: objects, components, controllers and logical groups.
//
// Every object lives in its parent's coordinate space in design units (the 750 x 1334 portrait
// design), origin at the parent's top-left, y down. An object's `position` is the top-left of its
// unscaled box; `scale` is applied about `pivot` (fractions of the size), so a button pulsing at
// pivot (0.5, 0.5) grows about its centre without moving.
//
// Visibility has two sources, as designers expect: the object's own flag (code calls
// SetVisible) and the pages of controllers (a "visible" gear). An object shows only when both
// agree and its group, if any, shows too. Objects are owned by their parent component
// (unique_ptr); a component owns its controllers and transitions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/event.h"
#include "platform/gui/draw_list.h"
#include "platform/tween/tween.h"

namespace plat::gui {

class GComponent;
class GGroup;
class GButton;
class GTextField;
class GImage;
class GLoader;
class GList;
class GProgressBar;
class GGraph;
class Controller;
class Transition;
class Window;
struct DrawContext;

enum class ObjectKind { Component, Button, Text, Image, Loader, List, Progress, Group, Graph };
const char* KindName(ObjectKind k);

// Local -> outer coordinates without rotation: outer = t + s * local.
struct Xform {
  glm::vec2 t{0.0f};
  glm::vec2 s{1.0f};
  glm::vec2 Apply(glm::vec2 p) const { return t + s * p; }
  glm::vec2 Inverse(glm::vec2 p) const { return (p - t) / s; }
  Rect ApplyRect(glm::vec2 pos, glm::vec2 size) const;
};

// A drawn shape: rounded rectangle or circle with gradient, outline and soft shadow.
struct ShapeStyle {
  enum class Type { None, Rect, Circle } type = Type::None;
  Rgba fill{1, 1, 1, 1};
  Rgba fill2{1, 1, 1, 1};
  Gradient gradient = Gradient::None;
  float radius = 0;
  float outlineWidth = 0;
  Rgba outlineColor{0, 0, 0, 1};
  bool shadow = false;
  Rgba shadowColor{0, 0, 0, 0.35f};
  glm::vec2 shadowOffset{0, 6};
  float shadowBlur = 12;
};

// Per-page property values that a controller applies to one object.
struct Gear {
  Controller* controller = nullptr;
  std::vector<int> visiblePages;  // empty with hasVisible: hidden on every page
  bool hasVisible = false;
  std::map<int, glm::vec2> position;
  std::map<int, std::string> text;
  std::map<int, Rgba> color;
};

class GObject {
 public:
  explicit GObject(ObjectKind kind);
  virtual ~GObject();
  GObject(const GObject&) = delete;
  GObject& operator=(const GObject&) = delete;

  ObjectKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  GComponent* Parent() const { return parent_; }
  // The window this object is shown in, or null.
  Window* OwnerWindow() const;

  glm::vec2 Position() const { return position_; }
  virtual void SetPosition(glm::vec2 p) { position_ = p; }
  float X() const { return position_.x; }
  float Y() const { return position_.y; }
  glm::vec2 Size() const { return size_; }
  void SetSize(glm::vec2 s);
  float Width() const { return size_.x; }
  float Height() const { return size_.y; }
  glm::vec2 Scale() const { return scale_; }
  void SetScale(glm::vec2 s) { scale_ = s; }
  glm::vec2 Pivot() const { return pivot_; }
  void SetPivot(glm::vec2 p) { pivot_ = p; }
  float Alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // The root's frame in which SetVisible last made the object visible (0: visible from the start).
  std::uint64_t AppearedInFrame() const { return appearedInFrame_; }
  bool Touchable() const { return touchable_; }
  void SetTouchable(bool t) { touchable_ = t; }

  // Own flag, the controllers' visible gears and the group together.
  bool IsShown() const;
  // IsShown of this object and every ancestor up to (not including) the root.
  bool IsShownInTree() const;
  // Alpha multiplied by the group's alpha (the parent's alpha is applied while drawing).
  float EffectiveAlpha() const;

  GGroup* Group() const { return group_; }
  void SetGroup(GGroup* g) { group_ = g; }

  // Transform from this object's local space to its parent's space.
  Xform LocalToParent() const;
  // Transform from local space to the root's design space.
  Xform LocalToRoot() const;

  // Fired by the root: touch went down on it, went up (wherever the pointer is), click (down and
  // up on the same target). Clicks bubble from the deepest target up to the window.
  Event<> onClick;
  Event<> onTouchBegin;
  Event<> onTouchEnd;

  // UI tweens (plat::TweenManager); each is targeted at this object, so they die with it.
  TweenPtr TweenMove(glm::vec2 to, float duration);
  TweenPtr TweenScale(glm::vec2 to, float duration);
  TweenPtr TweenFade(float to, float duration);

  // Views by kind; null when the object is of another kind.
  GComponent* AsCom();
  GButton* AsButton();
  GTextField* AsTextField();
  GImage* AsImage();
  GLoader* AsLoader();
  GList* AsList();
  GProgressBar* AsProgress();
  GGroup* AsGroup();
  GGraph* AsGraph();

  // Gears; applied when their controller changes page.
  std::vector<Gear>& Gears() { return gears_; }
  void ApplyGears(const Controller& c);

  // Text and colour that gears and transitions can drive; kinds without them ignore it.
  virtual void SetGearText(const std::string&) {}
  virtual void SetGearColor(Rgba) {}

  // Whether the pointer at `p` (local space) hits this object itself, ignoring children.
  virtual bool HitSelf(glm::vec2 p) const;
  virtual void Draw(DrawContext& ctx) const;

 protected:
  friend class GComponent;
  virtual void OnSizeChanged() {}

  ObjectKind kind_;
  std::string name_;
  GComponent* parent_ = nullptr;
  GGroup* group_ = nullptr;
  glm::vec2 position_{0.0f}, size_{0.0f}, scale_{1.0f}, pivot_{0.0f};
  float alpha_ = 1;
  bool visible_ = true, touchable_ = true;
  std::uint64_t appearedInFrame_ = 0;
  bool gearHidden_ = false;
  std::vector<Gear> gears_;
};

// Named pages; switching a page applies the gears of every child that refers to this controller.
class Controller {
 public:
  Controller(GComponent* owner, std::string name, std::vector<std::string> pages);

  const std::string& Name() const { return name_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const std::string& PageName(int i) const { return pages_.at(static_cast<std::size_t>(i)); }
  int PageIndex(const std::string& page) const;  // -1 when there is none

  int SelectedIndex() const { return selected_; }
  // Raises onChanged only when the page actually changes. Out of range throws.
  void SetSelectedIndex(int index);
  const std::string& SelectedPage() const { return PageName(selected_); }
  void SetSelectedPage(const std::string& page);
  int PreviousIndex() const { return previous_; }

  Event<> onChanged;

 private:
  GComponent* owner_;
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = 0, previous_ = -1;
};

// A container of children, controllers and transitions.
class GComponent : public GObject {
 public:
  GComponent();
  ~GComponent() override;

  GObject* AddChild(std::unique_ptr<GObject> child);
  // Detaches and returns the child (null when it is not a child).
  std::unique_ptr<GObject> RemoveChild(GObject* child);
  void RemoveChildren();
  int NumChildren() const { return static_cast<int>(children_.size()); }
  GObject* GetChildAt(int i) const;
  int GetChildIndex(const GObject* child) const;  // -1 when absent
  // The first direct child of that name, or null.
  GObject* GetChild(const std::string& name) const;
  // Like GetChild but a missing child is an error of the package: throws DataError naming the
  // component and the child.
  GObject& Child(const std::string& name) const;
  const std::vector<std::unique_ptr<GObject>>& Children() const { return children_; }

  Controller* AddController(std::string name, std::vector<std::string> pages);
  Controller* GetController(const std::string& name) const;
  const std::vector<std::unique_ptr<Controller>>& Controllers() const { return controllers_; }

  Transition* AddTransition(std::unique_ptr<Transition> t);
  Transition* GetTransition(const std::string& name) const;
  const std::vector<std::unique_ptr<Transition>>& Transitions() const { return transitions_; }

  // Whether the component's own box catches the pointer (a panel that swallows taps). Off by
  // default: a component is "hit" only through its children.
  bool Opaque() const { return opaque_; }
  void SetOpaque(bool o) { opaque_ = o; }
  // Scroll offset of the children (lists), in this component's units.
  glm::vec2 ChildOffset() const { return childOffset_; }
  // Clip children to the own box (lists).
  bool ClipsChildren() const { return clip_; }

  // Name of the package component it was made from ("" when built in code).
  const std::string& SourceName() const { return sourceName_; }
  // The child button Escape clicks when this component is a window's content ("" = none).
  const std::string& EscapeButtonName() const { return escapeButton_; }
  void SetEscapeButtonName(std::string n) { escapeButton_ = std::move(n); }
  void SetSourceName(std::string pkg, std::string com) {
    sourcePackage_ = std::move(pkg);
    sourceName_ = std::move(com);
  }
  const std::string& SourcePackage() const { return sourcePackage_; }

  void ApplyController(const Controller& c);
  bool HitSelf(glm::vec2 p) const override;
  void Draw(DrawContext& ctx) const override;

 protected:
  std::vector<std::unique_ptr<GObject>> children_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  std::vector<std::unique_ptr<Transition>> transitions_;
  glm::vec2 childOffset_{0.0f};
  bool opaque_ = false;
  bool clip_ = false;
  std::string sourcePackage_, sourceName_, escapeButton_;
};

// A logical group: its members are siblings that name it. Hiding, fading or moving the group
// hides, fades or moves its members; the group draws nothing itself.
class GGroup : public GObject {
 public:
  GGroup() : GObject(ObjectKind::Group) {}
  void SetPosition(glm::vec2 p) override;
  bool HitSelf(glm::vec2) const override { return false; }
  void Draw(DrawContext&) const override {}
};

}  // namespace plat::gui
