// Turning the tree into the draw list (see draw_list.h for the format).
#include <algorithm>
#include <cmath>

#include "platform/gui/draw_context.h"
#include "platform/gui/package.h"
#include "platform/gui/text.h"
#include "platform/gui/widgets.h"

namespace plat::gui {

namespace {

// `darken` above 1 lightens (hovered buttons); channels stay in 0..1.
Rgba Mul(Rgba c, float alpha, float darken = 1) {
  return {std::min(1.0f, c.r * darken), std::min(1.0f, c.g * darken), std::min(1.0f, c.b * darken), c.a * alpha};
}
Rgba Tint(Rgba c, Rgba t, float alpha) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * alpha}; }

}  // namespace

// Nests the child's transform in this one: with a parent offset of 10 and scale of 2, a child at 5
// lands at 10 + 2 * 5 = 20. The clip and the output list are carried over unchanged.
DrawContext DrawContext::Child(const GObject& child) const {
  DrawContext c = *this;
  Xform l = child.LocalToParent();
  c.xf.t = xf.t + xf.s * l.t;
  c.xf.s = xf.s * l.s;
  c.alpha = alpha * child.EffectiveAlpha();
  return c;
}

DrawContext DrawContext::ScaledAbout(glm::vec2 center, float k) const {
  DrawContext c = *this;
  // Shifting by center * (1 - k) keeps the centre where it was. For a centre at 50 and k = 0.9 the
  // shift is 5, and 5 + 0.9 * 50 is 50 again.
  c.xf.t = xf.Apply(center - center * k);
  c.xf.s = xf.s * k;
  return c;
}

void DrawContext::Shape(const ShapeStyle& s, glm::vec2 pos, glm::vec2 size, float darken) const {
  if (s.type == ShapeStyle::Type::None || alpha <= 0) return;
  Rect r = xf.ApplyRect(pos, size);
  if (r.Empty() || r.Intersect(clip).Empty()) return;
  // Radius, outline and blur are single lengths, so under uneven scaling they follow the smaller
  // axis; abs() keeps them positive when an axis is mirrored.
  float k = std::min(std::abs(xf.s.x), std::abs(xf.s.y));
  float radius = s.type == ShapeStyle::Type::Circle ? std::min(r.w, r.h) * 0.5f : s.radius * k;
  // The shadow goes into the list before the body, because later commands paint over earlier ones.
  if (s.shadow) {
    DrawCommand sh;
    sh.kind = DrawKind::Shape;
    sh.rect = {r.x + s.shadowOffset.x * k, r.y + s.shadowOffset.y * k, r.w, r.h};
    sh.clip = clip;
    sh.radius = radius;
    sh.fill0 = sh.fill1 = Mul(s.shadowColor, alpha);
    sh.blur = s.shadowBlur * k;
    out->commands.push_back(sh);
  }
  DrawCommand c;
  c.kind = DrawKind::Shape;
  c.rect = r;
  c.clip = clip;
  c.radius = radius;
  c.fill0 = Mul(s.fill, alpha, darken);
  c.fill1 = s.gradient == Gradient::None ? c.fill0 : Mul(s.fill2, alpha, darken);
  c.gradient = s.gradient;
  c.outlineWidth = s.outlineWidth * k;
  c.outlineColor = Mul(s.outlineColor, alpha, darken);
  out->commands.push_back(c);
}

void DrawContext::Image(const Texture& tex, glm::vec2 pos, glm::vec2 size, Rgba tint) const {
  if (alpha <= 0) return;
  Rect r = xf.ApplyRect(pos, size);
  if (r.Empty() || r.Intersect(clip).Empty()) return;
  DrawCommand c;
  c.kind = DrawKind::Image;
  c.rect = r;
  c.clip = clip;
  c.texture = &tex;
  c.color = Tint({1, 1, 1, 1}, tint, alpha);
  out->commands.push_back(c);
}

void DrawContext::Text(const TextLayout& layout, const TextStyle& style, glm::vec2 box) const {
  if (alpha <= 0 || layout.lines.empty()) return;
  auto& te = TextEngine::Shared();
  float k = std::abs(xf.s.y);
  // Glyphs are rasterised at their final pixel size instead of being stretched: a font size of 20
  // at scale 1.5 asks for 30 px glyphs.
  int px = static_cast<int>(std::lround(layout.fontSize * k));
  if (px < 2) return;
  float top = 0;
  // Text taller than its box gets a negative top here and sticks out equally above and below.
  if (style.valign == VAlign::Middle) top = (box.y - layout.size.y) * 0.5f;
  if (style.valign == VAlign::Bottom) top = box.y - layout.size.y;

  // Pen positions in pixels, then one pass per layer: shadow, outline, face.
  struct Pen {
    glm::vec2 at;
    const GlyphRaster* r;
  };
  // Reused from text to text so that an idle frame allocates nothing here.
  static thread_local std::vector<Pen> pens;
  pens.clear();
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const auto& line = layout.lines[li];
    float left = 0;
    if (style.align == HAlign::Center) left = (box.x - line.width) * 0.5f;
    if (style.align == HAlign::Right) left = box.x - line.width;
    float baseline = top + layout.ascent + layout.lineHeight * static_cast<float>(li);
    for (const auto& g : line.glyphs) {
      const auto& r = te.Raster(g.glyph, px);
      // Glyphs with no bitmap need no quad; the others keep their place because each one carries
      // its own x in the line.
      if (r.size.x <= 0) continue;
      glm::vec2 p = xf.Apply({left + g.x, baseline});
      // Rounding the pen puts every glyph of a line on the same whole-pixel baseline.
      pens.push_back({{std::round(p.x) + r.offset.x, std::round(p.y) + r.offset.y}, &r});
    }
  }
  if (pens.empty()) return;

  DrawCommand c;
  c.kind = DrawKind::Glyph;
  c.rect = xf.ApplyRect({0, 0}, box);
  c.clip = clip;
  c.atlas = &te.Atlas();
  c.firstGlyph = static_cast<std::uint32_t>(out->glyphs.size());
  // Adds one full copy of the text. All copies land in one contiguous run of quads, which the
  // single command at the end covers, so the order of the calls is the paint order.
  auto emit = [&](glm::vec2 offset, Rgba color) {
    for (const auto& p : pens) {
      out->glyphs.push_back({{p.at.x + offset.x, p.at.y + offset.y, p.r->size.x, p.r->size.y}, p.r->uv, color});
    }
  };
  if (style.shadow) emit(style.shadowOffset * k, Mul(style.shadowColor, alpha));
  float ow = style.outlineWidth * k;
  Rgba outline = style.outlineColor;
  // Bold without an outline is thickened with an outline in the text's own colour. At 40 px that
  // is 1.2 px wide; at 16 px the computed 0.48 is raised to 0.6. A real outline takes precedence
  // and bold then adds nothing here.
  if (ow <= 0 && style.bold) {
    ow = std::max(0.6f, layout.fontSize * k * 0.03f);
    outline = style.color;
  }
  if (ow > 0) {
    // The diagonals use 0.7, about 1/sqrt(2), so that all eight copies sit at nearly the same
    // distance. With a shadow and an outline each glyph costs 1 + 8 + 1 = 10 quads.
    static constexpr glm::vec2 kDirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    for (auto d : kDirs) emit(d * ow, Mul(outline, alpha));
  }
  emit({0, 0}, Mul(style.color, alpha));
  c.glyphCount = static_cast<std::uint32_t>(out->glyphs.size()) - c.firstGlyph;
  out->commands.push_back(c);
}

// --- per kind

void GObject::Draw(DrawContext&) const {}

void GComponent::Draw(DrawContext& ctx) const {
  DrawContext base = ctx;
  // Intersecting means a nested component can only narrow the clip it was given, never widen it.
  if (clip_) base.clip = ctx.clip.Intersect(ctx.xf.ApplyRect({0, 0}, size_));
  if (base.clip.Empty()) return;
  // Child order is paint order, so later children cover earlier ones. A hidden or fully
  // transparent child is skipped with its whole subtree.
  for (const auto& child : children_) {
    if (!child->IsShown()) continue;
    DrawContext c = base.Child(*child);
    if (c.alpha <= 0) continue;
    child->Draw(c);
  }
}

void GTextField::Draw(DrawContext& ctx) const { ctx.Text(layout_, style_, size_); }

void GImage::Draw(DrawContext& ctx) const {
  if (image_) {
    ctx.Image(image_->texture, {0, 0}, size_, color_);
    return;
  }
  ShapeStyle s = shape_;
  // The tint reaches both fills but not the outline or the shadow.
  s.fill = {s.fill.r * color_.r, s.fill.g * color_.g, s.fill.b * color_.b, s.fill.a * color_.a};
  s.fill2 = {s.fill2.r * color_.r, s.fill2.g * color_.g, s.fill2.b * color_.b, s.fill2.a * color_.a};
  ctx.Shape(s, {0, 0}, size_);
}

void GButton::Draw(DrawContext& ctx) const {
  // Held: pressed in and darker; hovered by a mouse: a touch larger and lighter.
  const float hoverScale = 1.0f + (1.0f - pressedScale_) * 0.5f;
  // A press wins over a hover. With pressedScale_ at 0.9 the hovered button grows to 1.05, half as
  // far the other way.
  DrawContext c = down_ ? ctx.ScaledAbout(size_ * 0.5f, pressedScale_)
                        : hovered_ ? ctx.ScaledAbout(size_ * 0.5f, hoverScale) : ctx;
  float darken = down_ ? 0.88f : hovered_ ? 1.1f : 1.0f;
  c.Shape(hasSelectedShape_ && IsSelected() ? selectedShape_ : shape_, {0, 0}, size_, darken);
  if (icon_ && icon_->texture.width > 0) {
    float w = static_cast<float>(icon_->texture.width), h = static_cast<float>(icon_->texture.height);
    // The smaller ratio fits the whole icon inside the button with its proportions kept; the space
    // left over is split evenly on both sides.
    float k = std::min(size_.x / w, size_.y / h);
    glm::vec2 s{w * k, h * k};
    c.Image(icon_->texture, (size_ - s) * 0.5f, s, {darken, darken, darken, 1});
  }
  if (!title_.empty()) {
    DrawContext t = c;
    // The title's box starts at the inset and is narrower by the same amount, so centred text is
    // centred in the space that remains.
    t.xf.t = c.xf.Apply({titleInset_, 0});
    t.Text(titleLayout_, titleStyle_, {size_.x - titleInset_, size_.y});
  }
  // Children are drawn with the scaled context, so they shrink and grow with the button, but the
  // darkening is not passed on to them.
  GComponent::Draw(c);
}

void GLoader::Draw(DrawContext& ctx) const {
  if (image_) {
    Rect r = ContentRect(static_cast<float>(image_->texture.width), static_cast<float>(image_->texture.height));
    ctx.Image(image_->texture, {r.x, r.y}, {r.w, r.h}, color_);
  } else if (component_) {
    glm::vec2 cs = component_->Size();
    Rect r = ContentRect(cs.x, cs.y);
    DrawContext c = ctx;
    // The content is drawn without going through Child(), so its own position, scale and alpha
    // play no part: the content rectangle alone places and stretches it. A zero-sized side keeps
    // scale 1 to avoid dividing by zero.
    c.xf.t = ctx.xf.Apply({r.x, r.y});
    c.xf.s = ctx.xf.s * glm::vec2(cs.x > 0 ? r.w / cs.x : 1, cs.y > 0 ? r.h / cs.y : 1);
    component_->Draw(c);
  }
}

void GList::Draw(DrawContext& ctx) const {
  // Drawn with the incoming clip and before the children, so it stays behind them.
  ctx.Shape(background_, {0, 0}, size_);
  GComponent::Draw(ctx);
}

void GProgressBar::Draw(DrawContext& ctx) const {
  ctx.Shape(track_, {0, 0}, size_);
  float f = Fraction();
  if (f > 0) {
    // A rounded fill narrower than it is tall would pinch; keep it at least round.
    float w = std::max(size_.x * f, std::min(size_.x, fill_.radius > 0 ? size_.y : 0.0f));
    // On a 100 by 20 bar with rounded fill, 5% would be 5 wide and is drawn 20 wide; the width
    // never exceeds the bar unless the fraction does.
    ctx.Shape(fill_, {0, 0}, {w, size_.y});
  }
  if (titleType_ != ProgressTitle::None) {
    TextStyle s = titleStyle_;
    s.align = HAlign::Center;
    s.valign = VAlign::Middle;
    std::string title = TitleText();
    // The layout is kept between frames and redone only when the text or the font size changes.
    if (title != titleText_ || titleLayout_.fontSize != s.fontSize) {
      titleLayout_ = TextEngine::Shared().Layout(title, s.fontSize);
      titleText_ = std::move(title);
    }
    ctx.Text(titleLayout_, s, size_);
  }
}

void GGraph::Draw(DrawContext& ctx) const {
  ctx.Shape(shape_, {0, 0}, size_);
  if (!target_) return;
  DrawCommand c;
  c.kind = DrawKind::Graph;
  c.rect = ctx.xf.ApplyRect({0, 0}, size_);
  c.clip = ctx.clip;
  c.object = target_;
  c.center = ctx.xf.Apply(size_ * 0.5f);
  // The screen scale multiplies the holder's own factor: 100 at a scale of 1.5 gives 150 pixels
  // per world unit.
  c.pixelsPerUnit = unitsPerWorld_ * std::abs(ctx.xf.s.y);
  c.color = {1, 1, 1, ctx.alpha};
  ctx.out->commands.push_back(c);
}

}  // namespace plat::gui
