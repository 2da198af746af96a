// Whether flat quads (the backdrop, the floor) together hide the whole viewport: then nothing
// behind them shows, and the sky behind the scene need not be drawn at all (a software
// rasteriser would still depth-test every pixel of it, and compile a shader for it at start-up).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace plat::render {

// A convex quad on the screen, in normalised device coordinates, corners counter-clockwise.
using ScreenQuad = std::array<glm::vec2, 4>;

// The quad of `corners` drawn as `triangles` (two triangles, indices into `corners`) through
// `clipFromLocal`, when it is a convex quad lying wholly between the near plane and (short of)
// the far plane, where every pixel it covers ends nearer than the sky; nothing otherwise.
std::optional<ScreenQuad> ProjectQuad(const glm::mat4& clipFromLocal, const std::array<glm::vec3, 4>& corners,
                                      const std::array<std::uint32_t, 6>& triangles);

// True when the quads together cover the viewport ([-1, 1] squared) with no gap.
bool QuadsCoverViewport(const std::vector<ScreenQuad>& quads);

// The same test with its working memory kept between calls: asked every drawn frame, it
// allocates nothing once it has seen a frame's worth of pieces.
class ViewportCover {
 public:
  bool Covered(const std::vector<ScreenQuad>& quads);

 private:
  struct Piece {
    std::size_t first, count;  // in points_ (or nextPoints_)
  };
  // What no quad covered yet, as convex pieces, and the pieces left after the next quad.
  std::vector<glm::vec2> points_, nextPoints_;
  std::vector<Piece> open_, next_;
  std::vector<glm::vec2> piece_, inside_, outside_;  // one clip's input and outputs
};

}  // namespace plat::render
