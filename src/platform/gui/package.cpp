// Loading and checking UI packages (the format is docs/ui-package-format.md).
#include "platform/gui/package.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"
#include "platform/engine/resources.h"
#include "platform/gui/package_desc.h"
#include "platform/gui/package_json.h"

namespace plat::gui {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Turns the JSON of a UI package and the files it names into a Package of component descriptions,
// images and strings. Control runs from AddPackageFromJson through Load, which gathers styles,
// strings, images and components in that order, and ends in Validate. Parsing records names
// without resolving them, so objects and files may refer to things that come later; Validate then
// checks those names once everything is in place. A Ctx carries the package, component and object
// path for error messages, and the code throughout relies on its Fail not returning.
constexpr int kMaxDepth = 32;
}  // namespace

using namespace pkgjson;

// Everything about turning files into a Package.
struct PackageLoader {
  // Filled in place and held by reference, so the package must outlive the loader.
  Package& pkg;
  std::string label;
  // Named styles from package.json and from all component files, in one shared namespace. It must
  // be complete before the first ParseObject call, because WithStyle looks names up at once.
  json styles = json::object();
  // Error context without a component or object. Functions that go deeper copy it and fill in the
  // copy, so one component's name does not leak into another's messages.
  Ctx base;

  // --- styles: {"style": "name"} merges a named style under the object's own fields
  json WithStyle(const json& j, const Ctx& ctx) {
    if (!j.is_object() || !j.contains("style")) return j;
    const json& s = j["style"];
    if (!s.is_string()) ctx.Fail("style", "expected a style name");
    auto name = s.get<std::string>();
    if (!styles.contains(name)) ctx.Fail("style", "no style \"" + name + "\" in the package");
    json merged = styles[name];
    for (auto& [k, v] : j.items()) {
      if (k != "style") merged[k] = v;
    }
    return merged;
  }

  void AddStyles(const json& j, const Ctx& ctx) {
    if (!j.is_object()) ctx.Fail("styles", "expected an object of named styles");
    for (auto& [k, v] : j.items()) {
      // Styles of all files share one map, so two files defining the same name is an error rather
      // than the later one winning silently.
      if (styles.contains(k)) ctx.Fail("styles", "style \"" + k + "\" defined twice");
      if (!v.is_object()) ctx.Fail("styles", "style \"" + k + "\" is not an object");
      styles[k] = v;
    }
  }

  // Integers become their decimal text, so 2 and "2" give the same reference. Whether a reference
  // is a page name or an index is settled in CheckParentReferences, since the controller may not
  // be known yet here. ParseController uses the same reader, so pages written as [0, 1] are named
  // "0" and "1".
  std::vector<std::string> PageRefs(const json& j, const Ctx& ctx, const std::string& field) {
    std::vector<std::string> out;
    if (!j.is_array()) ctx.Fail(field, "expected a list of pages");
    for (auto& p : j) {
      if (p.is_string()) out.push_back(p.get<std::string>());
      else if (p.is_number_integer()) out.push_back(std::to_string(p.get<long long>()));
      else ctx.Fail(field, "expected page names or indices");
    }
    return out;
  }

  GearDesc ParseGear(const std::string& controller, const json& j, const Ctx& ctx) {
    GearDesc g;
    g.controller = controller;
    std::string field = "gears." + controller;
    Fields f(j, ctx, field);
    if (auto* v = f.Get("visible")) {
      // Set even when the list is empty: "visible": [] means hidden on every page, which differs
      // from having no visible gear at all.
      g.hasVisible = true;
      g.visiblePages = PageRefs(*v, ctx, field + ".visible");
    }
    // Walks one {page: value} object and hands each pair to fn together with the field path for
    // messages. JSON keys are strings, so an index is written as "0" here, the same form PageRefs
    // produces.
    auto pages = [&](const char* key, auto fn) {
      if (auto* v = f.Get(key)) {
        if (!v->is_object()) ctx.Fail(field + "." + key, "expected {page: value}");
        for (auto& [page, val] : v->items()) fn(page, val, field + "." + key);
      }
    };
    pages("position", [&](const std::string& p, const json& v, const std::string& k) { g.position[p] = f.Vec2Of(v, k); });
    pages("text", [&](const std::string& p, const json& v, const std::string& k) {
      if (!v.is_string()) ctx.Fail(k, "expected text");
      g.text[p] = v.get<std::string>();
    });
    pages("color", [&](const std::string& p, const json& v, const std::string& k) { g.color[p] = f.ColorOf(v, k); });
    f.Finish();
    return g;
  }

  TransitionDesc ParseTransition(const json& raw, const Ctx& ctx) {
    Fields f(raw, ctx, "transitions");
    TransitionDesc t;
    t.name = f.Str("name");
    if (t.name.empty()) ctx.Fail("transitions", "a transition needs a \"name\"");
    auto* items = f.Get("items");
    if (!items || !items->is_array()) ctx.Fail("transitions." + t.name, "expected \"items\": [...]");
    for (auto& ij : *items) {
      Fields itf(ij, ctx, "transitions." + t.name + ".items");
      TransitionItem it;
      it.time = itf.F("time", 0);
      it.target = itf.Str("target");
      // Must be read before "from" and "to", because the value reader below picks the expected
      // JSON type by this property.
      it.prop = itf.Enum<TransitionProp>("type", TransitionProp::Position,
                                         {{"position", TransitionProp::Position},
                                          {"scale", TransitionProp::Scale},
                                          {"alpha", TransitionProp::Alpha},
                                          {"visible", TransitionProp::Visible}});
      it.duration = itf.F("duration", 0);
      if (it.time < 0 || it.duration < 0) ctx.Fail("transitions." + t.name, "time and duration must not be negative");
      it.ease = itf.Enum<Ease>("ease", Ease::OutQuad,
                               {{"linear", Ease::Linear},
                                {"outQuad", Ease::OutQuad},
                                {"inQuad", Ease::InQuad},
                                {"inOutQuad", Ease::InOutQuad},
                                {"outCubic", Ease::OutCubic},
                                {"outBack", Ease::OutBack},
                                {"outBounce", Ease::OutBounce},
                                {"inOutSine", Ease::InOutSine}});
      // All properties share one vec2: position and scale fill both parts, alpha 0.5 is stored as
      // (0.5, 0), and visible true as (1, 0). Returns false and leaves out untouched when the key
      // is absent, which is how an optional "from" is told apart from a required "to".
      auto value = [&](const char* key, glm::vec2& out) {
        auto* v = itf.Get(key);
        if (!v) return false;
        if (it.prop == TransitionProp::Alpha) out = {static_cast<float>(itf.Number(*v, key)), 0};
        else if (it.prop == TransitionProp::Visible) {
          if (!v->is_boolean()) ctx.Fail(std::string("transitions.") + t.name + "." + key, "expected true or false");
          out = {v->get<bool>() ? 1.0f : 0.0f, 0};
        } else out = itf.Vec2Of(*v, key);
        return true;
      };
      it.hasFrom = value("from", it.from);
      if (!value("to", it.to)) ctx.Fail("transitions." + t.name, "every item needs a \"to\"");
      itf.Finish();
      t.items.push_back(it);
    }
    f.Finish();
    return t;
  }

  // A text written in the component ("text") or named by key in the strings file ("textKey").
  static void ReadKeyed(Fields& f, const Ctx& ctx, const char* plain, const char* keyed, ObjectDesc& d) {
    if (f.Has(plain) && f.Has(keyed))
      ctx.Fail(keyed, std::string("give \"") + plain + "\" or \"" + keyed + "\", not both");
    d.text = f.Str(plain);
    d.textKey = f.Str(keyed);
  }

  // --- objects: the fields every object has, then a reader per kind

  ObjectDesc ParseObject(const json& raw, Ctx ctx, int depth, bool isComponentRoot) {
    // The root is at depth 0, so 32 levels of children fit below it and the 33rd fails. This
    // bounds the recursion for inline nesting only; cycles through "src" are found in Validate.
    if (depth > kMaxDepth) ctx.Fail("children", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    json j = WithStyle(raw, ctx);
    ObjectDesc d;
    Fields f(j, ctx, isComponentRoot ? "component" : "children");
    // Taken from the merged JSON, so a field that came from a style counts as given too.
    d.given = f.Keys();
    d.name = f.Str("name");
    if (!isComponentRoot) ctx.obj = ctx.obj.empty() ? d.name : ctx.obj + "/" + d.name;
    ReadKind(f, ctx, isComponentRoot, d);
    ReadPlacement(f, ctx, d);
    switch (d.kind) {
      case ObjectKind::Component:
      case ObjectKind::Button:
        ReadComponent(f, ctx, depth, isComponentRoot, d);
        if (d.kind == ObjectKind::Button) ReadButton(f, ctx, d);
        break;
      case ObjectKind::Text: ReadText(f, ctx, d); break;
      case ObjectKind::Image: ReadImage(f, ctx, d); break;
      case ObjectKind::Loader: ReadLoader(f, d); break;
      case ObjectKind::List: ReadList(f, ctx, d); break;
      case ObjectKind::Progress: ReadProgress(f, ctx, d); break;
      case ObjectKind::Graph: ReadGraph(f, ctx, d); break;
      case ObjectKind::Group: break;
    }
    f.Finish();
    return d;
  }

  // "kind", and "src" where it names the component an object instantiates.
  static void ReadKind(Fields& f, const Ctx& ctx, bool isComponentRoot, ObjectDesc& d) {
    // An image's "src" names a package image; anyone else's names the component it instantiates.
    std::string kind = f.Str("kind");
    // ReadImage reads "src" itself, into d.image, so for an image d.src stays empty and the
    // instance checks below do not apply to it.
    if (kind != "image") d.src = f.Str("src");
    // "kind" may be left out for a package component's root and for an instance: {"src": "Card"}
    // is a component. A button instance has to say "button", or it would be read as a plain
    // component. A child with neither field fails on the next line.
    if (kind.empty() && (isComponentRoot || !d.src.empty())) kind = "component";
    if (kind.empty()) ctx.Fail("kind", isComponentRoot ? "missing" : "missing (or give \"src\")");
    static const std::pair<const char*, ObjectKind> kKinds[] = {
        {"component", ObjectKind::Component}, {"button", ObjectKind::Button}, {"text", ObjectKind::Text},
        {"image", ObjectKind::Image},         {"loader", ObjectKind::Loader}, {"list", ObjectKind::List},
        {"progress", ObjectKind::Progress},   {"group", ObjectKind::Group},   {"graph", ObjectKind::Graph}};
    bool known = false;
    for (auto& [n, k] : kKinds) {
      if (kind == n) {
        d.kind = k;
        known = true;
      }
    }
    if (!known) ctx.Fail("kind", "unknown object kind \"" + kind + "\"");
    if (!d.src.empty() && d.kind != ObjectKind::Component && d.kind != ObjectKind::Button)
      ctx.Fail("src", "only components and buttons can be instances of a component");
  }

  // Where and how an object of any kind sits: position, size, look, touch, group and gears.
  void ReadPlacement(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    // The descriptor's own initial values serve as defaults, so an absent field leaves them
    // unchanged.
    d.pos = f.Vec2("pos", d.pos);
    d.size = f.Vec2("size", d.size);
    if (d.size.x < 0 || d.size.y < 0 || d.size.x > 1e5f || d.size.y > 1e5f) ctx.Fail("size", "expected a size in 0..100000");
    d.scale = f.Vec2("scale", d.scale);
    d.pivot = f.Vec2("pivot", d.pivot);
    // An alpha outside 0..1 is clamped rather than refused: 1.5 becomes 1. The size above is
    // treated more strictly and fails.
    d.alpha = std::clamp(f.F("alpha", 1), 0.0f, 1.0f);
    d.visible = f.Bool("visible", true);
    // Kinds that mostly show something do not take the pointer unless the file says so; otherwise
    // a text laid over a button would catch its taps.
    bool passive = d.kind == ObjectKind::Text || d.kind == ObjectKind::Loader || d.kind == ObjectKind::Progress ||
                   d.kind == ObjectKind::Graph;
    d.touchable = f.Bool("touchable", !passive);
    d.group = f.Str("group");
    if (auto* g = f.Get("gears")) {
      if (!g->is_object()) ctx.Fail("gears", "expected {controller: {...}}");
      for (auto& [c, gj] : g->items()) d.gears.push_back(ParseGear(c, gj, ctx));
    }
  }

  // What components and buttons hold: controllers, children, transitions.
  void ReadComponent(Fields& f, const Ctx& ctx, int depth, bool isComponentRoot, ObjectDesc& d) {
    d.opaque = f.Bool("opaque", false);
    // Read for the root alone, since the field belongs to the component as a whole and not to an
    // object placed inside another one.
    if (isComponentRoot) d.escapeButton = f.Str("escapeButton");
    if (auto* c = f.Get("controllers")) {
      if (!c->is_array()) ctx.Fail("controllers", "expected a list");
      for (auto& cj : *c) d.controllers.push_back(ParseController(cj, ctx));
    }
    if (auto* ch = f.Get("children")) {
      if (!ch->is_array()) ctx.Fail("children", "expected a list");
      // The recursion back into ParseObject. The child is not a component root, so it needs a
      // "kind" or a "src", and its name extends the error path.
      for (auto& cj : *ch) d.children.push_back(ParseObject(cj, ctx, depth + 1, false));
    }
    if (auto* tr = f.Get("transitions")) {
      if (!tr->is_array()) ctx.Fail("transitions", "expected a list");
      for (auto& tj : *tr) d.transitions.push_back(ParseTransition(tj, ctx));
    }
  }

  ControllerDesc ParseController(const json& cj, const Ctx& ctx) {
    Fields cf(cj, ctx, "controllers");
    ControllerDesc cd;
    cd.name = cf.Str("name");
    if (cd.name.empty()) ctx.Fail("controllers", "a controller needs a \"name\"");
    if (auto* p = cf.Get("pages")) cd.pages = PageRefs(*p, ctx, "controllers." + cd.name + ".pages");
    // Checked before "selected", so the default selection 0 is a valid index. With three pages,
    // "selected" may be 0, 1 or 2.
    if (cd.pages.empty()) ctx.Fail("controllers." + cd.name + ".pages", "needs at least one page");
    cd.selected = cf.Int("selected", 0);
    if (cd.selected < 0 || cd.selected >= static_cast<int>(cd.pages.size()))
      ctx.Fail("controllers." + cd.name + ".selected", "outside the pages");
    cf.Finish();
    return cd;
  }

  static void ReadButton(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    if (auto* s = f.Get("shape")) d.shape = ParseShape(*s, ctx, "shape");
    if (auto* s = f.Get("selectedShape")) {
      d.selectedShape = ParseShape(*s, ctx, "selectedShape");
      d.given.insert("selectedShape");
    }
    ReadKeyed(f, ctx, "title", "titleKey", d);
    // These defaults must be set before "titleStyle" is parsed: the style passed in as the last
    // argument is the base, so a file that gives only a font size still gets a centred,
    // single-line white title.
    d.textStyle.align = HAlign::Center;
    d.textStyle.valign = VAlign::Middle;
    d.textStyle.autoSize = AutoSize::None;
    d.textStyle.singleLine = true;
    d.textStyle.color = {1, 1, 1, 1};
    d.textStyle.fontSize = 36;
    if (auto* ts = f.Get("titleStyle")) d.textStyle = ParseTextStyle(*ts, ctx, "titleStyle", d.textStyle);
    d.icon = f.Str("icon");
    // Names a controller of the parent component, not one of the button's own;
    // CheckParentReferences looks it up there.
    d.controller = f.Str("controller");
    if (auto* p = f.Get("page")) {
      // "toggle" is stored as -1, which no written index can produce because negative numbers are
      // refused. The bound of 1000 is tested on the long long, before the cast, so a huge number
      // cannot wrap into a small int.
      if (p->is_string() && p->get<std::string>() == "toggle") d.page = -1;
      else if (p->is_number_integer() && p->get<long long>() >= 0 && p->get<long long>() < 1000) d.page = static_cast<int>(p->get<long long>());
      else ctx.Fail("page", "expected a page index or \"toggle\"");
    }
    d.pressedScale = f.F("pressedScale", d.pressedScale);
    d.titleInset = f.F("titleInset", d.titleInset);
    d.sound = f.Str("sound");
  }

  static void ReadText(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    ReadKeyed(f, ctx, "text", "textKey", d);
    if (auto* a = f.Get("textArgs")) {
      if (!a->is_array()) ctx.Fail("textArgs", "expected a list of texts");
      for (auto& v : *a) {
        if (!v.is_string()) ctx.Fail("textArgs", "expected a list of texts");
        // Collected as plain texts and counted later: CheckPackageReferences compares their number
        // with the placeholders of the text named by "textKey".
        d.textArgs.push_back(v.get<std::string>());
      }
    }
    // Style fields are read straight from the text object here, while a button or progress bar
    // keeps them in a nested "titleStyle".
    ReadTextStyle(f, d.textStyle);
  }

  static void ReadImage(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    d.image = f.Str("src");
    if (auto* s = f.Get("shape")) d.shape = ParseShape(*s, ctx, "shape");
    d.color = f.Color("color", d.color);
    // One source of pixels is enough: a package image or a drawn shape. With neither there would
    // be nothing to draw, so that is refused at load time.
    if (d.image.empty() && d.shape.type == ShapeStyle::Type::None) ctx.Fail("src", "an image needs \"src\" or \"shape\"");
  }

  static void ReadLoader(Fields& f, ObjectDesc& d) {
    d.url = f.Str("url");
    d.fill = f.Enum<LoaderFill>("fill", d.fill, {{"none", LoaderFill::None}, {"scale", LoaderFill::Scale}, {"scaleFree", LoaderFill::ScaleFree}});
    d.color = f.Color("color", d.color);
  }

  static void ReadList(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    d.item = f.Str("item");
    if (d.item.empty()) ctx.Fail("item", "a list needs its item component");
    d.layout = f.Enum<ListLayout>("layout", d.layout, {{"column", ListLayout::Column}, {"row", ListLayout::Row}, {"flow", ListLayout::Flow}});
    // The default direction follows the layout, so "layout" has to be read first: a row scrolls
    // horizontally, a column or flow vertically. An explicit "scroll" overrides that, including
    // "none".
    d.scroll = f.Enum<ScrollDir>("scroll", d.layout == ListLayout::Row ? ScrollDir::Horizontal : ScrollDir::Vertical,
                                 {{"none", ScrollDir::None}, {"vertical", ScrollDir::Vertical}, {"horizontal", ScrollDir::Horizontal}});
    d.columns = f.Int("columns", 0);
    d.items = f.Int("items", 0);
    if (d.columns < 0 || d.items < 0 || d.items > 1000) ctx.Fail("items", "expected 0..1000 items and columns >= 0");
    d.lineGap = f.F("lineGap", 0);
    d.colGap = f.F("colGap", 0);
    d.padding = f.F("padding", 0);
    if (auto* s = f.Get("shape")) d.shape = ParseShape(*s, ctx, "shape");
  }

  static void ReadProgress(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    d.min = f.Num("min", 0);
    d.max = f.Num("max", 100);
    d.value = f.Num("value", 0);
    // Both bars start as rectangles so that a progress bar with no shapes in the file is still
    // visible. A given "track" or "fill" replaces the default shape whole, so the faint black
    // track colour set below does not carry over into it.
    d.track.type = d.fillShape.type = ShapeStyle::Type::Rect;
    d.track.fill = {0, 0, 0, 0.25f};
    if (auto* s = f.Get("track")) d.track = ParseShape(*s, ctx, "track");
    if (auto* s = f.Get("fill")) d.fillShape = ParseShape(*s, ctx, "fill");
    d.titleType = f.Enum<ProgressTitle>("titleType", d.titleType,
                                        {{"none", ProgressTitle::None}, {"percent", ProgressTitle::Percent},
                                         {"valueAndMax", ProgressTitle::ValueAndMax}, {"value", ProgressTitle::Value}});
    d.titleStyle.color = {1, 1, 1, 1};
    d.titleStyle.fontSize = 22;
    if (auto* ts = f.Get("titleStyle")) d.titleStyle = ParseTextStyle(*ts, ctx, "titleStyle", d.titleStyle);
  }

  static void ReadGraph(Fields& f, const Ctx& ctx, ObjectDesc& d) {
    if (auto* s = f.Get("shape")) d.shape = ParseShape(*s, ctx, "shape");
    d.unitsPerWorld = f.F("unitsPerWorld", d.unitsPerWorld);
  }

  // --- files

  std::string ReadRelative(const std::string& dir, const std::string& rel, const Ctx& ctx, const std::string& field) {
    if (!SafeRelative(rel)) ctx.Fail(field, "\"" + rel + "\" must be a path inside the package folder");
    std::string why;
    auto data = ReadFile((fs::path(dir) / rel).string(), &why);
    if (!data) ctx.Fail(field, rel + " " + why);
    return *data;
  }

  // Parser messages may span lines, so line breaks are flattened to keep the error on one line.
  // The catch branch has no return value and depends on Fail not coming back.
  json ParseJson(const std::string& text, const Ctx& ctx, const std::string& file) {
    try {
      return json::parse(text);
    } catch (const json::exception& e) {
      std::string msg = e.what();
      std::replace(msg.begin(), msg.end(), '\n', ' ');
      ctx.Fail("", file + ": broken JSON: " + msg);
    }
  }

  // Looks at the folder itself, not its subfolders, and compares the extension exactly, so ".PNG"
  // does not match ".png". The results are relative to the package folder, ready for ReadRelative.
  std::vector<std::string> ListFolder(const std::string& dir, const std::string& rel, const std::string& ext, const Ctx& ctx,
                                      const std::string& field) {
    if (!SafeRelative(rel)) ctx.Fail(field, "\"" + rel + "\" must be a folder inside the package folder");
    std::vector<std::string> out;
    std::error_code ec;
    // If the folder cannot be opened, the iterator equals the end iterator, the loop body does not
    // run, and ec is reported afterwards.
    for (auto& e : fs::directory_iterator(fs::path(dir) / rel, ec)) {
      if (e.is_regular_file() && e.path().extension() == ext) out.push_back((fs::path(rel) / e.path().filename()).string());
    }
    if (ec) ctx.Fail(field, "cannot list folder " + rel);
    // Directory order is unspecified; sorting makes load order, and so which error appears first,
    // the same on each machine.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The name is tested on the raw JSON, before styles are merged, so it must be written in the
  // component and cannot come from a style. The descriptor enters components_ only after it has
  // parsed completely and its root turned out to be a component or a button.
  void AddComponent(const json& j, const Ctx& ctx, const std::string& file) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      ctx.Fail("components", file + ": every component needs a \"name\"");
    Ctx c = ctx;
    c.com = j["name"].get<std::string>();
    if (pkg.components_.count(c.com)) c.Fail("name", "component defined twice");
    auto desc = std::make_unique<ComponentDesc>();
    desc->root = ParseObject(j, c, 0, true);
    if (desc->root.kind != ObjectKind::Component && desc->root.kind != ObjectKind::Button)
      c.Fail("kind", "a package component must be a component or a button");
    pkg.components_[c.com] = std::move(desc);
  }

  // The order matters. Until the name is read, errors carry only the label; afterwards they read
  // like "Main (label)". Package styles go in before components use them, images are stamped with
  // the package name, and Validate needs components, images and strings all loaded.
  void Load(const json& top, const std::string& dir) {
    base.pkg = label;
    Fields f(top, base, "package");
    pkg.name_ = f.Str("name");
    if (pkg.name_.empty()) base.Fail("name", "missing");
    base.pkg = pkg.name_ + " (" + label + ")";
    if (auto* s = f.Get("styles")) AddStyles(*s, base);
    if (auto* st = f.Get("strings")) LoadStrings(*st, dir);
    if (auto* imgs = f.Get("images")) LoadImages(*imgs, dir);
    if (auto* comps = f.Get("components")) LoadComponents(*comps, dir);
    f.Finish();
    Validate();
  }

  void LoadStrings(const json& st, const std::string& dir) {
    if (!st.is_string()) base.Fail("strings", "expected the name of the strings file");
    const std::string rel = st.get<std::string>();
    pkg.strings_ = StringTable::Parse(ReadRelative(dir, rel, base, "strings"), "UI package " + base.pkg + ": " + rel);
  }

  // "images": a folder of PNGs named by their stems, or {name: file}.
  void LoadImages(const json& imgs, const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    if (imgs.is_string()) {
      for (auto& rel : ListFolder(dir, imgs.get<std::string>(), ".png", base, "images"))
        files.emplace_back(fs::path(rel).stem().string(), rel);
    } else if (imgs.is_object()) {
      for (auto& [name, file] : imgs.items()) {
        if (!file.is_string()) base.Fail("images." + name, "expected a file name");
        files.emplace_back(name, file.get<std::string>());
      }
    } else {
      base.Fail("images", "expected a folder name or {name: file}");
    }
    // Both forms end up as name and file pairs, so reading and decoding are written once. Each
    // image is decoded here, during loading, so a damaged file fails now and not when it is first
    // shown.
    for (auto& [name, rel] : files) {
      auto item = std::make_unique<ImageItem>();
      item->package = pkg.name_;
      item->name = name;
      item->texture = DecodeImage(ReadRelative(dir, rel, base, "images." + name), "UI package " + base.pkg + ": image " + rel);
      pkg.images_[name] = std::move(item);
    }
  }

  // "components": files, folders of files and inline objects. Styles first (from every file),
  // components second, so any file may use any style.
  void LoadComponents(const json& comps, const std::string& dir) {
    if (!comps.is_array()) base.Fail("components", "expected a list of files, folders or components");
    // Parsed JSON is kept with its file name because it is walked twice, first for styles and then
    // for components.
    std::vector<std::pair<json, std::string>> parsed;
    for (auto& entry : comps) {
      if (entry.is_object()) {
        parsed.emplace_back(entry, "package.json");
      } else if (entry.is_string()) {
        std::string rel = entry.get<std::string>();
        std::vector<std::string> files;
        // The trailing slash is what tells a folder from a file: "panels/" loads its .json files
        // in sorted order, "panels/shop.json" just the one.
        if (!rel.empty() && rel.back() == '/') files = ListFolder(dir, rel, ".json", base, "components");
        else files.push_back(rel);
        for (auto& file : files) parsed.emplace_back(ParseJson(ReadRelative(dir, file, base, "components"), base, file), file);
      } else {
        base.Fail("components", "expected a file, a folder or a component object");
      }
    }
    for (auto& [j, file] : parsed) {
      if (j.is_object() && j.contains("styles")) {
        Ctx c = base;
        c.com = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : file;
        AddStyles(j["styles"], c);
        // Removed once collected, so that ParseObject does not meet "styles" as a field of the
        // component itself.
        j.erase("styles");
      }
    }
    for (auto& [j, file] : parsed) AddComponent(j, base, file);
  }

  // --- cross references, once everything is parsed

  void CheckUrl(const std::string& url, const Ctx& ctx, const std::string& field, bool componentOnly) {
    std::string p, item;
    if (!PackageRegistry::ParseUrl(url, p, item)) ctx.Fail(field, "\"" + url + "\" is not a ui://Package/item URL");
    if (p != pkg.name_) return;  // another package: checked when it is shown
    bool isCom = pkg.components_.count(item) > 0;
    bool isImg = pkg.images_.count(item) > 0;
    if (componentOnly ? !isCom : !(isCom || isImg))
      ctx.Fail(field, std::string("no ") + (componentOnly ? "component" : "image or component") + " \"" + item + "\" in the package");
  }

  // Walks the tree with the same paths ParseObject used for its messages. The parent is null for a
  // component's root, so its gears, group and controller are not checked here: it has no
  // surrounding component in this package to look them up in.
  void ValidateObject(const ObjectDesc& d, const ObjectDesc* parent, Ctx ctx, bool root) {
    if (!root) ctx.obj = ctx.obj.empty() ? d.name : ctx.obj + "/" + d.name;
    CheckPackageReferences(d, ctx);
    if (parent) CheckParentReferences(d, *parent, ctx);
    CheckChildReferences(d, ctx);
    for (auto& c : d.children) ValidateObject(c, &d, ctx, false);
  }

  // The components, images, URLs and texts of this package that the object names.
  void CheckPackageReferences(const ObjectDesc& d, const Ctx& ctx) {
    if (!d.src.empty() && !pkg.components_.count(d.src)) ctx.Fail("src", "no component \"" + d.src + "\" in the package");
    if (!d.image.empty() && !pkg.images_.count(d.image)) ctx.Fail("src", "no image \"" + d.image + "\" in the package");
    if (!d.icon.empty() && !pkg.images_.count(d.icon)) ctx.Fail("icon", "no image \"" + d.icon + "\" in the package");
    if (!d.url.empty()) CheckUrl(d.url, ctx, "url", false);
    if (!d.textKey.empty()) {
      const char* field = d.kind == ObjectKind::Button ? "titleKey" : "textKey";
      // Must come before the Find below, whose result is dereferenced without a test.
      if (!pkg.strings_.Has(d.textKey)) ctx.Fail(field, "no text \"" + d.textKey + "\" in the package's strings");
      auto need = StringTable::Placeholders(*pkg.strings_.Find(d.textKey, ""));
      for (int n : need) {
        // Placeholders count from 0, so "{0} of {1}" needs two arguments: with one, n = 1 is not
        // below the size 1 and fails. Only ReadText fills textArgs, so a button's titleKey has to
        // name a text without placeholders.
        if (n >= static_cast<int>(d.textArgs.size()))
          ctx.Fail(field, "\"" + d.textKey + "\" needs {" + std::to_string(n) + "}: give it in \"textArgs\"");
      }
    }
    if (d.kind == ObjectKind::List) CheckUrl(d.item, ctx, "item", true);
  }

  // The controllers (gears, a button's controller) and the group the object names in its parent.
  static void CheckParentReferences(const ObjectDesc& d, const ObjectDesc& parent, const Ctx& ctx) {
    auto findController = [&](const std::string& name) -> const ControllerDesc* {
      for (auto& c : parent.controllers) {
        if (c.name == name) return &c;
      }
      return nullptr;
    };
    for (auto& g : d.gears) {
      auto* c = findController(g.controller);
      if (!c) ctx.Fail("gears", "no controller \"" + g.controller + "\" in the component");
      auto checkPage = [&](const std::string& page) {
        bool byName = std::find(c->pages.begin(), c->pages.end(), page) != c->pages.end();
        // The order of the tests matters. all_of is true for an empty string, so emptiness is
        // excluded first, and stoi runs last, on digits only and at most five of them, so it can
        // neither throw nor overflow. With three pages "2" passes and "3" fails, unless a page is
        // really named "3".
        bool byIndex = !page.empty() && std::all_of(page.begin(), page.end(), ::isdigit) && page.size() < 6 &&
                       std::stoi(page) < static_cast<int>(c->pages.size());
        if (!byName && !byIndex) ctx.Fail("gears." + g.controller, "no page \"" + page + "\"");
      };
      for (auto& p : g.visiblePages) checkPage(p);
      for (auto& [p, v] : g.position) checkPage(p);
      for (auto& [p, v] : g.text) checkPage(p);
      for (auto& [p, v] : g.color) checkPage(p);
    }
    if (!d.controller.empty() && !findController(d.controller))
      ctx.Fail("controller", "no controller \"" + d.controller + "\" in the component");
    if (!d.group.empty()) {
      bool found = false;
      // The group must be a sibling and of kind Group; another object of the same name does not
      // count.
      for (auto& s : parent.children) found |= s.name == d.group && s.kind == ObjectKind::Group;
      if (!found) ctx.Fail("group", "no group \"" + d.group + "\" beside it");
    }
  }

  // The children the object's transitions animate and its escape button.
  static void CheckChildReferences(const ObjectDesc& d, const Ctx& ctx) {
    for (auto& t : d.transitions) {
      for (auto& it : t.items) {
        if (it.target.empty()) continue;
        bool found = false;
        for (auto& c : d.children) found |= c.name == it.target;
        if (!found) ctx.Fail("transitions." + t.name, "no child \"" + it.target + "\" to animate");
      }
    }
    if (!d.escapeButton.empty()) {
      bool found = false;
      for (auto& c : d.children) found |= c.name == d.escapeButton && c.kind == ObjectKind::Button;
      if (!found) ctx.Fail("escapeButton", "no button \"" + d.escapeButton + "\" among the component's children");
    }
  }

  // Two passes in a fixed order. The first proves that every "src" names an existing component;
  // the cycle search relies on that, since at() would throw on a missing one.
  void Validate() {
    for (auto& [name, desc] : pkg.components_) {
      Ctx c = base;
      c.com = name;
      ValidateObject(desc->root, nullptr, c, true);
    }
    // A component that contains itself, directly or through others, could never be built.
    std::map<std::string, int> state;  // 1 = visiting, 2 = done
    // Depth-first search along "src" links. If A holds B and B holds A, A is marked 1, B becomes
    // 1, and B's child finds A still at 1: a cycle, reported in B. A component used twice side by
    // side is at 2 the second time and is skipped, so each body is walked once.
    std::function<void(const std::string&, const ObjectDesc&)> visit = [&](const std::string& com, const ObjectDesc& d) {
      if (!d.src.empty()) {
        // Held across the recursive call, which may add entries to state. That works because
        // std::map keeps references valid on insertion; an unordered map would too, but a vector
        // would not.
        int& s = state[d.src];
        if (s == 1) {
          Ctx c = base;
          c.com = com;
          c.Fail("src", "component \"" + d.src + "\" contains itself");
        }
        if (s == 0) {
          s = 1;
          visit(d.src, pkg.components_.at(d.src)->root);
          s = 2;
        }
      }
      for (auto& ch : d.children) visit(com, ch);
    };
    for (auto& [name, desc] : pkg.components_) {
      if (state[name] == 2) continue;
      // Marked before the visit, so a component that names itself directly is caught as well.
      state[name] = 1;
      visit(name, desc->root);
      state[name] = 2;
    }
  }
};


// The label stands in for the package name in errors until Load has read it, and baseDir is the
// folder that relative file names are resolved against. Register comes last, so the registry
// receives the package only after it has been loaded and checked in full; until then the local
// unique_ptr owns it.
Package& PackageRegistry::AddPackageFromJson(std::string_view text, const std::string& baseDir, const std::string& label) {
  auto pkg = std::make_unique<Package>();
  pkg->id_ = label;
  pkg->dir_ = baseDir;
  pkg->registry_ = this;
  PackageLoader loader{*pkg, label, json::object(), {}};
  loader.base.pkg = label;
  json top = loader.ParseJson(std::string(text), loader.base, "package.json");
  loader.Load(top, baseDir);
  return Register(std::move(pkg));
}

}  // namespace plat::gui
