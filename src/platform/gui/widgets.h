// The object kinds a package can hold besides plain components and groups.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gobject.h"
#include "platform/gui/text.h"

namespace plat {
class GameObject;
}

namespace plat::gui {

class Package;
struct ImageItem;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class AutoSize { None, Both, Height, Shrink };

struct TextStyle {
  float fontSize = 28;
  Rgba color{0.2f, 0.2f, 0.25f, 1};
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  AutoSize autoSize = AutoSize::Both;
  bool singleLine = false;
  float lineSpacing = 4;    // extra design units between lines
  float letterSpacing = 0;  // extra design units between glyphs
  float outlineWidth = 0;   // design units; 0 = no outline
  Rgba outlineColor{0, 0, 0, 1};
  bool shadow = false;
  Rgba shadowColor{0, 0, 0, 0.4f};
  glm::vec2 shadowOffset{0, 2};
  bool bold = false;  // drawn as a thin outline in the text colour
};

// UTF-8 text, laid out in its box by the style. With AutoSize::Both the box follows the text;
// Height keeps the width and wraps; None wraps inside the box; Shrink lowers the font size until
// the text fits the box.
class GTextField : public GObject {
 public:
  GTextField();
  const std::string& Text() const { return text_; }
  void SetText(std::string t);
  const TextStyle& Style() const { return style_; }
  void SetStyle(const TextStyle& s);
  Rgba Color() const { return style_.color; }
  void SetColor(Rgba c) { style_.color = c; }
  float FontSize() const { return style_.fontSize; }
  // The layout at the current size (the font size actually used under Shrink).
  const TextLayout& Layout() const { return layout_; }
  glm::vec2 TextSize() const { return layout_.size; }

  void SetGearText(const std::string& t) override { SetText(t); }
  void SetGearColor(Rgba c) override { SetColor(c); }
  void Draw(DrawContext& ctx) const override;

 protected:
  void OnSizeChanged() override;

 private:
  void Relayout();
  std::string text_;
  TextStyle style_;
  TextLayout layout_;
  bool relayingOut_ = false;
};

// A package image or a drawn shape, tinted by `color`.
class GImage : public GObject {
 public:
  GImage();
  void SetImage(const ImageItem* img) { image_ = img; }
  const ImageItem* Image() const { return image_; }
  void SetShape(const ShapeStyle& s) { shape_ = s; }
  const ShapeStyle& Shape() const { return shape_; }
  Rgba Color() const { return color_; }
  void SetColor(Rgba c) { color_ = c; }
  void SetGearColor(Rgba c) override { SetColor(c); }
  void Draw(DrawContext& ctx) const override;

 private:
  const ImageItem* image_ = nullptr;
  ShapeStyle shape_;
  Rgba color_{1, 1, 1, 1};
};

// A component that reacts to the pointer: a background shape, a title, an icon, a pressed look
// (shrinks a little and darkens while held) and optionally a controller page it selects when
// clicked (tabs, toggles).
class GButton : public GComponent {
 public:
  GButton();
  const std::string& Title() const { return title_; }
  void SetTitle(std::string t);
  const TextStyle& TitleStyle() const { return titleStyle_; }
  // The title as laid out (at the smaller size it shrank to when it was too wide).
  const TextLayout& TitleLayout() const { return titleLayout_; }
  void SetTitleStyle(const TextStyle& s);
  // Keeps the title clear of an icon drawn over the button's left side: the title is centred in
  // what is left of the width (and shrinks to fit there). The leading spaces some titles carry as
  // icon room are then not drawn, so a long translation cannot slide under the icon.
  float TitleInset() const { return titleInset_; }
  void SetTitleInset(float left);
  void SetShape(const ShapeStyle& s) { shape_ = s; }
  const ShapeStyle& Shape() const { return shape_; }
  void SetSelectedShape(const ShapeStyle& s) { selectedShape_ = s; hasSelectedShape_ = true; }
  void SetIcon(const ImageItem* icon) { icon_ = icon; }
  const ImageItem* Icon() const { return icon_; }
  float PressedScale() const { return pressedScale_; }
  void SetPressedScale(float s) { pressedScale_ = s; }
  bool IsDown() const { return down_; }
  void SetDown(bool d) { down_ = d; }
  // A mouse is over it (desktop): drawn a little larger and lighter.
  bool IsHovered() const { return hovered_; }
  void SetHovered(bool h) { hovered_ = h; }
  // Clicking selects `page` of the parent's controller `controller`; page -1 steps to the next
  // page (a toggle). The button looks selected while that page is current; a toggle while any
  // page but the first is.
  void SetRelatedController(std::string controller, int page) {
    relatedController_ = std::move(controller);
    relatedPage_ = page;
  }
  const std::string& RelatedController() const { return relatedController_; }
  bool IsSelected() const;
  void ApplyClickAction();
  // A sound for this button instead of the root's default ("" = the default, "-" = silent).
  const std::string& Sound() const { return sound_; }
  void SetSound(std::string s) { sound_ = std::move(s); }

  void SetGearText(const std::string& t) override { SetTitle(t); }
  bool HitSelf(glm::vec2 p) const override;
  void Draw(DrawContext& ctx) const override;

 protected:
  void OnSizeChanged() override { SetTitle(title_); }

 private:
  std::string title_;
  TextStyle titleStyle_;
  float titleInset_ = 0;
  TextLayout titleLayout_;
  ShapeStyle shape_, selectedShape_;
  bool hasSelectedShape_ = false;
  const ImageItem* icon_ = nullptr;
  float pressedScale_ = 0.94f;
  bool down_ = false, hovered_ = false;
  std::string relatedController_;
  int relatedPage_ = 0;
  std::string sound_;
};

enum class LoaderFill { None, Scale, ScaleFree };

// Shows a package item by URL ("ui://MainPanel/rope_1"): an image, or a component it creates.
class GLoader : public GObject {
 public:
  GLoader();
  ~GLoader() override;
  const std::string& Url() const { return url_; }
  // "" clears. An unknown package or item throws DataError naming the URL.
  void SetUrl(const std::string& url);
  void Clear() { SetUrl(""); }
  LoaderFill Fill() const { return fill_; }
  void SetFill(LoaderFill f) { fill_ = f; }
  Rgba Color() const { return color_; }
  void SetColor(Rgba c) { color_ = c; }
  const ImageItem* ShownImage() const { return image_; }
  GComponent* ShownComponent() const { return component_.get(); }

  void SetGearColor(Rgba c) override { SetColor(c); }
  bool HitSelf(glm::vec2 p) const override;
  void Draw(DrawContext& ctx) const override;

 private:
  Rect ContentRect(float w, float h) const;
  std::string url_;
  const ImageItem* image_ = nullptr;
  std::unique_ptr<GComponent> component_;
  LoaderFill fill_ = LoaderFill::Scale;
  Rgba color_{1, 1, 1, 1};
};

enum class ListLayout { Column, Row, Flow };
enum class ScrollDir { None, Vertical, Horizontal };

// A virtual-free list: SetNumItems creates (or reuses) that many items of the default item
// component, lays them out and calls the item renderer for each. Drag scrolls it; a tap on an
// item raises onClickItem(index, item).
class GList : public GComponent {
 public:
  GList();
  std::function<void(int index, GComponent* item)> itemRenderer;
  Event<int, GComponent*> onClickItem;

  const std::string& DefaultItem() const { return defaultItem_; }
  void SetDefaultItem(std::string url) { defaultItem_ = std::move(url); }
  int NumItems() const { return NumChildren(); }
  void SetNumItems(int n);
  GComponent* ItemAt(int i) const;

  ListLayout Layout() const { return layout_; }
  void SetLayout(ListLayout l, int columns = 0) {
    layout_ = l;
    columns_ = columns;
  }
  void SetGaps(float lineGap, float colGap) {
    lineGap_ = lineGap;
    colGap_ = colGap;
  }
  void SetPadding(float p) { padding_ = p; }
  ScrollDir Scroll() const { return scroll_; }
  void SetScroll(ScrollDir s) { scroll_ = s; }
  // Positions the items again (after their sizes changed).
  void RefreshLayout();

  glm::vec2 ContentSize() const { return contentSize_; }
  float ScrollPos() const;
  void SetScrollPos(float p);
  void ScrollBy(float delta);
  float MaxScroll() const;
  // Inertia after a drag (the root calls these).
  void SetFlingVelocity(float v) { fling_ = v; }
  void UpdateScroll(float dt);

  void SetBackground(const ShapeStyle& s) { background_ = s; }
  bool HitSelf(glm::vec2 p) const override;
  void Draw(DrawContext& ctx) const override;

 protected:
  void OnSizeChanged() override { RefreshLayout(); }

 private:
  std::string defaultItem_;
  ListLayout layout_ = ListLayout::Column;
  int columns_ = 0;
  float lineGap_ = 0, colGap_ = 0, padding_ = 0;
  ScrollDir scroll_ = ScrollDir::Vertical;
  glm::vec2 contentSize_{0.0f};
  float fling_ = 0;
  ShapeStyle background_;
};

enum class ProgressTitle { None, Percent, ValueAndMax, Value };

// A horizontal bar: a track and a fill whose width follows (value - min) / (max - min).
class GProgressBar : public GObject {
 public:
  GProgressBar();
  double Value() const { return value_; }
  void SetValue(double v);
  double Min() const { return min_; }
  double Max() const { return max_; }
  void SetMin(double m) { min_ = m; }
  void SetMax(double m) { max_ = m; }
  // Tweens the value from where it is to `value` over `duration` (default ease).
  TweenPtr TweenValue(double value, float duration);
  // Fraction 0..1 shown.
  float Fraction() const;

  void SetTrack(const ShapeStyle& s) { track_ = s; }
  void SetFillShape(const ShapeStyle& s) { fill_ = s; }
  void SetTitleType(ProgressTitle t, const TextStyle& style) {
    titleType_ = t;
    titleStyle_ = style;
  }
  std::string TitleText() const;
  void Draw(DrawContext& ctx) const override;

 private:
  double value_ = 0, min_ = 0, max_ = 100;
  ShapeStyle track_, fill_;
  ProgressTitle titleType_ = ProgressTitle::None;
  TextStyle titleStyle_;
  // The title laid out for the text it last showed, so drawing does not lay it out every frame.
  mutable std::string titleText_;
  mutable TextLayout titleLayout_;
};

// A holder that shows a scene object (an effect) inside the UI. The toolkit only records the
// object and where it goes; the renderer draws it there (DrawKind::Graph). It may also draw a
// shape behind it.
class GGraph : public GObject {
 public:
  GGraph();
  plat::GameObject* WrapTarget() const { return target_; }
  void SetWrapTarget(plat::GameObject* obj) { target_ = obj; }
  // Design units per world unit of the wrapped object.
  float UnitsPerWorld() const { return unitsPerWorld_; }
  void SetUnitsPerWorld(float u) { unitsPerWorld_ = u; }
  void SetShape(const ShapeStyle& s) { shape_ = s; }
  void Draw(DrawContext& ctx) const override;

 private:
  plat::GameObject* target_ = nullptr;
  float unitsPerWorld_ = 100;
  ShapeStyle shape_;
};

}  // namespace plat::gui
