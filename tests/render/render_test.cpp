// The renderer and the window, run for real on the offscreen video driver with Mesa's software
// rasteriser (deterministic, so pictures can be compared with a stored reference).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "board_fixture.h"
#include "platform/input/input.h"
#include "platform/pool/particle_burst.h"
#include "platform/render/frame_signature.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"

namespace {

using plat::render::Viewport;
using snarlix_test::BoardFixture;

std::string OutDir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/snarlix_render_test";
  std::filesystem::create_directories(dir);
  return dir;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  glm::vec3 At(int x, int y) const {  // y from the top
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
  }
};

float Hue(glm::vec3 c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  if (d < 1e-5f) return 0;
  float h = mx == c.r ? std::fmod((c.g - c.b) / d + 6.0f, 6.0f) : mx == c.g ? (c.b - c.r) / d + 2.0f : (c.r - c.g) / d + 4.0f;
  return h * 60.0f;
}
float Saturation(glm::vec3 c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  return mx > 0 ? (mx - mn) / mx : 0;
}
float HueDistance(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(d, 360.0f - d);
}

// Near the heads the ropes run apart, so each sample sees one rope; its hue must be the nearest
// of the four rope hues to its own. `scale`: the picture's size against the design size.
void ExpectEachRopeInItsColour(BoardFixture& board, const Picture& pic, float scale = 1.0f) {
  for (int rope = 0; rope < BoardFixture::kRopes; ++rope) {
    for (float t : {0.12f, 0.2f}) {
      glm::vec3 s = board.camera->WorldToScreenPoint(board.RopePoint(rope, t)) * scale;
      // The most saturated pixel around the sample: stripes and dots are paler than the rope.
      glm::vec3 c(0);
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
          glm::vec3 q = pic.At(static_cast<int>(s.x) + dx, pic.height - 1 - static_cast<int>(s.y) + dy);
          if (Saturation(q) > Saturation(c)) c = q;
        }
      SCOPED_TRACE("rope " + std::to_string(rope) + " t " + std::to_string(t));
      EXPECT_GT(Saturation(c), 0.35f);
      int nearest = 0;
      for (int k = 1; k < BoardFixture::kRopes; ++k)
        if (HueDistance(Hue(c), Hue(glm::vec3(snarlix_test::Board::kRopeColors[k]))) <
            HueDistance(Hue(c), Hue(glm::vec3(snarlix_test::Board::kRopeColors[nearest]))))
          nearest = k;
      EXPECT_EQ(nearest, rope) << "pixel " << c.r << "," << c.g << "," << c.b;
    }
  }
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Always the software rasteriser offscreen, also on a desktop with a GPU: the reference image
    // was made that way.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::string error;
    plat::render::WindowDef def;
    def.offscreen = true;
    window = plat::render::Window::Open(def, error);
    if (!window) GTEST_SKIP() << "no GL context can be created here: " << error;
    renderer = std::make_unique<plat::render::Renderer>();
  }

  Picture Render(BoardFixture& board, bool withUi = true, bool withParticles = true) {
    plat::render::FrameInput in = board.FrameIn(*window);
    in.particles = withParticles ? &board.particles : nullptr;
    if (!withUi) in.ui = nullptr;
    renderer->RenderFrame(in);
    Picture p;
    p.rgba = renderer->ReadPixels(p.width, p.height);
    return p;
  }

  std::unique_ptr<plat::render::Window> window;
  std::unique_ptr<plat::render::Renderer> renderer;
};

TEST_F(RenderTest, BoardShowsEachRopeInItsColourOverTheFloorWithTheUiOnTop) {
  BoardFixture board;
  Picture pic = Render(board);
  ASSERT_EQ(pic.width, 750);
  ASSERT_EQ(pic.height, 1334);
  plat::render::WritePng(OutDir() + "/board.png", pic.width, pic.height, pic.rgba);

  ExpectEachRopeInItsColour(board, pic);
  // Floor: bright and nearly grey, between the two rows of points.
  glm::vec3 f = board.camera->WorldToScreenPoint({-1.4f, 0.0f, -0.8f});
  glm::vec3 floor = pic.At(static_cast<int>(f.x), pic.height - 1 - static_cast<int>(f.y));
  EXPECT_GT(floor.r + floor.g + floor.b, 1.8f);
  EXPECT_LT(Saturation(floor), 0.25f);
  // Sky at the top: blue dominates.
  glm::vec3 sky = pic.At(375, 20);
  EXPECT_GT(sky.b, sky.r);

  // The caption's dark blue ink lies inside its box and nowhere near it without the UI.
  auto inkInText = [&](const Picture& p) {
    int ink = 0;
    for (int y = static_cast<int>(board.textRect.y); y < static_cast<int>(board.textRect.y + board.textRect.h); ++y)
      for (int x = static_cast<int>(board.textRect.x); x < static_cast<int>(board.textRect.x + board.textRect.w); ++x) {
        glm::vec3 c = p.At(x, y);
        if (c.b > c.r + 0.15f && c.r < 0.35f) ++ink;
      }
    return ink;
  };
  ASSERT_GT(board.textRect.w, 100.0f) << "the caption font (fonts-wqy-microhei) is missing";
  EXPECT_GT(inkInText(pic), 400);
  EXPECT_EQ(inkInText(Render(board, false)), 0);
  // The scene's particle burst glows over the bar; without it the same spot is darker.
  auto glowAt = [&](const Picture& p) {
    glm::vec3 c = board.camera->WorldToScreenPoint({-0.9f, 1.9f, 2.4f});
    float sum = 0;
    for (int dy = -25; dy <= 25; ++dy)
      for (int dx = -25; dx <= 25; ++dx) {
        glm::vec3 q = p.At(static_cast<int>(c.x) + dx, p.height - 1 - static_cast<int>(c.y) + dy);
        sum += q.r + q.g + q.b;
      }
    return sum;
  };
  const float withBurst = glowAt(pic);
  board.scene.Find("effect_shoujianshe")->GetComponent<plat::ParticleBurst>()->SetEnabled(false);
  EXPECT_GT(withBurst, glowAt(Render(board)) + 30.0f);

  // The button's gradient: lighter at the top than at the bottom.
  glm::vec3 top = pic.At(260, static_cast<int>(board.buttonRect.y) + 12);
  glm::vec3 bottom = pic.At(260, static_cast<int>(board.buttonRect.y + board.buttonRect.h) - 12);
  EXPECT_GT(top.g, bottom.g + 0.1f);
}

// The low path straight into the window (no kept frame) and at half scale: no multisampling,
// and still every rope in its colour over a bright floor under a blue sky.
TEST_F(RenderTest, LowPathDrawsTheSameBoardIntoTheWindowAndAtHalfScale) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE("render scale " + std::to_string(scale));
    plat::render::RendererDef def;
    def.quality = plat::render::Quality::Low;
    def.keepFrame = false;
    def.renderScale = scale;
    renderer = std::make_unique<plat::render::Renderer>(def);
    EXPECT_TRUE(renderer->LowQuality());
    BoardFixture board;
    Picture pic = Render(board);
    EXPECT_EQ(renderer->Samples(), 0);
    ASSERT_EQ(pic.width, static_cast<int>(750 * scale));
    ASSERT_EQ(pic.height, static_cast<int>(1334 * scale));
    ExpectEachRopeInItsColour(board, pic, scale);
    glm::vec3 f = board.camera->WorldToScreenPoint({-1.4f, 0.0f, -0.8f}) * scale;
    glm::vec3 floor = pic.At(static_cast<int>(f.x), pic.height - 1 - static_cast<int>(f.y));
    EXPECT_GT(floor.r + floor.g + floor.b, 1.8f);
    glm::vec3 sky = pic.At(pic.width / 2, 10);
    EXPECT_GT(sky.b, sky.r);
  }
}

// The idle window redraws exactly when the picture would change: the same input gives the same
// fingerprint, and each thing the passes read changes it.
TEST(FrameSignatureTest, ChangesWithEverythingTheFrameShowsAndOnlyThen) {
  BoardFixture board;
  plat::render::FrameInput in;
  in.scene = &board.scene;
  in.camera = board.camera;
  in.particles = &board.particles;
  in.ui = &board.ui;
  in.drawableWidth = 750;
  in.drawableHeight = 1334;
  const std::uint64_t still = plat::render::FrameSignature(in);
  EXPECT_EQ(plat::render::FrameSignature(in), still);
  plat::GameObject* rope = board.scene.Find("Rope1");
  auto* renderer = rope->GetComponent<plat::MeshRenderer>();
  const std::vector<std::pair<const char*, std::function<void(bool)>>> changes = {
      {"object moved", [&](bool on) { rope->transform().SetPosition(glm::vec3(on ? 0.01f : 0.0f, 0, 0)); }},
      {"mesh rebuilt", [&](bool) { renderer->mesh->Touch(); }},
      {"material colour", [&](bool on) { renderer->material.SetColor(on ? glm::vec4(1, 0, 0, 1) : glm::vec4(1)); }},
      {"renderer hidden", [&](bool on) { renderer->SetEnabled(!on); }},
      {"UI colour", [&](bool on) { board.ui.commands[0].fill0.a = on ? 0.5f : 1.0f; }},
      {"glyph moved", [&](bool on) { board.ui.glyphs[0].rect.x += on ? 1.0f : -1.0f; }},
      {"particle moved", [&](bool on) { board.particles.at(0).position.x += on ? 0.01f : -0.01f; }},
      {"window resized", [&](bool on) { in.drawableWidth = on ? 751 : 750; }},
  };
  for (const auto& [what, change] : changes) {
    const std::uint64_t before = plat::render::FrameSignature(in);
    change(true);
    EXPECT_NE(plat::render::FrameSignature(in), before) << what;
    change(false);
  }
}

// With the shown places, a mesh creeping by a fraction of a pixel a frame is drawn again about
// once per pixel it moved (not every frame, and not never), and never shown more than a pixel
// away from where it is, also after a frame some other change made drawn; a big step, or a mesh a
// UI holder shows at its own scale, counts at once.
TEST(FrameSignatureTest, AMeshCreepingBelowAPixelIsDrawnOncePerPixel) {
  struct Case {
    const char* what;
    float pixelsPerFrame;
    bool underHolder;
    int minDraws, maxDraws;  // of 40 frames
  };
  const Case cases[] = {
      {"a quarter pixel a frame", 0.25f, false, 8, 15},
      {"three pixels a frame", 3.0f, false, 40, 40},
      {"shown by a UI holder", 0.25f, true, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardFixture board;
    plat::render::FrameInput in;
    in.scene = &board.scene;
    in.camera = board.camera;
    in.ui = &board.ui;
    in.drawableWidth = 750;
    in.drawableHeight = 1334;
    in.viewport = {0, 0, 750, 1334};
    plat::GameObject* head = board.scene.Find("Head");
    ASSERT_NE(head, nullptr);
    if (c.underHolder) {
      plat::gui::DrawCommand graph;
      graph.kind = plat::gui::DrawKind::Graph;
      graph.object = head;
      board.ui.commands.push_back(graph);
    }
    const glm::vec3 start = head->transform().Position();
    const float pixelsPerUnit =
        glm::length(board.camera->WorldToScreenPoint(start + glm::vec3(0.01f, 0, 0)) - board.camera->WorldToScreenPoint(start)) / 0.01f;
    plat::render::ShownPlaces places;
    std::uint64_t shown = 0;
    float shownAt = 0.0f;
    int draws = 0;
    for (int frame = 1; frame <= 40; ++frame) {
      const float at = c.pixelsPerFrame * static_cast<float>(frame);
      head->transform().SetPosition(start + glm::vec3(at / pixelsPerUnit, 0, 0));
      if (frame == 10) board.ui.commands[0].fill0.a = 0.5f;  // drawn for another reason
      if (plat::render::FrameSignature(in, &places) != shown) {
        shown = places.FrameDrawn();
        shownAt = at;
        ++draws;
      }
      EXPECT_LE(at - shownAt, 1.0f) << "frame " << frame;
    }
    EXPECT_GE(draws, c.minDraws);
    EXPECT_LE(draws, c.maxDraws);
  }
}

TEST(SoftwareRendererTest, KnowsTheDriversThatShadeOnTheCpu) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SwiftShader Device (Subzero)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& [name, soft] : cases) EXPECT_EQ(plat::render::IsSoftwareRenderer(name), soft) << name;
}

TEST_F(RenderTest, UiClipsImagesAndGraphHolders) {
  BoardFixture board;
  board.ui.Clear();
  const plat::gui::Rect screen{0, 0, 750, 1334};
  // A red band clipped to its left half.
  plat::gui::DrawCommand band;
  band.rect = {0, 0, 750, 120};
  band.clip = {0, 0, 375, 1334};
  band.fill0 = {1, 0, 0, 1};
  board.ui.commands.push_back(band);
  // A 2x2 image (left column green, right column blue) tinted half transparent over white.
  plat::gui::DrawCommand white;
  white.rect = {100, 300, 200, 200};
  white.clip = screen;
  white.fill0 = {1, 1, 1, 1};
  board.ui.commands.push_back(white);
  plat::gui::Texture tex;
  tex.id = 42;
  tex.width = tex.height = 2;
  tex.pixels = {0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  plat::gui::DrawCommand image;
  image.kind = plat::gui::DrawKind::Image;
  image.rect = white.rect;
  image.clip = screen;
  image.texture = &tex;
  image.color = {1, 1, 1, 0.5f};
  board.ui.commands.push_back(image);
  // A graph holder showing a magenta ball that also stands in the camera's view: the UI shows it
  // at the holder, the board does not show it at all.
  plat::GameObject& ball = board.scene.CreateObject("ChestFx");
  ball.transform().SetPosition({0, 0.5f, -1.0f});
  auto* r = ball.AddComponent<plat::MeshRenderer>();
  r->mesh = plat::Mesh::Sphere(0.5f);
  r->material.look = "unlit";
  r->material.SetColor({1, 0, 1, 1});
  plat::gui::DrawCommand graph;
  graph.kind = plat::gui::DrawKind::Graph;
  graph.rect = {500, 700, 200, 200};
  graph.clip = graph.rect;
  graph.object = &ball;
  graph.center = {600, 800};
  graph.pixelsPerUnit = 100;
  board.ui.commands.push_back(graph);

  Picture pic = Render(board);
  plat::render::WritePng(OutDir() + "/ui.png", pic.width, pic.height, pic.rgba);
  auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.08f; };
  EXPECT_TRUE(near(pic.At(100, 60), {1, 0, 0}));
  EXPECT_FALSE(near(pic.At(600, 60), {1, 0, 0})) << "drawn outside its clip";
  EXPECT_TRUE(near(pic.At(150, 400), {0.5f, 1, 0.5f}));
  EXPECT_TRUE(near(pic.At(250, 400), {0.5f, 0.5f, 1}));
  EXPECT_TRUE(near(pic.At(600, 800), {1, 0, 1}));
  EXPECT_TRUE(near(pic.At(600, 755), {1, 0, 1}));
  EXPECT_FALSE(near(pic.At(600, 745), {1, 0, 1})) << "the ball is 100 px across, centred";
  glm::vec3 s = board.camera->WorldToScreenPoint(ball.transform().Position());
  EXPECT_FALSE(near(pic.At(static_cast<int>(s.x), pic.height - 1 - static_cast<int>(s.y)), {1, 0, 1}))
      << "an object shown in the UI is not drawn on the board";
}

TEST_F(RenderTest, WiderDrawableLetterboxesTheGame) {
  BoardFixture board;
  plat::render::FrameInput in;
  in.scene = &board.scene;
  in.camera = board.camera;
  in.ui = &board.ui;
  in.drawableWidth = 1200;
  in.drawableHeight = 1334;
  in.viewport = plat::render::FitViewport(1200, 1334, 750, 1334);
  renderer->RenderFrame(in);
  Picture pic;
  pic.rgba = renderer->ReadPixels(pic.width, pic.height);
  ASSERT_EQ(pic.width, 1200);
  const glm::vec3 bar = pic.At(20, 20);
  EXPECT_EQ(pic.At(1180, 1300), bar);
  EXPECT_LT(bar.r + bar.g + bar.b, 0.8f) << "bars are dark";
  EXPECT_GT(pic.At(600, 20).b, 0.8f) << "sky inside the game area";
  // The UI button sits in the game area, shifted by the bar's width.
  glm::vec3 button = pic.At(225 + 225 + 40, 1150 + 48);
  EXPECT_GT(button.r, 0.8f);
  EXPECT_GT(button.r, button.b + 0.3f);
}

TEST_F(RenderTest, MatchesTheReferencePicture) {
  BoardFixture board;
  Picture pic = Render(board);
  const std::string ref = std::string(SNARLIX_TEST_DIR) + "/reference/board.png";
  if (std::getenv("SNARLIX_UPDATE_REFERENCE")) {
    ASSERT_TRUE(plat::render::WritePng(ref, pic.width, pic.height, pic.rgba));
    GTEST_SKIP() << "reference rewritten: " << ref;
  }
  Picture want;
  ASSERT_TRUE(plat::render::ReadPng(ref, want.width, want.height, want.rgba)) << ref << " is missing";
  ASSERT_EQ(want.width, pic.width);
  ASSERT_EQ(want.height, pic.height);
  // llvmpipe is deterministic on one machine; small differences between Mesa versions are
  // tolerated, a changed picture is not.
  std::size_t off = 0;
  double sum = 0;
  for (std::size_t i = 0; i < pic.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(pic.rgba[i + c]) - int(want.rgba[i + c])));
    sum += d;
    if (d > 24) ++off;
  }
  const std::size_t pixels = pic.rgba.size() / 4;
  plat::render::WritePng(OutDir() + "/board_actual.png", pic.width, pic.height, pic.rgba);
  EXPECT_LT(sum / static_cast<double>(pixels), 0.5) << "see " << OutDir() << "/board_actual.png";
  EXPECT_LT(off, pixels / 2000) << "see " << OutDir() << "/board_actual.png";
}

}  // namespace

namespace {

TEST(FitViewportTest, KeepsTheDesignProportionsCentred) {
  struct Case {
    int w, h;
    Viewport want;
  } cases[] = {
      {750, 1334, {0, 0, 750, 1334}},      // the design itself
      {1500, 2668, {0, 0, 1500, 2668}},    // exact multiple
      {1920, 1080, {656, 0, 607, 1080}},   // landscape: bars left and right
      {750, 2000, {0, 333, 750, 1334}},    // taller: bars top and bottom
      {0, 1334, {0, 0, 0, 0}},             // minimised
  };
  for (const Case& c : cases) {
    Viewport v = plat::render::FitViewport(c.w, c.h, 750, 1334);
    EXPECT_EQ(v, c.want) << c.w << "x" << c.h << " -> " << v.x << "," << v.y << " " << v.width << "x" << v.height;
  }
}

// The colour-safe marks: each rope wears dark marks over its own colour (its look kept), and
// only with the material's "_SafeMark" set.
TEST_F(RenderTest, ColourSafeMarksDarkenPartOfEachRope) {
  BoardFixture board;
  // Pixels along each rope, from its head down, much darker than the rope's typical brightness.
  auto darkShare = [&](const Picture& p, int rope) {
    int dark = 0, total = 0;
    std::vector<float> lum;
    for (float t = 0.08f; t < 0.5f; t += 0.004f) {
      glm::vec3 s = board.camera->WorldToScreenPoint(board.RopePoint(rope, t));
      // The darkest of a few pixels across the rope: a mark running along it may lie off its axis.
      float l = 3.0f;
      for (int dx = -2; dx <= 2; ++dx) {
        glm::vec3 c = p.At(static_cast<int>(s.x) + dx, p.height - 1 - static_cast<int>(s.y));
        l = std::min(l, c.r + c.g + c.b);
      }
      lum.push_back(l);
    }
    std::vector<float> sorted = lum;
    std::sort(sorted.begin(), sorted.end());
    const float typical = sorted[sorted.size() * 3 / 4];
    for (float l : lum) {
      dark += l < 0.5f * typical;
      ++total;
    }
    return static_cast<float>(dark) / static_cast<float>(total);
  };
  const Picture before = Render(board, false, false);
  std::vector<plat::GameObject*> ropes;
  for (int i = 0; i < BoardFixture::kRopes; ++i) {
    auto* r = board.scene.Find("Rope" + std::to_string(i + 1));
    ASSERT_NE(r, nullptr);
    r->GetComponent<plat::MeshRenderer>()->material.SetFloat("_SafeMark", static_cast<float>(i + 1));
  }
  const Picture after = Render(board, false, false);
  plat::render::WritePng(OutDir() + "/board_colour_safe.png", after.width, after.height, after.rgba);
  for (int i = 0; i < BoardFixture::kRopes; ++i) {
    // Looks have dark grooves of their own (the braid); the mark adds clearly more.
    EXPECT_GT(darkShare(after, i), darkShare(before, i) + 0.06f) << "rope " << i << " wears its mark";
  }
}

class WindowEventTest : public RenderTest {
 protected:
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Key(SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  }
  static SDL_Event WindowEv(Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    return e;
  }
  plat::Engine engine;
  plat::Input input;
};

TEST_F(WindowEventTest, MouseAndFingerAreOnePointerWithBottomLeftOrigin) {
  window->SyncScreenSize(engine);
  EXPECT_EQ(engine.ScreenWidth(), 750);
  EXPECT_EQ(engine.ScreenHeight(), 1334);

  ASSERT_TRUE(window->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 34), input, engine));
  // SDL's copy of a touch as a mouse event must not count as a second press or move.
  window->HandleEvent(Mouse(SDL_MOUSEMOTION, 700, 700, SDL_TOUCH_MOUSEID), input, engine);
  EXPECT_TRUE(input.PointerPressed());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(100, 1300));
  window->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 110, 44), input, engine);
  EXPECT_TRUE(input.PointerReleased());
  EXPECT_FALSE(input.PointerHeld() && !input.PointerPressed());

  input.BeginFrame();
  window->HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), input, engine);
  window->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 375, 333, SDL_TOUCH_MOUSEID), input, engine);
  window->HandleEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), input, engine);  // a second finger: ignored
  EXPECT_TRUE(input.PointerPressed());
  EXPECT_NEAR(input.PointerPosition().x, 375.0f, 0.01f);
  EXPECT_NEAR(input.PointerPosition().y, 1334.0f * 0.75f, 0.01f);
  window->HandleEvent(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), input, engine);
  EXPECT_FALSE(input.PointerReleased());
  window->HandleEvent(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), input, engine);
  window->HandleEvent(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f), input, engine);
  EXPECT_TRUE(input.PointerReleased());
  EXPECT_NEAR(input.PointerPosition().x, 187.5f, 0.01f);
}

TEST_F(WindowEventTest, WheelStepsAddUpAndOnlyAMouseHovers) {
  window->SyncScreenSize(engine);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -1.0f;
  window->HandleEvent(wheel, input, engine);
  wheel.wheel.preciseY = -0.25f;  // a touchpad's small step
  window->HandleEvent(wheel, input, engine);
  EXPECT_FLOAT_EQ(input.ScrollDelta().y, -1.25f);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: the content follows the fingers
  wheel.wheel.preciseY = 1.0f;
  window->HandleEvent(wheel, input, engine);
  EXPECT_FLOAT_EQ(input.ScrollDelta().y, -2.25f);
  input.BeginFrame();
  EXPECT_EQ(input.ScrollDelta(), glm::vec2(0.0f));

  EXPECT_FALSE(input.PointerHovers());
  window->HandleEvent(Mouse(SDL_MOUSEMOTION, 100, 34), input, engine);
  EXPECT_TRUE(input.PointerHovers());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(100, 1300));
  window->HandleEvent(WindowEv(SDL_WINDOWEVENT_LEAVE), input, engine);
  EXPECT_FALSE(input.PointerHovers());
  window->HandleEvent(Mouse(SDL_MOUSEMOTION, 100, 34), input, engine);
  window->HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), input, engine);
  EXPECT_FALSE(input.PointerHovers()) << "a finger leaves no hover behind";
}

TEST_F(WindowEventTest, BackKeysPauseAndClose) {
  // Escape is the keyboard's own key (it closes windows first); Android's back key stays the back key.
  window->HandleEvent(Key(SDLK_ESCAPE), input, engine);
  EXPECT_TRUE(input.EscapeKeyDown());
  EXPECT_FALSE(input.BackKeyDown());
  input.BeginFrame();
  EXPECT_FALSE(input.EscapeKeyDown());
  window->HandleEvent(Key(SDLK_AC_BACK), input, engine);
  EXPECT_TRUE(input.BackKeyDown());
  input.BeginFrame();
  window->HandleEvent(Key(SDLK_a), input, engine);
  EXPECT_FALSE(input.BackKeyDown());

  std::vector<bool> pauses;
  struct Listener {
    std::vector<bool>* out;
    void On(bool p) { out->push_back(p); }
  } listener{&pauses};
  plat::Connection listening = engine.OnApplicationPause.Connect(&listener, &Listener::On);
  window->HandleEvent(WindowEv(SDL_WINDOWEVENT_FOCUS_LOST), input, engine);
  window->HandleEvent(WindowEv(SDL_WINDOWEVENT_MINIMIZED), input, engine);
  window->HandleEvent(WindowEv(SDL_WINDOWEVENT_RESTORED), input, engine);  // still without focus
  EXPECT_TRUE(engine.IsPaused());
  window->HandleEvent(WindowEv(SDL_WINDOWEVENT_FOCUS_GAINED), input, engine);
  EXPECT_FALSE(engine.IsPaused());
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  listening.Disconnect();

  EXPECT_FALSE(window->HandleEvent(WindowEv(SDL_WINDOWEVENT_CLOSE), input, engine));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(window->HandleEvent(quit, input, engine));
}

}  // namespace
