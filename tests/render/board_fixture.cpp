/*
 * Builds a fixed, repeatable board scene and UI that render tests can draw and then probe pixel by
 * pixel. The control points kept for each rope feed both its tube mesh and RopePoint, so a test
 * can work out where on screen a rope must appear. BoardFixture adds particles and UI commands
 * around the Board, and FrameIn hands the renderer pointers into the fixture, which must therefore
 * outlive the frame input. Nothing here reads a clock: the burst has a set seed and is stepped by
 * hand, so a picture can be compared with a stored one.
 */
#include "board_fixture.h"

#include <cmath>

#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <glm/gtc/constants.hpp>

#include "platform/engine/resources.h"
#include "platform/pool/particle_burst.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

namespace snarlix_test {

// The index is the rope number throughout: colour, look, head, end and control points of rope i
// belong together. Tests tell the ropes apart by hue, so the four hues must stay clearly
// different.
const glm::vec4 Board::kRopeColors[kRopes] = {
    {250 / 255.f, 129 / 255.f, 18 / 255.f, 1}, {254 / 255.f, 195 / 255.f, 51 / 255.f, 1},
    {52 / 255.f, 255 / 255.f, 255 / 255.f, 1}, {250 / 255.f, 21 / 255.f, 0, 1}};
const char* const Board::kRopeLooks[kRopes] = {"rope_plain", "rope_striped", "rope_braided", "rope_dotted"};

namespace {
using plat::GameObject;
using plat::Mesh;
using plat::MeshRenderer;

GameObject& Add(plat::Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 pos, glm::vec4 color,
                const char* look = "standard", float smoothness = 0.35f) {
  GameObject& o = scene.CreateObject(name);
  o.transform().SetPosition(pos);
  auto* r = o.AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->material.look = look;
  r->material.SetColor(color);
  r->material.SetFloat("_Smoothness", smoothness);
  return o;
}

// Cubic Bernstein form: t = 0 gives p[0], t = 1 gives p[3], and the two middle points only pull
// the curve. `p` must hold at least four points; the size is not checked.
glm::vec3 Bezier(const std::vector<glm::vec3>& p, float t) {
  float u = 1 - t;
  return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

// A tube along the curve with the rope builder's uv: u around (0..1), v along in circumferences.
std::shared_ptr<Mesh> Tube(const std::vector<glm::vec3>& ctrl, float radius, int rings = 64, int sides = 14) {
  auto m = std::make_shared<Mesh>();
  float along = 0;
  glm::vec3 prev = Bezier(ctrl, 0);
  // Starting direction for the ring frame. It must not be parallel to the curve's first tangent,
  // or the projection below leaves a zero vector to normalize; the ropes leave their heads along
  // (0, -1.3, -0.5), at right angles to it.
  glm::vec3 normal(1, 0, 0);
  for (int i = 0; i <= rings; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rings);
    glm::vec3 c = Bezier(ctrl, t);
    // Central difference, clamped to the curve: at t = 0 it spans 0 to 0.01, at t = 1 it spans
    // 0.99 to 1, so the end rings get a usable tangent too.
    glm::vec3 tan = glm::normalize(Bezier(ctrl, std::min(1.0f, t + 0.01f)) - Bezier(ctrl, std::max(0.0f, t - 0.01f)));
    along += glm::length(c - prev);
    prev = c;
    // Reusing the previous ring's normal keeps neighbouring rings from twisting against each
    // other, which would shear the rope's pattern.
    normal = glm::normalize(normal - tan * glm::dot(normal, tan));  // parallel transport
    glm::vec3 bin = glm::cross(tan, normal);
    // One vertex more than there are sides: the last sits on the first but has u = 1 instead of 0,
    // so the texture does not run backwards across the seam.
    for (int s = 0; s <= sides; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
      glm::vec3 n = normal * std::cos(a) + bin * std::sin(a);
      // For radius 0.075 the circumference is about 0.471, so v reaches 2 after about 0.942 units
      // of rope.
      m->vertices.push_back({c + n * radius, n, {static_cast<float>(s) / static_cast<float>(sides), along / (glm::two_pi<float>() * radius)}});
    }
  }
  auto stride = static_cast<std::uint32_t>(sides + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
      // `a` and `b` are the same side on neighbouring rings; with 14 sides the stride is 15, so r
      // = 1, s = 2 gives a = 17 and b = 32. Two triangles fill each quad.
      std::uint32_t a = r * stride + s, b = a + stride;
      m->indices.insert(m->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  return m;
}
}  // namespace

Board::Board(plat::Scene& scene) {
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 9.5f, -5.4f});
  cam.transform().SetEulerAngles({58, 0, 0});
  camera = cam.AddComponent<plat::Camera>();
  camera->fieldOfView = 40;

  Add(scene, "plan", Mesh::Plane({7.6f, 8.4f}), {0, 0, 0.7f}, {0.86f, 0.85f, 0.90f, 1}, "floor", 0.1f);
  const float px[4] = {-2.1f, -0.7f, 0.7f, 2.1f}, pz[2] = {-1.6f, 0.0f};
  for (float z : pz)
    for (float x : px) {
      Add(scene, "Point", Mesh::Cylinder(0.32f, 0.04f), {x, 0.02f, z}, {0.58f, 0.62f, 0.78f, 1});
      Add(scene, "Ring", Mesh::Cylinder(0.24f, 0.05f), {x, 0.025f, z}, {0.80f, 0.83f, 0.93f, 1});
    }
  Add(scene, "Gang", Mesh::Box({3.0f, 0.22f, 0.26f}), {0, 2.0f, 2.6f}, {0.86f, 0.64f, 0.40f, 1}, "standard", 0.55f);
  for (float x : {-1.6f, 1.6f}) Add(scene, "Post", Mesh::Cylinder(0.08f, 2.0f), {x, 1.0f, 2.6f}, {0.80f, 0.60f, 0.40f, 1});

  const float headX[kRopes] = {-0.9f, -0.3f, 0.3f, 0.9f};
  // Each end stands on one of the floor points above. The order makes ropes cross: the leftmost
  // head runs to x = 0.7 and the rightmost to x = -0.7.
  const glm::vec3 endPos[kRopes] = {{0.7f, 0.16f, -1.6f}, {-2.1f, 0.16f, 0.0f}, {2.1f, 0.16f, 0.0f}, {-0.7f, 0.16f, -1.6f}};
  for (int i = 0; i < kRopes; ++i) {
    glm::vec3 head(headX[i], 1.84f, 2.6f);
    ropeControl[i] = {head, head + glm::vec3(0, -1.3f, -0.5f), endPos[i] + glm::vec3(0, 0.25f, 1.2f), endPos[i]};
    // The tube's vertices are already in world space, so the object stays at the origin; any other
    // position would shift the mesh away from what RopePoint returns.
    GameObject& rope = Add(scene, "Rope", Tube(ropeControl[i], 0.075f), {0, 0, 0}, kRopeColors[i], kRopeLooks[i], 0.45f);
    // Names count from 1 (rope index 0 is "Rope1"), and tests look the ropes up by them.
    rope.SetName("Rope" + std::to_string(i + 1));
    Add(scene, "Head", Mesh::Sphere(0.13f), head, kRopeColors[i], "standard", 0.6f);
    GameObject& end = Add(scene, "End", Mesh::Cylinder(0.17f, 0.32f), endPos[i], kRopeColors[i], "standard", 0.5f);
    GameObject& glow = Add(scene, "1", Mesh::Sphere(0.11f), endPos[i] + glm::vec3(0, 0.2f, 0), kRopeColors[i], "standard", 0.7f);
    glow.GetComponent<MeshRenderer>()->material.SetColor("_EmissionColor", kRopeColors[i]);
    (void)end;
  }
  // A burst as the effect pool spawns them (the reel-in puff at a head), stepped to mid-flight.
  GameObject& fx = scene.CreateObject("effect_shoujianshe");
  fx.transform().SetPosition({-0.9f, 1.9f, 2.4f});
  auto* burst = fx.AddComponent<plat::ParticleBurst>();
  burst->count = 40;
  burst->speed = 1.6f;
  burst->drag = 2.0f;
  burst->lifetime = 1.0f;
  burst->startSize = 0.14f;
  burst->endSize = 0.04f;
  burst->startColor = {1.0f, 0.75f, 0.4f, 1.0f};
  burst->endColor = {1.0f, 0.5f, 0.2f, 0.0f};
  burst->seed = 5;
  burst->Restart();
  // Twelve steps of 1/60 s bring the burst to 0.2 s of its 1 s lifetime.
  for (int i = 0; i < 12; ++i) burst->Step(1.0f / 60.0f);
}

// `particles` is left for the caller to set.
plat::render::FrameInput BoardFixture::FrameIn(const plat::render::Window& window) const {
  plat::render::FrameInput in;
  in.scene = &scene;
  in.camera = camera;
  in.ui = &ui;
  in.drawableWidth = window.DrawableWidth();
  in.drawableHeight = window.DrawableHeight();
  in.viewport = window.GameArea();
  return in;
}

BoardFixture::BoardFixture(int width, int height) : engine(plat::EngineDef{width, height}) {
  for (int k = 0; k < 24; ++k) {
    float a = glm::two_pi<float>() * static_cast<float>(k) / 24.0f;
    // k % 3 cycles the radius through 0.25, 0.425 and 0.6, while the angle advances 15 degrees per
    // particle.
    float r = 0.25f + 0.35f * static_cast<float>(k % 3) / 2.0f;
    particles.push_back({glm::vec3(2.1f + r * std::cos(a), 0.5f + 0.3f * std::sin(a * 3.0f), r * std::sin(a)), 0.16f,
                         glm::vec4(1.0f, 0.85f, 0.35f, 0.9f)});
  }

  ui.screenWidth = width;
  ui.screenHeight = height;
  plat::gui::DrawCommand shadow;
  shadow.rect = {buttonRect.x + 4, buttonRect.y + 8, buttonRect.w, buttonRect.h};
  shadow.clip = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  shadow.radius = 48;
  shadow.fill0 = {0.1f, 0.2f, 0.3f, 0.35f};
  shadow.blur = 10;
  ui.commands.push_back(shadow);
  // Copying the shadow carries over its clip and corner radius; 48 is half the button's height,
  // which rounds its ends fully. The blur has to be reset, and the button is pushed second to lie
  // over its shadow.
  plat::gui::DrawCommand button = shadow;
  button.rect = buttonRect;
  button.blur = 0;
  button.fill0 = {1.0f, 0.83f, 0.35f, 1};
  button.fill1 = {0.98f, 0.58f, 0.20f, 1};
  button.gradient = plat::gui::Gradient::Vertical;
  button.outlineWidth = 4;
  button.outlineColor = {1, 1, 1, 1};
  ui.commands.push_back(button);
  AddText("PLAY 123", buttonRect.x + 62, buttonRect.y + 66);
}

void BoardFixture::AddText(const std::string& label, float x, float baseline) {
  auto file = plat::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  if (!file) return;  // no font: the text checks fail and say why
  const auto* data = reinterpret_cast<const unsigned char*>(file->data());
  atlas.id = 1;
  atlas.width = atlas.height = 512;
  atlas.pixels.assign(512 * 512, 0);
  stbtt_bakedchar chars[96];
  // Bakes 96 characters from code 32, so codes 32 to 127, at 48 pixels high. The file is a font
  // collection, hence the offset lookup for its first font.
  stbtt_BakeFontBitmap(data, stbtt_GetFontOffsetForIndex(data, 0), 48.0f, atlas.pixels.data(), 512, 512, 32, 96, chars);
  plat::gui::DrawCommand cmd;
  cmd.kind = plat::gui::DrawKind::Glyph;
  cmd.atlas = &atlas;
  cmd.clip = {0, 0, static_cast<float>(ui.screenWidth), static_cast<float>(ui.screenHeight)};
  // Glyphs of every label share one list; a command owns the range from here to the count taken
  // after the loop.
  cmd.firstGlyph = static_cast<std::uint32_t>(ui.glyphs.size());
  float px = x, py = baseline;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (char ch : label) {
    // Where char is signed, bytes above 127 are negative and fail the first test; where it is
    // unsigned, the second catches them.
    if (ch < 32 || static_cast<unsigned char>(ch) >= 128) continue;
    stbtt_aligned_quad q;
    stbtt_GetBakedQuad(chars, 512, 512, ch - 32, &px, &py, &q, 1);
    // A space has an empty quad: the call above has already moved the pen, so it is skipped
    // without losing the gap. "PLAY 123" yields seven glyphs.
    if (q.x1 <= q.x0) continue;
    ui.glyphs.push_back({{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, {q.s0, q.t0, q.s1, q.t1}, {0.12f, 0.20f, 0.45f, 1}});
    x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0), x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
  }
  cmd.glyphCount = static_cast<std::uint32_t>(ui.glyphs.size()) - cmd.firstGlyph;
  textRect = {x0, y0, x1 - x0, y1 - y0};
  ui.commands.push_back(cmd);
}

glm::vec3 Board::RopePoint(int rope, float t) const { return Bezier(ropeControl[rope], t); }

}  // namespace snarlix_test
