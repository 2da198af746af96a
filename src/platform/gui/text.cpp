/*
 * Turns UTF-8 text into positioned glyphs, and glyphs into bitmaps packed in one atlas. Layout
 * decodes the string, takes advances from a per-character cache kept in ems and scales them by the
 * font size; it never touches the atlas. Raster is a separate second step that renders a glyph
 * index at a pixel size and caches the result. The raster cache, the shelf position and the atlas
 * pixels describe each other, so CompactIfFull resets them together, and rasters fetched earlier
 * must not be kept across that call.
 */
#include "platform/gui/text.h"

#include <cmath>
#include <cstring>

#include "platform/engine/fatal.h"
#include "platform/engine/resources.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace plat::gui {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kInitialAtlas = 1024;
constexpr int kMaxAtlas = 4096;

// Tells Layout where it may break without a space. Besides ideographs the ranges take in kana,
// Hangul syllables and full-width forms.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// One counter serves all engines, so each atlas gets an id of its own.
std::uint64_t NextAtlasId() {
  static std::uint64_t next = 0x7000000000000000ull;
  return ++next;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110 means two bytes, 1110 three, 11110 four. A
    // stray continuation byte gives 0 and, like a sequence cut off by the end of the text, becomes
    // one U+FFFD.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, 0x1F for two bytes. For C3 A9 that leaves
    // 3, and (3 << 6) | 0x29 gives 0xE9.
    char32_t c = len == 1 ? b : (b & (0x7F >> len));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms such as C0 80 for U+0000; the other tests reject surrogates and
    // values beyond Unicode. Only one byte is skipped, so a valid character right after a bad lead
    // byte is still decoded.
    if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

struct TextEngine::Impl {
  // stb_truetype keeps a pointer to the font bytes, so the mapping has to live as long as `font`.
  std::optional<MappedFile> data;
  stbtt_fontinfo font{};
  float unitsToEm = 1;  // font units -> ems
  float ascent = 0, descent = 0, lineGap = 0;  // ems
  struct GlyphInfo {
    int index = 0;
    float advance = 0;  // ems
  };
  mutable std::unordered_map<char32_t, GlyphInfo> glyphs;

  // Fills the cache on first use, hence the mutable map. Advances are in ems, so one entry serves
  // every font size. A character the font lacks gets index 0, the missing-glyph shape. References
  // stay valid while the map grows, because unordered_map does not move its elements.
  const GlyphInfo& Glyph(char32_t c) const {
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return it->second;
    GlyphInfo g;
    g.index = stbtt_FindGlyphIndex(&font, static_cast<int>(c));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&font, g.index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * unitsToEm;
    return glyphs.emplace(c, g).first->second;
  }
};

namespace {
std::string& SharedFontPath() {
  static std::string path = kDefaultFont;
  return path;
}
}  // namespace

void TextEngine::SetSharedFontPath(std::string path) { SharedFontPath() = std::move(path); }

TextEngine& TextEngine::Shared() {
  // The path is read once, when the first call builds the engine; if the constructor throws, the
  // next call tries again.
  static TextEngine engine(SharedFontPath());
  return engine;
}

TextEngine::TextEngine(const std::string& fontPath) : impl_(std::make_unique<Impl>()) {
  // The font is megabytes of which a screen uses a few glyphs: mapped, not read.
  impl_->data = MappedFile::Open(fontPath);
  if (!impl_->data) throw DataError("font " + fontPath + ": cannot be read (install fonts-wqy-microhei)");
  const std::string_view file = impl_->data->Bytes();
  // stb_truetype takes a bare pointer without a length, so a file too short for the 12-byte font
  // header is refused first.
  if (file.size() < 12) throw DataError("font " + fontPath + ": not a TrueType font");
  auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  // Index 0 selects the first face of a .ttc collection.
  int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->font, bytes, offset))
    throw DataError("font " + fontPath + ": not a TrueType font");
  impl_->unitsToEm = stbtt_ScaleForMappingEmToPixels(&impl_->font, 1.0f);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->font, &asc, &desc, &gap);
  impl_->ascent = static_cast<float>(asc) * impl_->unitsToEm;
  // stb_truetype reports the descent as a negative number; flipping the sign makes ascent +
  // descent the height of a line.
  impl_->descent = static_cast<float>(-desc) * impl_->unitsToEm;
  impl_->lineGap = static_cast<float>(gap) * impl_->unitsToEm;
  atlas_.id = NextAtlasId();
  atlas_.width = atlas_.height = kInitialAtlas;
  atlas_.pixels.assign(static_cast<std::size_t>(kInitialAtlas * kInitialAtlas), 0);
}

TextEngine::~TextEngine() = default;

float TextEngine::Advance(char32_t c, float fontSize) const { return impl_->Glyph(c).advance * fontSize; }

TextLayout TextEngine::Layout(std::string_view utf8, float fontSize, float maxWidth, float letterSpacing,
                              float lineSpacing) const {
  TextLayout out;
  out.fontSize = fontSize;
  out.ascent = impl_->ascent * fontSize;
  float natural = (impl_->ascent + impl_->descent) * fontSize;
  out.lineHeight = natural + lineSpacing;
  auto text = DecodeUtf8(utf8);

  TextLine line;
  float pen = 0;
  // Index into line.glyphs where the line may be broken, and the text position after it.
  int breakGlyph = -1;
  std::size_t breakText = 0;
  auto finish = [&](TextLine& l) {
    out.lines.push_back(std::move(l));
    l = TextLine{};
  };

  std::vector<float> advances;  // per placed glyph, to know each line's width
  // Uses the last counted glyph's position plus its advance, so the letter spacing after it does
  // not widen the line.
  auto lineWidth = [&](const TextLine& l, std::size_t count) {
    if (count == 0) return 0.0f;
    return l.glyphs[count - 1].x + advances[count - 1];
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      line.width = lineWidth(line, line.glyphs.size());
      finish(line);
      advances.clear();
      pen = 0;
      breakGlyph = -1;
      continue;
    }
    if (c == '\t') c = ' ';
    const auto& g = impl_->Glyph(c);
    float adv = g.advance * fontSize;
    bool cjk = IsCjk(c);
    // A break before a CJK character (never at the start of a line).
    if (cjk && !line.glyphs.empty()) {
      breakGlyph = static_cast<int>(line.glyphs.size());
      breakText = i;
    }
    // Spaces may hang over the edge, and an empty line takes any glyph, so each line makes
    // progress. With advances of 10 and maxWidth 35, "ab cd" overflows at c (30 + 10): the break
    // recorded after the space keeps three glyphs, the visible width is 20, and "cd" starts the
    // next line. Without a recorded break the cut falls before the current character.
    if (maxWidth > 0 && !line.glyphs.empty() && c != ' ' && pen + adv > maxWidth + 0.01f) {
      std::size_t keep;
      std::size_t resume;
      if (breakGlyph > 0) {
        keep = static_cast<std::size_t>(breakGlyph);
        resume = breakText;
      } else {
        keep = line.glyphs.size();
        resume = i;
      }
      TextLine next;
      // Trailing spaces of the broken line do not count towards its width.
      std::size_t visible = keep;
      while (visible > 0 && line.glyphs[visible - 1].glyph == impl_->Glyph(' ').index) --visible;
      line.width = lineWidth(line, visible);
      line.glyphs.resize(keep);
      advances.resize(keep);
      finish(line);
      advances.clear();
      pen = 0;
      breakGlyph = -1;
      i = resume - 1;  // the loop's ++i resumes at the first character of the new line
      continue;
    }
    line.glyphs.push_back({g.index, pen});
    advances.push_back(adv);
    pen += adv + letterSpacing;
    // A break is also allowed after a space or CJK character, so a Latin word that follows moves
    // down whole.
    if (c == ' ' || cjk) {
      breakGlyph = static_cast<int>(line.glyphs.size());
      breakText = i + 1;
    }
  }
  line.width = lineWidth(line, line.glyphs.size());
  // Runs even for empty text, so a layout has at least one line and "" is one line high.
  finish(line);

  float w = 0;
  for (auto& l : out.lines) w = std::max(w, l.width);
  float h = out.lines.empty() ? 0 : natural + out.lineHeight * static_cast<float>(out.lines.size() - 1);
  out.size = {std::ceil(w), std::ceil(h)};
  return out;
}

const GlyphRaster& TextEngine::Raster(int glyph, int pixelSize) {
  // The pixel size fills the upper 32 bits and the glyph index the lower, so each size of a glyph
  // has its own entry.
  std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint32_t>(glyph);
  auto it = rasters_.find(key);
  if (it != rasters_.end()) return it->second;

  float scale = impl_->unitsToEm * static_cast<float>(pixelSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&impl_->font, glyph, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  GlyphRaster r;
  r.offset = {static_cast<float>(x0), static_cast<float>(y0)};
  r.size = {static_cast<float>(w), static_cast<float>(h)};
  // Glyphs without ink, such as a space, take no atlas room and are cached with size zero.
  if (w > 0 && h > 0) {
    // Shelf packing with one pixel of padding; grow the atlas before giving up.
    for (;;) {
      // Opens a new shelf below the tallest bitmap of the current one. A 20 by 30 bitmap at (1, 1)
      // moves shelfX_ to 22; if nothing taller follows, the next shelf starts at y = 1 + 30 + 1 =
      // 32.
      if (shelfX_ + w + 1 > atlas_.width) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
      }
      if (shelfY_ + h + 1 <= atlas_.height) break;
      if (atlas_.height >= kMaxAtlas || w + 2 > atlas_.width) {
        // The empty raster is cached too, so this glyph stays at size zero until CompactIfFull
        // clears the cache.
        full_ = true;
        return rasters_.emplace(key, GlyphRaster{}).first->second;
      }
      // Doubling the height keeps every existing pixel where it is; only v coordinates change.
      int newH = atlas_.height * 2;
      atlas_.pixels.resize(static_cast<std::size_t>(atlas_.width * newH), 0);
      // Cached v coordinates are fractions of the height: going from 1024 to 2048 rows turns 0.5
      // into 0.25. y is the top edge and w the bottom.
      float k = static_cast<float>(atlas_.height) / static_cast<float>(newH);
      for (auto& [_, gr] : rasters_) {
        gr.uv.y *= k;
        gr.uv.w *= k;
      }
      atlas_.height = newH;
    }
    stbtt_MakeGlyphBitmap(&impl_->font, atlas_.pixels.data() + shelfY_ * atlas_.width + shelfX_, w, h, atlas_.width,
                          scale, scale, glyph);
    float aw = static_cast<float>(atlas_.width), ah = static_cast<float>(atlas_.height);
    r.uv = {static_cast<float>(shelfX_) / aw, static_cast<float>(shelfY_) / ah, static_cast<float>(shelfX_ + w) / aw,
            static_cast<float>(shelfY_ + h) / ah};
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    ++atlas_.version;
  }
  return rasters_.emplace(key, r).first->second;
}

void TextEngine::CompactIfFull() {
  // Does nothing until a glyph has failed to fit. After a reset, glyphs are rendered again as
  // Raster is asked for them; the atlas keeps its id, and the higher version marks the changed
  // pixels.
  if (!full_) return;
  full_ = false;
  rasters_.clear();
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  atlas_.width = atlas_.height = kInitialAtlas;
  atlas_.pixels.assign(static_cast<std::size_t>(kInitialAtlas * kInitialAtlas), 0);
  ++atlas_.version;
}

}  // namespace plat::gui
