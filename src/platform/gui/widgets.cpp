#include "platform/gui/widgets.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine/fatal.h"
#include "platform/gui/package.h"
#include "platform/gui/root.h"

namespace plat::gui {

// --- GTextField

GTextField::GTextField() : GObject(ObjectKind::Text) { touchable_ = false; }

void GTextField::SetText(std::string t) {
  text_ = std::move(t);
  Relayout();
}

void GTextField::SetStyle(const TextStyle& s) {
  style_ = s;
  Relayout();
}

void GTextField::OnSizeChanged() {
  // Ignores size changes that Relayout itself makes through SetSize, which would otherwise start
  // it again.
  if (!relayingOut_) Relayout();
}

void GTextField::Relayout() {
  auto& te = TextEngine::Shared();
  const auto& s = style_;
  // A width of 0 turns wrapping off in Layout, leaving only '\n' to break lines.
  float wrap = s.singleLine ? 0 : size_.x;
  relayingOut_ = true;
  switch (s.autoSize) {
    case AutoSize::Both:
      // Ignores the current width altogether, since the box takes its size from the text.
      layout_ = te.Layout(text_, s.fontSize, 0, s.letterSpacing, s.lineSpacing);
      SetSize(layout_.size);
      break;
    case AutoSize::Height:
      layout_ = te.Layout(text_, s.fontSize, wrap, s.letterSpacing, s.lineSpacing);
      // Keeps the width, which decided the wrapping, and lets the height follow the text.
      SetSize({size_.x, layout_.size.y});
      break;
    case AutoSize::None:
      layout_ = te.Layout(text_, s.fontSize, wrap, s.letterSpacing, s.lineSpacing);
      break;
    case AutoSize::Shrink: {
      layout_ = te.Layout(text_, s.fontSize, wrap, s.letterSpacing, s.lineSpacing);
      glm::vec2 ts = layout_.size;
      if ((ts.x > size_.x && size_.x > 0) || (ts.y > size_.y && size_.y > 0)) {
        // The tighter side sets the scale: text 200 wide in a box 100 wide, with its height
        // fitting, gives k = 0.5, so size 30 becomes 15. The size is rounded down and never goes
        // below 4. The text is laid out once more, without a further check of the result.
        float k = std::min(ts.x > 0 ? size_.x / ts.x : 1.0f, ts.y > 0 ? size_.y / ts.y : 1.0f);
        float fs = std::max(4.0f, std::floor(s.fontSize * k));
        layout_ = te.Layout(text_, fs, wrap, s.letterSpacing * k, s.lineSpacing * k);
      }
      break;
    }
  }
  relayingOut_ = false;
}

// --- GImage

GImage::GImage() : GObject(ObjectKind::Image) {}

// --- GButton

GButton::GButton() {
  kind_ = ObjectKind::Button;
  titleStyle_.align = HAlign::Center;
  titleStyle_.valign = VAlign::Middle;
  titleStyle_.autoSize = AutoSize::None;
  titleStyle_.singleLine = true;
  titleStyle_.color = {1, 1, 1, 1};
  titleStyle_.fontSize = 36;
}

void GButton::SetTitle(std::string t) {
  title_ = std::move(t);
  std::string_view shown = title_;
  // With an inset, leading spaces are left out of the shown text but stay in title_. For a title
  // of spaces only, find_first_not_of returns npos, and the min then removes the whole view.
  if (titleInset_ > 0) shown.remove_prefix(std::min(shown.find_first_not_of(' '), shown.size()));
  auto& te = TextEngine::Shared();
  const std::string text(shown);
  titleLayout_ = te.Layout(text, titleStyle_.fontSize, 0, titleStyle_.letterSpacing, titleStyle_.lineSpacing);
  // A title wider than the button shrinks rather than spilling out of it.
  float room = size_.x - titleInset_ - 16;
  // With width 200 and inset 24 the room is 160; a title 240 wide at size 36 is laid out again at
  // 36 * 160 / 240 = 24.
  if (room > 0 && titleLayout_.size.x > room) {
    float fs = std::max(4.0f, std::floor(titleStyle_.fontSize * room / titleLayout_.size.x));
    titleLayout_ = te.Layout(text, fs, 0, titleStyle_.letterSpacing, titleStyle_.lineSpacing);
  }
}

void GButton::SetTitleInset(float left) {
  titleInset_ = std::max(0.0f, left);
  // Lays the title out again, because both the inset and the style affect its fit.
  SetTitle(title_);
}

void GButton::SetTitleStyle(const TextStyle& s) {
  titleStyle_ = s;
  SetTitle(title_);
}

bool GButton::IsSelected() const {
  if (relatedController_.empty() || !parent_) return false;
  auto* c = parent_->GetController(relatedController_);
  if (!c) return false;
  // A toggle is "on" on any page but its first (off, on).
  return relatedPage_ < 0 ? c->SelectedIndex() > 0 : c->SelectedIndex() == relatedPage_;
}

void GButton::ApplyClickAction() {
  if (relatedController_.empty() || !parent_) return;
  auto* c = parent_->GetController(relatedController_);
  if (!c) return;
  if (relatedPage_ < 0) {
    // Without a page of its own the button steps through the pages and wraps round: with two
    // pages, 0 goes to 1 and 1 back to 0.
    c->SetSelectedIndex((c->SelectedIndex() + 1) % c->PageCount());
  } else if (relatedPage_ < c->PageCount()) {
    c->SetSelectedIndex(relatedPage_);
  }
}

bool GButton::HitSelf(glm::vec2 p) const { return GObject::HitSelf(p); }

// --- GLoader

GLoader::GLoader() : GObject(ObjectKind::Loader) { touchable_ = false; }
GLoader::~GLoader() = default;

void GLoader::SetUrl(const std::string& url) {
  // Setting the same URL again keeps the loaded content, so a component is not rebuilt and keeps
  // its state.
  if (url == url_ && (image_ || component_ || url.empty())) return;
  image_ = nullptr;
  component_.reset();
  url_ = url;
  if (url.empty()) return;
  std::string pkg, item;
  if (!PackageRegistry::ParseUrl(url, pkg, item)) {
    // The old content is already gone here, so url_ is cleared before each throw to avoid naming
    // something that was not loaded.
    url_.clear();
    throw DataError("UI loader " + name_ + ": \"" + url + "\" is not a ui://Package/item URL");
  }
  auto& reg = Root::Current().Packages();
  auto* p = reg.GetByName(pkg);
  if (!p) {
    url_.clear();
    throw DataError("UI loader " + name_ + ": package " + pkg + " of \"" + url + "\" is not loaded");
  }
  // An image takes precedence over a component of the same name.
  if ((image_ = p->GetImage(item))) return;
  if ((component_ = p->CreateComponent(item))) return;
  url_.clear();
  throw DataError("UI package " + pkg + ": loader " + name_ + ": no image or component \"" + item + "\"");
}

Rect GLoader::ContentRect(float w, float h) const {
  // Content without a usable size gets the whole box, which also avoids dividing by zero below.
  if (w <= 0 || h <= 0) return {0, 0, size_.x, size_.y};
  float sw = w, sh = h;
  if (fill_ == LoaderFill::ScaleFree) return {0, 0, size_.x, size_.y};
  if (fill_ == LoaderFill::Scale) {
    // The smaller ratio fits the content inside while keeping its proportions: 50 by 50 in a box
    // of 200 by 100 gives k = 2, so 100 by 100 placed at x = 50.
    float k = std::min(size_.x / w, size_.y / h);
    sw = w * k;
    sh = h * k;
  }
  return {(size_.x - sw) * 0.5f, (size_.y - sh) * 0.5f, sw, sh};
}

bool GLoader::HitSelf(glm::vec2 p) const { return (image_ || component_) && GObject::HitSelf(p); }

// --- GList

GList::GList() {
  kind_ = ObjectKind::List;
  clip_ = true;
}

GComponent* GList::ItemAt(int i) const { return dynamic_cast<GComponent*>(GetChildAt(i)); }

void GList::SetNumItems(int n) {
  n = std::max(0, n);
  while (NumChildren() > n) children_.pop_back();
  // Existing items are kept and only the missing ones created, so itemRenderer must set everything
  // that differs between items, not just what a fresh item needs.
  if (NumChildren() < n) {
    std::string pkg, item;
    if (!PackageRegistry::ParseUrl(defaultItem_, pkg, item))
      throw DataError("UI list " + name_ + ": default item \"" + defaultItem_ + "\" is not a ui://Package/item URL");
    auto& reg = Root::Current().Packages();
    while (NumChildren() < n) {
      auto made = reg.CreateObject(pkg, item);
      if (!made) throw DataError("UI package " + pkg + ": list " + name_ + ": no component \"" + item + "\"");
      AddChild(std::move(made));
    }
  }
  RefreshLayout();
  if (itemRenderer) {
    for (int i = 0; i < NumChildren() && i < n; ++i) {
      // ItemAt gives null for a child that is not a GComponent; such a child is skipped.
      if (auto* it = ItemAt(i)) itemRenderer(i, it);
    }
  }
}

void GList::RefreshLayout() {
  float x = padding_, y = padding_, rowH = 0, maxX = 0, maxY = 0;
  int col = 0;
  float inner = size_.x - padding_ * 2;
  for (auto& c : children_) {
    // Scaled sizes are used, so a child at scale 0.5 takes half the room.
    glm::vec2 s = c->Size() * c->Scale();
    switch (layout_) {
      case ListLayout::Column:
        c->SetPosition({padding_, y});
        y += s.y + lineGap_;
        break;
      case ListLayout::Row:
        c->SetPosition({x, padding_});
        x += s.x + colGap_;
        break;
      case ListLayout::Flow: {
        // A fixed column count ignores widths. Otherwise, with padding 10, gap 10 and inner 200,
        // items 90 wide sit at x = 10 and 110, and the third wraps because 200 + 90 is over 200.
        // The col > 0 test keeps an item wider than the list from leaving an empty row.
        bool wrap = columns_ > 0 ? col >= columns_ : (col > 0 && x - padding_ + s.x > inner + 0.01f);
        if (wrap) {
          x = padding_;
          y += rowH + lineGap_;
          rowH = 0;
          col = 0;
        }
        c->SetPosition({x, y});
        x += s.x + colGap_;
        rowH = std::max(rowH, s.y);
        ++col;
        break;
      }
    }
    maxX = std::max(maxX, c->X() + s.x);
    maxY = std::max(maxY, c->Y() + s.y);
  }
  contentSize_ = {maxX + padding_, maxY + padding_};
  // Sets the same position again to clamp it, since the content may have become shorter than the
  // current scroll.
  SetScrollPos(ScrollPos());
}

float GList::MaxScroll() const {
  if (scroll_ == ScrollDir::Horizontal) return std::max(0.0f, contentSize_.x - size_.x);
  if (scroll_ == ScrollDir::Vertical) return std::max(0.0f, contentSize_.y - size_.y);
  return 0;
}

// childOffset_ is the scroll position negated: scrolling 30 down moves the children to y = -30.
float GList::ScrollPos() const { return scroll_ == ScrollDir::Horizontal ? -childOffset_.x : -childOffset_.y; }

void GList::SetScrollPos(float p) {
  p = std::clamp(p, 0.0f, MaxScroll());
  childOffset_ = scroll_ == ScrollDir::Horizontal ? glm::vec2(-p, 0) : glm::vec2(0, -p);
}

void GList::ScrollBy(float delta) { SetScrollPos(ScrollPos() + delta); }

void GList::UpdateScroll(float dt) {
  if (fling_ == 0) return;
  float before = ScrollPos();
  ScrollBy(fling_ * dt);
  // Exponential decay makes the slowdown independent of the frame rate: after 0.25 seconds, in
  // however many steps, the speed is down to about 37 percent.
  fling_ *= std::exp(-4.0f * dt);
  // An unchanged position means the end was reached, so the fling stops there.
  if (std::abs(fling_) < 10 || ScrollPos() == before) fling_ = 0;
}

bool GList::HitSelf(glm::vec2 p) const { return GObject::HitSelf(p); }

// --- GProgressBar

GProgressBar::GProgressBar() : GObject(ObjectKind::Progress) {
  track_.type = ShapeStyle::Type::Rect;
  fill_.type = ShapeStyle::Type::Rect;
  touchable_ = false;
}

void GProgressBar::SetValue(double v) { value_ = v; }

float GProgressBar::Fraction() const {
  // An empty or reversed range counts as no progress and avoids a division by zero. For a range of
  // 50 to 150, value 75 gives 0.25.
  if (max_ <= min_) return 0;
  return static_cast<float>(std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0));
}

TweenPtr GProgressBar::TweenValue(double value, float duration) {
  double from = value_;
  // The tween runs k from 0 to 1 and the lambda interpolates in double; at the end it assigns
  // `value` itself, free of rounding. It captures `this`, so it must not run after the bar is
  // destroyed.
  auto t = Tweens().Value(0, 1, duration, [this, from, value](float k) {
    value_ = k >= 1.0f ? value : from + (value - from) * static_cast<double>(k);
  });
  t->SetTarget(this);
  return t;
}

std::string GProgressBar::TitleText() const {
  auto whole = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
  switch (titleType_) {
    case ProgressTitle::None: return "";
    // The percentage uses the clamped fraction, while the other forms show the raw value: 150 in a
    // range of 0 to 100 reads "100%" here but "150/100" below.
    case ProgressTitle::Percent: return whole(Fraction() * 100.0) + "%";
    case ProgressTitle::ValueAndMax: return whole(value_) + "/" + whole(max_);
    case ProgressTitle::Value: return whole(value_);
  }
  return "";
}

// --- GGraph

GGraph::GGraph() : GObject(ObjectKind::Graph) { touchable_ = false; }

}  // namespace plat::gui
