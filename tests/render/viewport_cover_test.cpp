#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/viewport_cover.h"

using namespace plat::render;

namespace {
// A camera at the origin looking down -z, as the game's (40 degrees, 750 x 1334).
const glm::mat4 kProj = glm::perspective(glm::radians(40.0f), 750.0f / 1334.0f, 0.3f, 100.0f);
const std::array<std::uint32_t, 6> kSplit = {0, 1, 2, 0, 2, 3};

// An upright rectangle from (x0, y0) to (x1, y1) at depth z.
std::array<glm::vec3, 4> Rect(float x0, float y0, float x1, float y1, float z) {
  return {glm::vec3(x0, y0, z), glm::vec3(x1, y0, z), glm::vec3(x1, y1, z), glm::vec3(x0, y1, z)};
}
}  // namespace

// The sky behind the scene may go undrawn only when flat quads fill the whole view short of the
// far plane: one large backdrop, or a backdrop and a floor that together leave no gap.
TEST(ViewportCoverTest, OnlyQuadsThatFillTheViewInsideTheDepthRangeHideTheSky) {
  const struct {
    const char* what;
    std::vector<std::pair<std::array<glm::vec3, 4>, std::array<std::uint32_t, 6>>> quads;
    bool covers;
  } cases[] = {
      {"a large backdrop", {{Rect(-20, -20, 20, 20, -15), kSplit}}, true},
      {"split on the other diagonal", {{Rect(-20, -20, 20, 20, -15), {0, 1, 3, 1, 2, 3}}}, true},
      {"a small plane", {{Rect(-2, -2, 2, 2, -15), kSplit}}, false},
      {"large but off to the side", {{Rect(5, -20, 45, 20, -15), kSplit}}, false},
      {"beyond the far plane", {{Rect(-500, -500, 500, 500, -150), kSplit}}, false},
      {"behind the eye", {{Rect(-20, -20, 20, 20, 15), kSplit}}, false},
      {"two triangles that are not a quad", {{Rect(-20, -20, 20, 20, -15), {0, 1, 2, 0, 1, 2}}}, false},
      {"a bow tie (corners out of order)",
       {{{glm::vec3(-20, -20, -15), glm::vec3(20, 20, -15), glm::vec3(20, -20, -15), glm::vec3(-20, 20, -15)}, kSplit}},
       false},
      {"backdrop above, floor below, overlapping",
       {{Rect(-20, -1, 20, 20, -15), kSplit}, {Rect(-20, -20, 20, 0, -14), kSplit}},
       true},
      {"backdrop above, floor below, a gap between", {{Rect(-20, 1, 20, 20, -15), kSplit}, {Rect(-20, -20, 20, 0, -14), kSplit}}, false},
  };
  // The renderer asks one ViewportCover every frame: what an earlier answer left in its working
  // memory must not change a later one, in either order.
  ViewportCover reused;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t n = 0; n < std::size(cases); ++n) {
      const auto& c = cases[pass == 0 ? n : std::size(cases) - 1 - n];
      std::vector<ScreenQuad> screen;
      for (const auto& [corners, triangles] : c.quads)
        if (auto q = ProjectQuad(kProj, corners, triangles)) screen.push_back(*q);
      EXPECT_EQ(QuadsCoverViewport(screen), c.covers) << c.what;
      EXPECT_EQ(reused.Covered(screen), c.covers) << c.what << " (reused, pass " << pass << ")";
    }
}
