// Creating objects from a loaded package's descriptions.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/gui/package.h"
#include "platform/gui/package_desc.h"
#include "platform/gui/root.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "platform/engine/fatal.h"

namespace plat::gui {

// Ids start at 1, because the counter is raised before it is returned.
std::uint64_t NextTextureId() {
  static std::uint64_t next = 0;
  return ++next;
}

namespace {

// stb_image trusts each chunk's declared length and grows its buffer to it before reading, so one
// damaged length asks for gigabytes. Every chunk the file declares must lie inside the file.
bool PngChunksFitTheFile(const std::string& b) {
  constexpr std::size_t kSignature = 8, kFraming = 12;  // length, type, CRC
  // The signature is skipped without being compared, since DecodeImage has already had stb read
  // the header of these bytes.
  std::size_t at = kSignature;
  while (at < b.size()) {
    if (b.size() - at < kFraming) return false;  // a chunk cut inside its framing
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    // PNG lengths are big-endian: the bytes 00 00 00 0D give 13, so a first chunk at 8 is followed
    // by one at 8 + 12 + 13 = 33.
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // The check above keeps this subtraction from wrapping below zero, and comparing with what
    // remains avoids a sum that could overflow a 32-bit size_t.
    if (length > b.size() - at - kFraming) return false;
    if (b.compare(at + 4, 4, "IEND") == 0) return true;
    at += kFraming + length;
  }
  return true;  // ends on a chunk boundary: stb finds no IEND and says so
}

// A list's item may be a component that holds the same list again, here or through another
// package; the load cannot see through item URLs, so the build refuses to nest without end.
thread_local int g_componentDepth = 0;
// The test in CreateComponent is >=, so 32 nested calls succeed and the 33rd throws.
constexpr int kMaxComponentDepth = 32;

}  // namespace

// Reads only the header and keeps the compressed bytes; the pixels are decoded on the first call
// to Texture::Pixels. An image with a good header and damaged data therefore passes here and
// throws there.
Texture DecodeImage(std::string bytes, const std::string& what) {
  // The limit is 268435456 bytes, which keeps the casts of the size to int in range here and in
  // Pixels.
  if (bytes.size() > static_cast<std::size_t>(1) << 28) throw DataError(what + ": file too large");
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &n))
    throw DataError(what + ": not a PNG image (" + stbi_failure_reason() + ")");
  // Bounds the later decode: 8192 x 8192 at 4 bytes a pixel is 256 MiB.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) throw DataError(what + ": image size outside 1..8192");
  Texture t;
  t.id = NextTextureId();
  t.width = w;
  t.height = h;
  t.encoded = std::make_shared<const Texture::Encoded>(Texture::Encoded{std::move(bytes), what});
  return t;
}

// Decodes on first use and caches the result, with `encoded` being non-null as the sign that
// decoding is still due. A failed decode leaves `encoded` set, so the next call tries again and
// throws again.
const std::vector<std::uint8_t>& Texture::Pixels() const {
  if (!encoded) return pixels;
  const Encoded& e = *encoded;
  if (!PngChunksFitTheFile(e.png)) throw DataError(e.what + ": cannot decode (a chunk runs past the end of the file)");
  int w = 0, h = 0, n = 0;
  // The final 4 asks stb for RGBA whatever the file holds; n receives the file's own channel count
  // and is not used.
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(e.png.data()), static_cast<int>(e.png.size()), &w, &h, &n, 4);
  if (!px) throw DataError(e.what + ": cannot decode (" + std::string(stbi_failure_reason()) + ")");
  // Width and height were published from the header at load, so a buffer of another size would not
  // match them. The raw stb buffer must be freed before the throw.
  if (w != width || h != height) {
    stbi_image_free(px);
    throw DataError(e.what + ": cannot decode (its size changed)");
  }
  pixels.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(px);
  // Must come after the last use of `e`, which refers into this object.
  encoded.reset();
  return pixels;
}

namespace {

// A name wins over a number: a page called "2" is found by name even if it is not at index 2.
int PageOf(const Controller& c, const std::string& page) {
  int i = c.PageIndex(page);
  if (i >= 0) return i;
  return std::stoi(page);  // validated at load: a page name or an index in range
}

struct Builder {
  const Package& pkg;
  const std::map<std::string, std::unique_ptr<ComponentDesc>>& components;

  // Makes a bare object with no fields applied. A new ObjectKind needs a case here, because Build
  // dereferences the result.
  std::unique_ptr<GObject> Make(ObjectKind k) {
    switch (k) {
      case ObjectKind::Component: return std::make_unique<GComponent>();
      case ObjectKind::Button: return std::make_unique<GButton>();
      case ObjectKind::Text: return std::make_unique<GTextField>();
      case ObjectKind::Image: return std::make_unique<GImage>();
      case ObjectKind::Loader: return std::make_unique<GLoader>();
      case ObjectKind::List: return std::make_unique<GList>();
      case ObjectKind::Progress: return std::make_unique<GProgressBar>();
      case ObjectKind::Group: return std::make_unique<GGroup>();
      case ObjectKind::Graph: return std::make_unique<GGraph>();
    }
    return nullptr;
  }

  // A key takes precedence over literal text. The lookup happens while the object is built, in the
  // language set at that moment.
  std::string TextOf(const ObjectDesc& d) const { return d.textKey.empty() ? d.text : pkg.Text(d.textKey, d.textArgs); }

  // Applies a description's own fields; for an instance of a component (`onlyGiven`) only the
  // fields the instance spells out, so the component's defaults stay.
  void Apply(GObject& o, const ObjectDesc& d, bool onlyGiven) {
    // For an instance that gives only "src" and "pos", has("pos") is true and has("size") is
    // false, so the size from the component's root stays. On a full pass it is true for every key,
    // and the description's defaults are written too.
    auto has = [&](const char* k) { return !onlyGiven || d.given.count(k) > 0; };
    if (has("name")) o.SetName(d.name);
    // A text's auto-size mode decides what its size means, so the style goes first.
    if (auto* t = o.AsTextField()) t->SetStyle(d.textStyle);
    if (has("size")) o.SetSize(d.size);
    if (has("pos")) o.SetPosition(d.pos);
    if (has("scale")) o.SetScale(d.scale);
    if (has("pivot")) o.SetPivot(d.pivot);
    if (has("alpha")) o.SetAlpha(d.alpha);
    if (has("visible")) o.SetVisible(d.visible);
    if (has("touchable")) o.SetTouchable(d.touchable);

    if (auto* c = dynamic_cast<GComponent*>(&o); c && has("opaque")) c->SetOpaque(d.opaque);
    if (auto* b = o.AsButton()) {
      if (has("shape")) b->SetShape(d.shape);
      // Tests `given` directly, because has() is true for everything on a full pass and would set
      // a default selected shape that nobody authored.
      if (d.given.count("selectedShape")) b->SetSelectedShape(d.selectedShape);
      if (has("titleInset")) b->SetTitleInset(d.titleInset);
      // A button's title style is kept in textStyle; the description's titleStyle field is the one
      // for progress bars.
      if (has("titleStyle")) b->SetTitleStyle(d.textStyle);
      if (has("title") || has("titleKey")) b->SetTitle(TextOf(d));
      // An icon given as "" passes null, so an instance can override the component's icon with
      // none.
      if (has("icon")) b->SetIcon(d.icon.empty() ? nullptr : pkg.GetImage(d.icon));
      if (has("controller") || has("page")) b->SetRelatedController(d.controller, d.page);
      if (has("pressedScale")) b->SetPressedScale(d.pressedScale);
      if (has("sound")) b->SetSound(d.sound);
    } else if (auto* t = o.AsTextField()) {
      t->SetText(TextOf(d));
    } else if (auto* im = o.AsImage()) {
      if (!d.image.empty()) im->SetImage(pkg.GetImage(d.image));
      im->SetShape(d.shape);
      im->SetColor(d.color);
    } else if (auto* l = o.AsLoader()) {
      l->SetFill(d.fill);
      l->SetColor(d.color);
    } else if (auto* li = o.AsList()) {
      li->SetDefaultItem(d.item);
      li->SetLayout(d.layout, d.columns);
      li->SetGaps(d.lineGap, d.colGap);
      li->SetPadding(d.padding);
      li->SetScroll(d.scroll);
      li->SetBackground(d.shape);
    } else if (auto* p = o.AsProgress()) {
      // The range goes in before the value, so SetValue meets the authored bounds.
      p->SetMin(d.min);
      p->SetMax(d.max);
      p->SetValue(d.value);
      p->SetTrack(d.track);
      p->SetFillShape(d.fillShape);
      p->SetTitleType(d.titleType, d.titleStyle);
    } else if (auto* g = o.AsGraph()) {
      g->SetShape(d.shape);
      g->SetUnitsPerWorld(d.unitsPerWorld);
    }
  }

  // Adds a description's contents to c. For an instance, Build calls this twice on the same
  // object, first with the component's root and then with the instance's own description, so c may
  // already hold children and controllers.
  void Fill(GComponent& c, const ObjectDesc& d) {
    for (auto& cd : d.controllers) c.AddController(cd.name, cd.pages);
    for (auto& ch : d.children) c.AddChild(Build(ch));
    // Groups and gears need the siblings and controllers to exist.
    for (std::size_t i = 0; i < d.children.size(); ++i) {
      const auto& cd = d.children[i];
      // Counts back from the end to find the children added by this call: with 3 from the
      // component and 2 from the instance, i = 0 gives index 3 and i = 1 gives 4.
      GObject* child = c.GetChildAt(static_cast<int>(c.NumChildren() - d.children.size() + i));
      if (!cd.group.empty()) {
        // Searches all the children of c, so an instance's child can join a group that came from
        // the component.
        for (auto& s : c.Children()) {
          if (s->Name() == cd.group && s->Kind() == ObjectKind::Group) child->SetGroup(static_cast<GGroup*>(s.get()));
        }
      }
      for (auto& gd : cd.gears) {
        Controller* ctrl = c.GetController(gd.controller);
        Gear g;
        g.controller = ctrl;
        g.hasVisible = gd.hasVisible;
        for (auto& p : gd.visiblePages) g.visiblePages.push_back(PageOf(*ctrl, p));
        // Pages become indices here, so two spellings of one page collapse: with pages "off" and
        // "on", both "1" and "on" map to 1, and "on" wins as the later key in map order.
        for (auto& [p, v] : gd.position) g.position[PageOf(*ctrl, p)] = v;
        for (auto& [p, v] : gd.text) g.text[PageOf(*ctrl, p)] = v;
        for (auto& [p, v] : gd.color) g.color[PageOf(*ctrl, p)] = v;
        child->Gears().push_back(std::move(g));
      }
    }
    for (std::size_t i = 0; i < d.controllers.size(); ++i) {
      Controller* ctrl = c.GetController(d.controllers[i].name);
      // Selecting the authored page applies every gear without raising the changed event.
      c.ApplyController(*ctrl);
      // When the authored page is already current this is skipped, which is why ApplyController
      // runs first regardless.
      if (d.controllers[i].selected != ctrl->SelectedIndex()) {
        Event<> quiet;
        std::swap(quiet, ctrl->onChanged);
        ctrl->SetSelectedIndex(d.controllers[i].selected);
        std::swap(quiet, ctrl->onChanged);
      }
    }
    // Transitions come last, once the children and controllers they may refer to are in place;
    // each keeps a pointer to the component it is added to.
    for (auto& td : d.transitions) c.AddTransition(std::make_unique<Transition>(&c, td.name, td.items));
  }

  // Builds one object and, through Fill, its whole subtree. With a src, the component's root is
  // applied in full and the instance's given fields go on top; the reverse order would wipe out
  // the overrides.
  std::unique_ptr<GObject> Build(const ObjectDesc& d) {
    const ComponentDesc* src = d.src.empty() ? nullptr : components.at(d.src).get();
    ObjectKind kind = d.kind;
    // An instance takes its kind from the component, so a src whose root is a button yields a
    // GButton, unless the instance states a kind itself.
    if (src && !d.given.count("kind")) kind = src->root.kind;
    auto obj = Make(kind);
    if (auto* c = dynamic_cast<GComponent*>(obj.get())) {
      if (src) {
        Apply(*c, src->root, false);
        Fill(*c, src->root);
        c->SetSourceName(pkg.Name(), d.src);
      }
      Apply(*c, d, src != nullptr);
      Fill(*c, d);
    } else {
      Apply(*obj, d, false);
    }
    // Runs after Apply, so the default item, layout and gaps are set before items are asked for.
    if (auto* li = obj->AsList(); li && d.items > 0) li->SetNumItems(d.items);
    if (auto* l = obj->AsLoader(); l && !d.url.empty()) l->SetUrl(d.url);
    return obj;
  }
};

}  // namespace

std::unique_ptr<GComponent> Package::CreateComponent(const std::string& name) const {
  auto it = components_.find(name);
  if (it == components_.end()) return nullptr;
  if (g_componentDepth >= kMaxComponentDepth)
    throw DataError("UI package " + name_ + ": component \"" + name + "\" nests more than " +
                    std::to_string(kMaxComponentDepth) + " components deep (a list item that holds its own list?)");
  // The destructor lowers the count on exceptions as well, so a failed build does not use up depth
  // for later ones on this thread.
  struct Depth {
    Depth() { ++g_componentDepth; }
    ~Depth() { --g_componentDepth; }
  } depth;
  Builder b{*this, components_};
  auto obj = b.Build(it->second->root);
  // The cast is unchecked and relies on a component's root being of a kind that derives from
  // GComponent.
  auto* com = static_cast<GComponent*>(obj.release());
  com->SetSourceName(name_, name);
  // Set only on the object created here; components nested by src do not get theirs from Build.
  com->SetEscapeButtonName(it->second->root.escapeButton);
  return std::unique_ptr<GComponent>(com);
}

}  // namespace plat::gui
