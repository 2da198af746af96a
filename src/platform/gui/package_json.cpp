/*
 * Turns the JSON for shapes and text styles into ShapeStyle and TextStyle values, and screens
 * relative paths. Each object is wrapped in a Fields reader, its known fields are read with
 * defaults, and Finish then rejects whatever was left unread. Nested outline and shadow objects
 * get a reader and a Finish of their own, so a misspelt key inside them is caught too.
 */
#include "platform/gui/package_json.h"

#include <algorithm>
#include <filesystem>

namespace plat::gui::pkgjson {

namespace fs = std::filesystem;

ShapeStyle ParseShape(const json& j, const Ctx& ctx, const std::string& what) {
  Fields f(j, ctx, what);
  ShapeStyle s;
  s.type = f.Enum<ShapeStyle::Type>("type", ShapeStyle::Type::Rect,
                                    {{"rect", ShapeStyle::Type::Rect}, {"circle", ShapeStyle::Type::Circle}, {"none", ShapeStyle::Type::None}});
  s.fill = f.Color("fill", s.fill);
  // Defaults to the fill just read, so fill has to be parsed first.
  s.fill2 = f.Color("fill2", s.fill);
  // Giving fill2 alone is enough for a vertical gradient; an explicit "gradient" overrides that,
  // even with "none".
  s.gradient = f.Enum<Gradient>("gradient", f.Has("fill2") ? Gradient::Vertical : Gradient::None,
                                {{"none", Gradient::None}, {"vertical", Gradient::Vertical}, {"horizontal", Gradient::Horizontal}});
  s.radius = f.F("radius", 0);
  if (auto* o = f.Get("outline")) {
    Fields of(*o, ctx, what + ".outline");
    // The outline object's presence turns the outline on: an empty one gives width 2.
    s.outlineWidth = of.F("width", 2);
    s.outlineColor = of.Color("color", s.outlineColor);
    of.Finish();
  }
  if (auto* sh = f.Get("shadow")) {
    Fields sf(*sh, ctx, what + ".shadow");
    s.shadow = true;
    s.shadowColor = sf.Color("color", s.shadowColor);
    s.shadowOffset = sf.Vec2("offset", s.shadowOffset);
    s.shadowBlur = sf.F("blur", s.shadowBlur);
    sf.Finish();
  }
  f.Finish();
  return s;
}

// Fields that are absent keep the value already in s. Finish is left to the caller, which may have
// more fields to read from the same object.
void ReadTextStyle(Fields& f, TextStyle& s) {
  s.fontSize = f.F("fontSize", s.fontSize);
  if (s.fontSize <= 0 || s.fontSize > 400) f.C().Fail("fontSize", "expected a size in 1..400");
  s.color = f.Color("color", s.color);
  s.align = f.Enum<HAlign>("align", s.align, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
  s.valign = f.Enum<VAlign>("valign", s.valign, {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}});
  s.autoSize = f.Enum<AutoSize>("autoSize", s.autoSize,
                                {{"none", AutoSize::None}, {"both", AutoSize::Both}, {"height", AutoSize::Height}, {"shrink", AutoSize::Shrink}});
  s.singleLine = f.Bool("singleLine", s.singleLine);
  s.lineSpacing = f.F("lineSpacing", s.lineSpacing);
  s.letterSpacing = f.F("letterSpacing", s.letterSpacing);
  s.bold = f.Bool("bold", s.bold);
  if (auto* o = f.Get("outline")) {
    Fields of(*o, f.C(), "outline");
    s.outlineWidth = of.F("width", 2);
    s.outlineColor = of.Color("color", s.outlineColor);
    of.Finish();
  }
  if (auto* sh = f.Get("shadow")) {
    Fields sf(*sh, f.C(), "shadow");
    s.shadow = true;
    s.shadowColor = sf.Color("color", s.shadowColor);
    s.shadowOffset = sf.Vec2("offset", s.shadowOffset);
    sf.Finish();
  }
}

// The base is taken by value, so the caller's style is not changed.
TextStyle ParseTextStyle(const json& j, const Ctx& ctx, const char* what, TextStyle base) {
  Fields f(j, ctx, what);
  ReadTextStyle(f, base);
  f.Finish();
  return base;
}

// Compares whole path parts, so "a..b/c.png" passes while "a/../b.png" is refused, although it
// would resolve inside the folder.
bool SafeRelative(const std::string& p) {
  if (p.empty() || p[0] == '/' || p[0] == '\\') return false;
  for (auto& part : fs::path(p)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace plat::gui::pkgjson
