// Draws the shop's, chest's and gift's art into the UI package's image folder: the skin icons
// (each rope skin, pin skin and bar skin as it looks on the board: the rope looks and the bar and
// pin shapes and materials are read from the assets) and the small pieces of shared art (coins,
// chest, key, video, lock, tick, glow).
//
//   snarlix_uiart ASSETS_DIR            writes ASSETS_DIR/Lumo/MainPanel/images/*.png
//   snarlix_uiart --check ASSETS_DIR    exit 1 when a committed image differs from a fresh one
//
// Every picture is a function of the data alone (no clock, no random source), supersampled 4x4.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tools/uiart/raster.h"
#include "tools/uiart/skin_art.h"

namespace {

using namespace uiart;
using nlohmann::json;

// Encodes a finished canvas as PNG bytes in memory, so the same result can be written to disk or
// compared with a file. The row stride is w * 4 because pixels are packed RGBA. stb allocates the
// buffer, so it is copied into a vector and released with stb's own free macro.
std::vector<unsigned char> Png(const Canvas& cv) {
  std::vector<unsigned char> rgba = cv.Rgba8();
  int len = 0;
  unsigned char* mem = stbi_write_png_to_mem(rgba.data(), cv.w * 4, cv.w, cv.h, 4, &len);
  if (!mem) throw std::runtime_error("PNG encoding failed");
  std::vector<unsigned char> out(mem, mem + len);
  STBIW_FREE(mem);
  return out;
}

// ---- ropes
struct RopeLook {
  // Picks the branch in Pattern(); a name that matches none of them is drawn as plain fibres.
  std::string look;
  // Must hold a JSON object, even an empty one: value() throws on a null, and both Pattern() and
  // RopeStrand() call it.
  json pattern;
  float smoothness = 0.3f;
  float metallic = 0;
};

// Only "look" is required, and at() throws without it. The other keys fall back to defaults, and a
// missing "pattern" becomes an empty object so that later lookups still work.
RopeLook LoadRopeLook(const std::string& assets, int id) {
  std::ifstream in(assets + "/Materials/Rope/Rope" + std::to_string(id) + ".json");
  if (!in) throw std::runtime_error("cannot read Materials/Rope/Rope" + std::to_string(id) + ".json");
  json j = json::parse(in);
  RopeLook l;
  l.look = j.at("look").get<std::string>();
  l.pattern = j.value("pattern", json::object());
  l.smoothness = j.value("smoothness", 0.3f);
  l.metallic = j.value("metallic", 0.0f);
  return l;
}

// Brightness factor of the look's pattern (above 1: that much of the way towards white) at (u around the tube 0..1, v along it in radii).
float Pattern(const RopeLook& l, float u, float v, float* glossBoost) {
  const json& p = l.pattern;
  *glossBoost = 0;
  if (l.look == "rope_striped") {
    float n = p.value("stripeCount", 2.0f), w = p.value("stripeWidth", 0.35f), tw = p.value("stripeTwist", 1.5f);
    // The stripe phase: it grows around the tube and, through the twist, along it, which makes the
    // stripes wind. With the defaults, u = 0.25 and v = 0 give s = 0.5, outside the 0.35 stripe
    // width, so the factor is 1; v = 2 gives s = 1.25, f = 0.25, inside it, so the factor is 1 +
    // 0.6 * 0.75 = 1.45.
    float s = u * n + v * tw * 0.25f;
    float f = s - std::floor(s);
    // As the board's shader: the stripe goes three quarters of its extra brightness towards white.
    return f < w ? 1.0f + (p.value("stripeBrightness", 1.6f) - 1.0f) * 0.75f : 1.0f;
  }
  if (l.look == "rope_braided") {
    float strands = p.value("strands", 3.0f), pitch = p.value("braidPitch", 1.2f);
    float s = u * strands + v / (pitch * 2.0f);
    float f = s - std::floor(s);
    // min(f, 1 - f) * 2 is 0 on the seam between two strands and 1 in the middle of a strand, so
    // the groove sits on the seams. At its full depth the defaults darken to 1 - 0.45 * 0.55 * 1.6
    // = 0.604.
    float groove = 1.0f - Smooth(0.0f, 0.25f, std::min(f, 1.0f - f) * 2.0f);
    return 1.0f - groove * p.value("grooveDepth", 0.45f) * p.value("grooveDarkness", 0.55f) * 1.6f;
  }
  if (l.look == "rope_dotted") {
    float around = p.value("dotsAround", 4.0f), spacing = p.value("dotSpacing", 0.9f), r = p.value("dotRadius", 0.22f);
    // Divides the surface into cells with one dot in the middle of each; f below is the offset
    // from that middle, -0.5 to 0.5 on both axes. The default radius reaches 0.44 and stays inside
    // its cell; a dotRadius above 0.25 would be cut off at the cell borders.
    vec2 cell(u * around, v / (spacing * 2.2f));
    vec2 f = cell - glm::floor(cell) - vec2(0.5f);
    return glm::length(f) < r * 2.0f ? 1.0f + p.value("dotBrightness", 0.45f) : 1.0f;
  }
  // Gloss changes no brightness: it goes back through the pointer, and RopeStrand() turns it into
  // a smoother surface.
  if (l.look == "rope_glossy") {
    *glossBoost = p.value("specularStrength", 0.9f);
    return 1.0f;
  }
  // rope_plain: fine fibres
  float fibre = std::sin((u * 6.0f + v * 0.9f) * 6.2831f * p.value("fiberScale", 24.0f) / 24.0f);
  // The sine swings the factor around 1, from 0.92 to 1.08 with the default depth, so fibres both
  // darken and lighten the base colour.
  return 1.0f + fibre * p.value("fiberDepth", 0.08f);
}

// One hanging rope strand, a cubic curve from a to d.
void RopeStrand(Canvas& cv, const RopeLook& look, vec3 color, vec2 a, vec2 b, vec2 c, vec2 d, float radius) {
  // The curve is flattened into 48 straight segments, and each pixel is then shaded from the
  // segment nearest to it.
  std::vector<vec2> pts;
  const int n = 48;
  for (int i = 0; i <= n; ++i) {
    float t = float(i) / n, s = 1 - t;
    pts.push_back(s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d);
  }
  // Running length up to each point, in pixels. The pattern is placed by this length and not by
  // the curve parameter, whose steps differ in length, so stripes and dots keep an even spacing
  // along the rope.
  std::vector<float> along{0};
  for (int i = 1; i <= n; ++i) along.push_back(along.back() + glm::length(pts[static_cast<std::size_t>(i)] - pts[static_cast<std::size_t>(i - 1)]));
  Surface surf{color, look.smoothness, look.metallic};
  cv.Layer([&](vec2 p) {
    float best = 1e9f, bestV = 0, side = 0;
    for (int i = 0; i < n; ++i) {
      float t;
      vec2 p0 = pts[static_cast<std::size_t>(i)], p1 = pts[static_cast<std::size_t>(i + 1)];
      float dd = SdSegment(p, p0, p1, 0, &t);
      // Strictly less, so where two segments are equally near, as at a shared joint, the earlier
      // one supplies the position and side.
      if (dd < best) {
        best = dd;
        bestV = along[static_cast<std::size_t>(i)] + t * (along[static_cast<std::size_t>(i + 1)] - along[static_cast<std::size_t>(i)]);
        // Neighbouring curve points must differ, since normalising a zero-length step divides by
        // zero; the four control points may not all coincide.
        vec2 dir = glm::normalize(p1 - p0);
        vec2 nrm(-dir.y, dir.x);
        // Signed distance from the centre line in radii: 0 on the line, -1 and 1 at the two
        // silhouettes. The sign is what tells the lit side from the other.
        side = glm::dot(p - (p0 + (p1 - p0) * t), nrm) / radius;
      }
    }
    float cover = Cover(best - radius);
    if (cover <= 0) return vec4(0);
    // Soft edge pixels can lie slightly outside the radius, and asin() of a value beyond 1 is not
    // a number.
    side = std::clamp(side, -1.0f, 1.0f);
    // The normal across the tube: the visible half-circle, u from -0.25 to 0.25 around.
    float ang = std::asin(side);
    // The lighting takes one direction for the whole strand, that of the middle segment (points 24
    // to 25), while `side` and the pattern follow the nearest segment.
    vec2 dir = glm::normalize(pts[static_cast<std::size_t>(n / 2 + 1)] - pts[static_cast<std::size_t>(n / 2)]);
    vec3 nrm = glm::normalize(vec3(-dir.y * std::sin(ang), dir.x * std::sin(ang), std::cos(ang)));
    float gloss;
    // The shift by 0.25 moves the visible half from -0.25..0.25 to about 0..0.5, so only half of
    // the pattern around the tube shows: two stripes around means one across the icon. v is
    // divided by the radius because Pattern() measures length in radii.
    float f = Pattern(look, ang / 6.2831f + 0.25f, bestV / radius, &gloss);
    Surface s = surf;
    // Brighter parts of a pattern go towards white, so they show on saturated colours too.
    s.color = f >= 1 ? glm::mix(surf.color, vec3(1), std::min(1.0f, f - 1)) : surf.color * f;
    // The default gloss of 0.9 gives 0.6 + 0.36 = 0.96, replacing the smoothness from the rope's
    // file. It has to be set before Lit() reads the surface.
    if (gloss > 0) s.smoothness = std::min(1.0f, 0.6f + gloss * 0.4f);
    vec3 col = Lit(s, nrm);
    // The cube keeps the rim light near the silhouette: with the default 0.15 it adds 0.15 at the
    // edge but only about 0.019 halfway out.
    float rim = look.pattern.value("rimLight", 0.15f) * std::pow(std::abs(side), 3.0f);
    col += vec3(rim);
    // The contact darkening at the silhouette gives the tube its roundness.
    col *= 0.8f + 0.2f * std::cos(ang);
    return Pre(glm::min(col, vec3(1)), cover);
  });
}

// Strands are painted in table order, so a later one lies over an earlier one where they cross.
// Sizes are fractions of the canvas width: at 160 pixels the first rope runs from x = 35.2 at the
// top to x = 112 at the bottom, with a radius of 8.
void RopeIcon(Canvas& cv, const RopeLook& look) {
  Tile(cv);
  // Four ropes of the first four colours, crossing as on the board.
  const float W = float(cv.w);
  struct S {
    float x0, x1, bend;
  } strands[4] = {{0.22f, 0.70f, 0.18f}, {0.42f, 0.26f, -0.2f}, {0.60f, 0.82f, 0.15f}, {0.80f, 0.40f, -0.16f}};
  cv.Layer(Shadow(vec2(W / 2, W * 0.86f), vec2(W * 0.34f, W * 0.05f), 0.18f));
  for (int k = 0; k < 4; ++k) {
    auto c = uiart::kRopeColors[static_cast<std::size_t>(k)];
    vec2 a(strands[k].x0 * W, W * 0.14f), d(strands[k].x1 * W, W * 0.86f);
    // The upper control point is pushed sideways by the bend and the lower one by the opposite
    // amount, which gives each rope an S shape. A negative bend mirrors it.
    vec2 b = a + vec2(strands[k].bend * W, W * 0.3f), cc = d + vec2(-strands[k].bend * W, -W * 0.3f);
    RopeStrand(cv, look, vec3(c.r, c.g, c.b), a, b, cc, d, W * 0.05f);
  }
}

// ---- scene shapes: bars and pins from assets/scenes/board.json
struct Shape {
  std::string kind;  // box, cylinder, capsule, sphere, cone, torus
  // Which measures count depends on the kind: a box uses size, a sphere radius, a torus radius and
  // tube, the others radius and height. Those absent from the scene stay 0.
  vec3 size{0};
  float radius = 0, height = 0, tube = 0;
  float rotZ = 0;
  Surface surface;
};

// Walks a path such as "a/b/c" one name at a time and returns null when a step is not found. The
// first sibling with a matching name and children decides the result; later ones of the same name
// are not tried. The pointer refers into the scene, which must outlive it.
const json* FindObject(const json& list, const std::string& path) {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (const auto& o : list) {
    if (o.value("name", "") != head) continue;
    if (slash == std::string::npos) return &o;
    if (o.contains("children")) return FindObject(o["children"], path.substr(slash + 1));
  }
  return nullptr;
}

// The object list a component of that type names under `field` (the bar's "gangs", the first
// end's "pins"), found wherever the scene keeps that component.
const json* FindComponentList(const json& objects, const std::string& type, const std::string& field) {
  // Searches depth first: an object's own components, then its children, then the next sibling.
  // The first match wins, and the returned pointer refers into the scene.
  for (const auto& o : objects) {
    if (o.contains("components"))
      for (const auto& c : o["components"])
        if (c.value("type", "") == type && c.contains(field)) return &c[field];
    if (o.contains("children"))
      if (const json* found = FindComponentList(o["children"], type, field)) return found;
  }
  return nullptr;
}

// Copies the paths out of the scene in their listed order. That order matters, because DrawAll()
// numbers the icons by position.
std::vector<std::string> SkinPaths(const json& scene, const std::string& type, const std::string& field) {
  const json* list = FindComponentList(scene.at("objects"), type, field);
  if (!list || !list->is_array()) throw std::runtime_error("scenes/board.json: no " + type + " with \"" + field + "\"");
  return list->get<std::vector<std::string>>();
}

// Follows a scene path to its first MeshRenderer and gathers the mesh measures and the material's
// colour, smoothness and metallic. The material is named relative to the assets folder, without
// ".json". Anything required that is missing throws, which ends the run in main().
Shape LoadShape(const std::string& assets, const json& scene, const std::string& path) {
  const json* o = FindObject(scene.at("objects"), path);
  if (!o) throw std::runtime_error("scenes/board.json: no object " + path);
  Shape s;
  if (o->contains("rotation")) s.rotZ = (*o)["rotation"][2].get<float>();
  for (const auto& c : o->at("components")) {
    if (c.value("type", "") != "MeshRenderer") continue;
    const json& m = c.at("mesh");
    s.kind = m.at("shape").get<std::string>();
    // contains() has to come first: on a const json, operator[] with an absent key is undefined
    // behaviour and does not yield a null.
    if (m.contains("size")) s.size = vec3(m["size"][0].get<float>(), m["size"][1].get<float>(), m["size"][2].get<float>());
    s.radius = m.value("radius", 0.0f);
    s.height = m.value("height", 0.0f);
    s.tube = m.value("tube", 0.0f);
    std::ifstream in(assets + "/" + c.at("material").get<std::string>() + ".json");
    if (!in) throw std::runtime_error("cannot read the material of " + path);
    json mat = json::parse(in);
    s.surface.color = vec3(mat["color"][0].get<float>(), mat["color"][1].get<float>(), mat["color"][2].get<float>());
    s.surface.smoothness = mat.value("smoothness", 0.3f);
    s.surface.metallic = mat.value("metallic", 0.0f);
    return s;
  }
  throw std::runtime_error("scenes/board.json: " + path + " has no mesh");
}

// A horizontal bar, `scale` pixels per world unit, centred.
void BarIcon(Canvas& cv, const Shape& s) {
  Tile(cv);
  const vec2 c(cv.w / 2.0f, cv.h / 2.0f);
  const float W = float(cv.w);
  float len, thick, round;
  if (s.kind == "box") {
    len = s.size.x, thick = s.size.y, round = 0.02f;
  } else {
    // A round bar lies on its side here: its height becomes the drawn length and its diameter the
    // thickness.
    len = s.height, thick = s.radius * 2, round = s.kind == "capsule" ? s.radius : 0.01f;
  }
  // 3.2 world units fill 84% of the width, so a 160 pixel icon has 42 pixels per unit. A bar 0.1
  // thick then gets a half height of 0.1 * 42 * 1.5 = 6.3 pixels; thinner ones are held at 6 so
  // they stay visible.
  const float scale = W * 0.84f / 3.2f;
  // Thickness is drawn three times as strong as on the board, so the skins read as icons.
  vec2 half(len * scale / 2, std::max(thick * scale * 1.5f, 6.0f));
  cv.Layer(Shadow(c + vec2(0, half.y + 10), vec2(half.x, 9), 0.22f));
  // Two heads hanging from the bar show it as the ropes' anchor.
  for (int k = 0; k < 2; ++k) {
    // The ropes are painted before the bar, so the bar covers them wherever they meet.
    vec2 hc = c + vec2((k ? 0.3f : -0.3f) * scale, half.y + 8);
    auto rc = uiart::kRopeColors[static_cast<std::size_t>(k)];
    // The pattern is an explicit empty object, since a default-constructed json is null and
    // value() would throw on it.
    RopeLook plain{"rope_plain", json::object(), 0.25f, 0};
    RopeStrand(cv, plain, vec3(rc.r, rc.g, rc.b), hc, hc + vec2(0, 12), hc + vec2(0, 24), hc + vec2(k ? 10.f : -10.f, W * 0.32f), W * 0.035f);
  }
  const bool flat = s.kind == "box";
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, c, half, std::min(round * scale, half.y));
    float cover = Cover(d);
    if (cover <= 0) return vec4(0);
    // Image y grows downwards, so ny is -1 at the top edge and 1 at the bottom, and a normal with
    // negative y faces up.
    float ny = std::clamp((p.y - c.y) / half.y, -1.0f, 1.0f);
    vec3 n;
    if (flat) {
      // A box: a lit top face band, then the front face.
      n = ny < -0.55f ? glm::normalize(vec3(0, -0.8f, 0.6f)) : vec3(0, 0.1f, 1);
    } else {
      // Treats the height of the bar as a half circle, which makes it look round. The max() keeps
      // rounding from taking the root of a negative number.
      n = glm::normalize(vec3(0, ny, std::sqrt(std::max(0.0f, 1 - ny * ny))));
    }
    // Capsule and cylinder ends curve away.
    float nx = std::clamp((std::abs(p.x - c.x) - (half.x - half.y)) / half.y, 0.0f, 1.0f);
    // nx stays 0 along the bar and rises to 1 over the last half.y pixels at each end. Only a
    // capsule turns its normal outwards there; a cylinder keeps the shading of its middle.
    if (!flat && s.kind == "capsule") n = glm::normalize(n + vec3((p.x > c.x ? 1 : -1) * nx, 0, 0));
    vec3 col = Lit(s.surface, n);
    // A metal bar mirrors the room: a light band above, a darker one below.
    if (s.surface.metallic > 0.5f) col *= 0.85f + 0.3f * Smooth(0.2f, -0.6f, ny);
    return Pre(glm::min(col, vec3(1)), cover);
  });
}

void PinIcon(Canvas& cv, const Shape& s) {
  Tile(cv);
  const float W = float(cv.w);
  const vec2 c(W / 2, W * 0.40f);
  // The pin takes its rope's colour on the board; the icon shows it on the first rope.
  auto rc = uiart::kRopeColors[0];
  // A copy, so only the colour is replaced: smoothness and metallic still come from the skin's
  // material and keep the skins distinct.
  Surface surf = s.surface;
  surf.color = vec3(rc.r, rc.g, rc.b);
  // Pixels per world unit, 336 at a width of 160, much larger than in BarIcon() because a pin is
  // small: a sphere of radius 0.1 becomes 33.6 pixels.
  const float scale = W * 2.1f;
  // The end's stem under the pin.
  cv.Layer(Shadow(vec2(W / 2, W * 0.83f), vec2(W * 0.22f, W * 0.05f), 0.22f));
  // The stem goes down first, so a pin reaching below the stem's top edge at 0.56 W overlaps it
  // and seems to sit on it.
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, vec2(W / 2, W * 0.70f), vec2(W * 0.055f, W * 0.14f), W * 0.05f);
    float nx = std::clamp((p.x - W / 2) / (W * 0.055f), -1.0f, 1.0f);
    vec3 col = Lit({vec3(0.93f, 0.92f, 0.9f), 0.4f, 0}, glm::normalize(vec3(nx, 0, std::sqrt(std::max(0.0f, 1 - nx * nx)))));
    return Pre(col, Cover(d));
  });
  cv.Layer([&](vec2 p) {
    // Starts far outside any shape, so a kind without a branch below adds nothing over the tile
    // and stem.
    float d = 1e9f;
    vec3 n(0, 0, 1);
    vec2 q = p - c;
    if (s.kind == "sphere") {
      float r = s.radius * scale;
      d = glm::length(q) - r;
      vec2 u = q / r;
      // Rebuilds the sphere's normal from the flat offset. Soft edge pixels can have a length
      // above 1, hence the max() before the root.
      n = vec3(u, std::sqrt(std::max(0.0f, 1 - glm::dot(u, u))));
    } else if (s.kind == "cone") {
      float r = s.radius * scale, h = s.height * scale;
      // A cone seen from the side is a triangle with its point up. The normal below is spread over
      // the base width at every height, with a fixed upward tilt.
      d = SdTriangle(p, c + vec2(0, -h / 2), c + vec2(r, h / 2), c + vec2(-r, h / 2));
      float nx = std::clamp(q.x / r, -1.0f, 1.0f);
      n = glm::normalize(vec3(nx, -0.45f, std::sqrt(std::max(0.0f, 1 - nx * nx))));
    } else if (s.kind == "box") {
      float h = s.size.x * scale / 2;
      // Seen a little from above: top face and front face.
      float top = h * 0.45f;
      // The two faces meet without a gap. For h = 40, top is 18: the top face covers -40 to -22
      // around the centre and the front face -22 to 40. Whichever is nearer sets the normal.
      float dFront = SdRoundBox(p, c + vec2(0, top / 2), vec2(h, h - top / 2), 3);
      float dTop = SdRoundBox(p, c + vec2(0, -h + top / 2), vec2(h, top / 2), 3);
      d = std::min(dFront, dTop);
      n = dTop < dFront ? glm::normalize(vec3(0, -0.9f, 0.45f)) : vec3(0, 0.1f, 1);
    } else if (s.kind == "torus") {
      float R = s.radius * scale, t = s.tube * scale;
      // A ring seen face on: the distance to the circle of radius R, less the tube's thickness.
      // `across` then runs from -1 at the inner edge to 1 at the outer one.
      d = std::abs(glm::length(q) - R) - t;
      float across = std::clamp((glm::length(q) - R) / t, -1.0f, 1.0f);
      // The exact centre has no direction, and dividing by its zero length would spoil the normal,
      // so any unit vector serves there.
      vec2 radial = glm::length(q) > 0 ? q / glm::length(q) : vec2(0, 1);
      n = glm::normalize(vec3(radial * across, std::sqrt(std::max(0.0f, 1 - across * across))));
    } else if (s.kind == "capsule") {
      float r = s.radius * scale, h = s.height * scale / 2;
      float t;
      // The segment is shortened by r at both ends because the height includes the round caps: h =
      // 33.6 and r = 16.8 give a segment from -16.8 to 16.8. `axis` is the nearest point on it, so
      // the normal is right on the caps too. The height must be at least twice the radius.
      d = SdSegment(p, c + vec2(0, -h + r), c + vec2(0, h - r), r, &t);
      vec2 axis = c + vec2(0, -h + r) + vec2(0, 2 * (h - r)) * t;
      vec2 u = (p - axis) / r;
      n = vec3(u, std::sqrt(std::max(0.0f, 1 - glm::dot(u, u))));
    }
    float cover = Cover(d);
    if (cover <= 0) return vec4(0);
    vec3 col = Lit(surf, glm::normalize(n));
    return Pre(glm::min(col, vec3(1)), cover);
  });
}

// ---- shared pieces
void Coin(Canvas& cv, vec2 c, float r) {
  cv.Layer([=](vec2 p) {
    float d = SdCircle(p, c, r);
    vec2 u = (p - c) / r;
    float ring = glm::length(u);
    vec3 gold = glm::mix(vec3(1.0f, 0.86f, 0.3f), vec3(0.93f, 0.6f, 0.1f), std::clamp(u.y * 0.5f + 0.5f, 0.0f, 1.0f));
    // Darkens the outer 22% of the radius, which reads as a raised rim.
    if (ring > 0.78f) gold *= 0.85f;
    // An embossed star-ish mark in the middle.
    float mark = SdRoundBox(p, c, vec2(r * 0.16f, r * 0.42f), r * 0.12f);
    if (mark < 0) gold = glm::mix(gold, vec3(1.0f, 0.95f, 0.6f), 0.8f);
    float hl = 1.0f - Smooth(0.0f, 0.5f, glm::length(u - vec2(-0.35f, -0.4f)));
    gold += vec3(0.25f) * hl;
    return Pre(glm::min(gold, vec3(1)), Cover(d));
  });
  // An outline centred on the coin's edge. Its width is in pixels and does not scale with the
  // radius, so it weighs more on small coins.
  cv.Layer([=](vec2 p) { return Pre(vec3(0.6f, 0.35f, 0.05f), Cover(std::abs(SdCircle(p, c, r)) - 1.2f) * 0.8f); });
}

void CoinsIcon(Canvas& cv) {
  const float W = float(cv.w);
  cv.Layer(Shadow(vec2(W / 2, W * 0.86f), vec2(W * 0.36f, W * 0.07f), 0.25f));
  Coin(cv, vec2(W * 0.36f, W * 0.58f), W * 0.24f);
  Coin(cv, vec2(W * 0.64f, W * 0.62f), W * 0.22f);
  // Painted last, so the upper coin lies over the two below it.
  Coin(cv, vec2(W * 0.5f, W * 0.4f), W * 0.26f);
}

// The radius of 0.44 leaves 3.84 pixels of margin at 64 pixels, enough for the outline outside the
// edge.
void GoldIcon(Canvas& cv) { Coin(cv, vec2(cv.w / 2.0f, cv.h / 2.0f), cv.w * 0.44f); }

void VideoIcon(Canvas& cv) {
  Tile(cv);
  const float W = float(cv.w);
  const vec2 c(W / 2, W / 2);
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, c, vec2(W * 0.3f, W * 0.22f), W * 0.07f);
    // The mix runs from 0 at the top edge to 1 at the bottom, as W * 0.44 is the full height of
    // the box.
    vec3 col = glm::mix(vec3(0.45f, 0.8f, 0.35f), vec3(0.2f, 0.6f, 0.25f), (p.y - c.y) / (W * 0.44f) + 0.5f);
    return Pre(col, Cover(d));
  });
  cv.Layer([&](vec2 p) {
    // Subtracting 2 grows the triangle by two pixels on all sides.
    float d = SdTriangle(p, c + vec2(-W * 0.08f, -W * 0.12f), c + vec2(W * 0.13f, 0), c + vec2(-W * 0.08f, W * 0.12f)) - 2;
    return Pre(vec3(1), Cover(d));
  });
}

void LockIcon(Canvas& cv) {
  Tile(cv);
  const float W = float(cv.w);
  const vec2 c(W / 2, W * 0.56f);
  cv.Layer([&](vec2 p) {
    // The shackle: a thick half ring above the body.
    vec2 q = p - (c + vec2(0, -W * 0.12f));
    float ring = std::abs(glm::length(q) - W * 0.15f) - W * 0.04f;
    if (q.y > 0) ring = std::max(ring, std::abs(q.x) - W * 0.19f);
    return Pre(vec3(0.62f, 0.6f, 0.6f), Cover(ring));
  });
  // The body must follow the shackle: its top edge is at -0.11 W from c and the ring's centre at
  // -0.12 W, so it hides the lower half of the ring.
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, c + vec2(0, W * 0.06f), vec2(W * 0.24f, W * 0.17f), W * 0.05f);
    vec3 col = glm::mix(vec3(0.8f, 0.78f, 0.76f), vec3(0.6f, 0.57f, 0.55f), (p.y - c.y) / (W * 0.3f));
    float hole = std::min(SdCircle(p, c + vec2(0, W * 0.03f), W * 0.045f),
                          SdRoundBox(p, c + vec2(0, W * 0.1f), vec2(W * 0.02f, W * 0.05f), 2));
    // The keyhole is only a change of colour; the coverage comes from the body alone, so nothing
    // shows through.
    if (hole < 0) col = vec3(0.4f, 0.38f, 0.38f);
    return Pre(col, Cover(d));
  });
}

void TickIcon(Canvas& cv) {
  const float W = float(cv.w);
  const vec2 c(W / 2, W / 2);
  cv.Layer([&](vec2 p) { return Pre(glm::mix(vec3(0.45f, 0.85f, 0.3f), vec3(0.2f, 0.65f, 0.2f), p.y / W), Cover(SdCircle(p, c, W * 0.46f))); });
  cv.Layer([&](vec2 p) {
    // Both strokes end at the same point, and min() joins them into one shape, so the corner has
    // no seam.
    float d = std::min(SdSegment(p, c + vec2(-W * 0.22f, 0), c + vec2(-W * 0.06f, W * 0.16f), W * 0.06f),
                       SdSegment(p, c + vec2(-W * 0.06f, W * 0.16f), c + vec2(W * 0.24f, -W * 0.16f), W * 0.06f));
    return Pre(vec3(1), Cover(d));
  });
}

void KeyIcon(Canvas& cv) {
  const float W = float(cv.w);
  const vec2 c(W * 0.34f, W * 0.4f);
  Surface gold{vec3(1.0f, 0.78f, 0.2f), 0.8f, 1.0f};
  cv.Layer([&](vec2 p) {
    float bow = std::abs(SdCircle(p, c, W * 0.17f)) - W * 0.07f;
    float shaft = SdSegment(p, c + vec2(W * 0.12f, W * 0.12f), vec2(W * 0.84f, W * 0.84f), W * 0.065f);
    float bit1 = SdSegment(p, vec2(W * 0.66f, W * 0.66f), vec2(W * 0.56f, W * 0.76f), W * 0.06f);
    float bit2 = SdSegment(p, vec2(W * 0.78f, W * 0.78f), vec2(W * 0.68f, W * 0.88f), W * 0.06f);
    // Bow, shaft and bits become one shape before any colouring. The outline below follows abs(d)
    // of that union, so no lines appear where the parts overlap.
    float d = std::min({bow, shaft, bit1, bit2});
    // One fixed normal lights the whole key evenly; the shading comes from the diagonal darkening
    // on the next line.
    vec3 col = Lit(gold, glm::normalize(vec3(-0.2f, -0.3f, 1.0f)));
    col = glm::mix(col, col * 0.75f, std::clamp((p.x + p.y) / (2 * W), 0.0f, 1.0f));
    float edge = Cover(std::abs(d) - 1.2f);
    col = glm::mix(col, vec3(0.55f, 0.35f, 0.05f), edge * 0.7f);
    return Pre(glm::min(col, vec3(1)), Cover(d));
  });
}

// A treasure chest, closed or open, in three-quarter front view.
void ChestIcon(Canvas& cv, bool open) {
  const float W = float(cv.w), H = float(cv.h);
  const vec2 c(W / 2, H * 0.62f);
  const vec2 body(W * 0.38f, H * 0.2f);
  cv.Layer(Shadow(vec2(W / 2, H * 0.86f), vec2(W * 0.42f, H * 0.06f), 0.28f));
  // Wood colour for a part whose upper edge is at `top`. Planks are counted from that edge, so lid
  // and body each start their own pattern: at a height of 200 a dark line of 2 pixels comes every
  // 20.
  auto wood = [&](vec2 p, float top) {
    float plank = std::fmod(std::max(0.0f, p.y - top), H * 0.1f) < 2.0f ? 0.8f : 1.0f;
    return glm::mix(vec3(0.78f, 0.45f, 0.2f), vec3(0.55f, 0.28f, 0.12f), std::clamp((p.y - top) / (H * 0.5f), 0.0f, 1.0f)) * plank;
  };
  if (open) {
    // The lid stands up behind the body; gold and light spill out.
    cv.Layer([&](vec2 p) {
      float d = SdRoundBox(p, c + vec2(0, -body.y - H * 0.16f), vec2(body.x * 0.96f, H * 0.15f), W * 0.05f);
      return Pre(wood(p, c.y - body.y - H * 0.31f) * 0.8f, Cover(d));
    });
    cv.Layer([&](vec2 p) {
      float d = SdRoundBox(p, c + vec2(0, -body.y + 2), vec2(body.x * 0.9f, H * 0.05f), W * 0.04f);
      return Pre(vec3(1.0f, 0.85f, 0.3f), Cover(d));
    });
    // The coins are painted before the body, which hides their lower part. At 200 pixels the body
    // starts at y = 84 and this coin spans 66 to 94, so it seems to stand inside.
    Coin(cv, c + vec2(-W * 0.14f, -body.y - H * 0.02f), W * 0.07f);
    Coin(cv, c + vec2(W * 0.12f, -body.y - H * 0.03f), W * 0.07f);
    Coin(cv, c + vec2(0, -body.y - H * 0.06f), W * 0.075f);
  } else {
    cv.Layer([&](vec2 p) {
      // The domed lid.
      vec2 lc = c + vec2(0, -body.y);
      // A rounded box centred on the body's top edge; the max() cuts away everything below that
      // edge, leaving the upper half as the dome.
      float d = std::max(SdRoundBox(p, lc, vec2(body.x, H * 0.16f), W * 0.12f), p.y - lc.y);
      return Pre(wood(p, lc.y - H * 0.16f), Cover(d));
    });
  }
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, c, body, W * 0.04f);
    return Pre(wood(p, c.y - body.y), Cover(d));
  });
  // Gold bands and the lock plate.
  cv.Layer([&](vec2 p) {
    float bands = 1e9f;
    // On an open chest the bands are as tall as the body; on a closed one they are longer and
    // shifted up to run over the lid as well.
    for (float x : {-0.26f, 0.26f}) bands = std::min(bands, SdRoundBox(p, c + vec2(x * W, open ? 0 : -H * 0.06f), vec2(W * 0.035f, open ? body.y : body.y + H * 0.13f), 3));
    float rim = SdRoundBox(p, c + vec2(0, -body.y), vec2(body.x, H * 0.018f), 2);
    float plate = SdRoundBox(p, c + vec2(0, -body.y + H * 0.06f), vec2(W * 0.07f, H * 0.07f), W * 0.025f);
    float d = std::min({bands, rim, plate});
    vec3 col = glm::mix(vec3(1.0f, 0.88f, 0.4f), vec3(0.85f, 0.6f, 0.15f), std::clamp((p.y - c.y + body.y) / (2 * body.y), 0.0f, 1.0f));
    if (plate < 0 && SdCircle(p, c + vec2(0, -body.y + H * 0.05f), W * 0.018f) < 0) col = vec3(0.3f, 0.18f, 0.08f);
    return Pre(col, Cover(d));
  });
}

void GlowIcon(Canvas& cv) {
  const float W = float(cv.w);
  const vec2 c(W / 2, W / 2);
  cv.Layer([&](vec2 p) {
    vec2 q = p - c;
    float r = glm::length(q) / (W * 0.5f);
    float ang = std::atan2(q.y, q.x);
    float rays = 0.5f + 0.5f * std::cos(ang * 12.0f);
    // Twelve rays, from the cosine of twelve times the angle, plus a tighter glow in the middle.
    // On a ray the weights add up to 0.35 + 0.45 + 0.4 = 1.2, so the sum is clamped before 0.85
    // caps the opacity.
    float a = (1.0f - Smooth(0.0f, 1.0f, r)) * (0.35f + 0.45f * rays) + (1.0f - Smooth(0.0f, 0.45f, r)) * 0.4f;
    return Pre(vec3(1.0f, 0.9f, 0.5f), std::clamp(a, 0.0f, 1.0f) * 0.85f);
  });
}

void GiftIcon(Canvas& cv) {
  const float W = float(cv.w);
  const vec2 c(W / 2, W * 0.6f);
  cv.Layer(Shadow(vec2(W / 2, W * 0.9f), vec2(W * 0.38f, W * 0.06f), 0.25f));
  cv.Layer([&](vec2 p) {
    float box = SdRoundBox(p, c + vec2(0, W * 0.06f), vec2(W * 0.32f, W * 0.22f), W * 0.04f);
    // The lid reaches down to -0.11 W and the box up to -0.16 W, so they overlap and no gap can
    // open between them.
    float lid = SdRoundBox(p, c + vec2(0, -W * 0.18f), vec2(W * 0.37f, W * 0.07f), W * 0.04f);
    float d = std::min(box, lid);
    vec3 col = glm::mix(vec3(0.95f, 0.35f, 0.45f), vec3(0.75f, 0.18f, 0.3f), (p.y - c.y) / (W * 0.5f) + 0.4f);
    // The ribbon depends on x alone and therefore runs unbroken over lid and box.
    if (std::abs(p.x - c.x) < W * 0.06f) col = vec3(1.0f, 0.85f, 0.35f);
    return Pre(col, Cover(d));
  });
  cv.Layer([&](vec2 p) {
    float l = std::abs(SdCircle(p, c + vec2(-W * 0.12f, -W * 0.33f), W * 0.09f)) - W * 0.035f;
    float r = std::abs(SdCircle(p, c + vec2(W * 0.12f, -W * 0.33f), W * 0.09f)) - W * 0.035f;
    return Pre(vec3(1.0f, 0.82f, 0.3f), Cover(std::min(l, r)));
  });
}

// ---- output
std::map<std::string, std::vector<unsigned char>> DrawAll(const std::string& assets) {
  // Keyed by file name without ".png", so main() goes through the images in name order, not
  // drawing order. Everything is rendered before main() writes its first file, so unreadable input
  // leaves the image folder untouched.
  std::map<std::string, std::vector<unsigned char>> out;
  auto make = [&](const std::string& name, int w, int h, const std::function<void(Canvas&)>& draw) {
    Canvas cv(w, h);
    draw(cv);
    out[name] = Png(cv);
  };
  // Input ids start at 0 and icon names at 1: Rope0.json becomes rope_1. Pins and bars are shifted
  // the same way.
  for (int id = 0; id < 5; ++id) {
    RopeLook look = LoadRopeLook(assets, id);
    make("rope_" + std::to_string(id + 1), 160, 160, [&](Canvas& cv) { RopeIcon(cv, look); });
  }
  std::ifstream sceneIn(assets + "/scenes/board.json");
  if (!sceneIn) throw std::runtime_error("cannot read scenes/board.json");
  json scene = json::parse(sceneIn);
  const auto pins = SkinPaths(scene, "HandlePin", "pins");
  const auto gangs = SkinPaths(scene, "Gang", "gangs");
  // Guards the fixed loops below against indexing past the end; further entries in either list get
  // no icon.
  if (pins.size() < 6 || gangs.size() < 7) throw std::runtime_error("scenes/board.json: fewer than 6 pin or 7 bar skins");
  for (int id = 0; id < 6; ++id) {
    Shape s = LoadShape(assets, scene, pins[static_cast<std::size_t>(id)]);
    make("pin_" + std::to_string(id + 1), 160, 160, [&](Canvas& cv) { PinIcon(cv, s); });
  }
  for (int id = 0; id < 7; ++id) {
    Shape s = LoadShape(assets, scene, gangs[static_cast<std::size_t>(id)]);
    make("gang_" + std::to_string(id + 1), 160, 160, [&](Canvas& cv) { BarIcon(cv, s); });
  }
  // The names are the file names main() writes and checks. Nothing removes old images, so renaming
  // one here leaves its former PNG in the folder.
  make("coins03", 128, 128, CoinsIcon);
  make("goldIcon", 64, 64, GoldIcon);
  make("videoIcon", 160, 160, VideoIcon);
  make("iconDefult", 160, 160, LockIcon);
  make("imgTick", 64, 64, TickIcon);
  make("keyIcon", 96, 96, KeyIcon);
  make("chestClosed", 200, 200, [](Canvas& cv) { ChestIcon(cv, false); });
  make("chestOpen", 200, 200, [](Canvas& cv) { ChestIcon(cv, true); });
  make("chestGlow", 256, 256, GlowIcon);
  make("giftIcon", 160, 160, GiftIcon);
  return out;
}

}  // namespace

// Exit codes: 0 when all went well, 1 when a check found stale images, 2 for wrong arguments or an
// error such as unreadable or malformed input.
int main(int argc, char** argv) {
  bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: snarlix_uiart [--check] ASSETS_DIR\n");
    return 2;
  }
  const std::string assets = argv[argc - 1];
  const std::string dir = assets + "/Lumo/MainPanel/images/";
  try {
    int stale = 0;
    for (const auto& [name, png] : DrawAll(assets)) {
      const std::string path = dir + name + ".png";
      if (check) {
        std::ifstream in(path, std::ios::binary);
        // A missing file reads as an empty vector, which no PNG equals, so it counts as stale.
        std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), {});
        // Compares the encoded bytes, not the pixels, so a change in the PNG encoder or its
        // settings also marks images as stale.
        if (old != png) {
          std::fprintf(stderr, "%s is not what the art recipes draw; run the uiart target\n", path.c_str());
          ++stale;
        }
        continue;
      }
      std::ofstream f(path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      if (!f) throw std::runtime_error("cannot write " + path);
    }
    return stale ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "snarlix_uiart: %s\n", e.what());
    return 2;
  }
}
