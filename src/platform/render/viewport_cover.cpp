#include "platform/render/viewport_cover.h"

#include <algorithm>
#include <cmath>

namespace plat::render {

namespace {
using Polygon = std::vector<glm::vec2>;

// Twice the signed area of (a, b, p): positive when p lies left of a-b.
float Side(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

float Area(const Polygon& p) {
  float twice = 0.0f;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const glm::vec2& a = p[i];
    const glm::vec2& b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) * 0.5f;
}

// Into `out`: the part of the convex polygon on one side of the line a-b (left when `left`), by
// Sutherland-Hodgman.
void Clip(const Polygon& poly, const glm::vec2& a, const glm::vec2& b, bool left, Polygon& out) {
  out.clear();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2& p = poly[i];
    const glm::vec2& q = poly[(i + 1) % poly.size()];
    const float sp = left ? Side(a, b, p) : -Side(a, b, p);
    const float sq = left ? Side(a, b, q) : -Side(a, b, q);
    if (sp >= 0.0f) out.push_back(p);
    if ((sp >= 0.0f) != (sq >= 0.0f)) out.push_back(p + (q - p) * (sp / (sp - sq)));
  }
}
}  // namespace

std::optional<ScreenQuad> ProjectQuad(const glm::mat4& clipFromLocal, const std::array<glm::vec3, 4>& corners,
                                      const std::array<std::uint32_t, 6>& triangles) {
  std::array<glm::vec2, 4> ndc{};
  for (std::size_t i = 0; i < 4; ++i) {
    const glm::vec4 c = clipFromLocal * glm::vec4(corners[i], 1.0f);
    // Inside the depth range at every vertex means inside it everywhere in between (depth is
    // linear across a flat triangle on the screen): no part is clipped away.
    if (c.w <= 0.0f || c.z < -c.w || c.z > c.w * 0.9999f) return std::nullopt;
    ndc[i] = glm::vec2(c) / c.w;
  }
  // The two triangles must share an edge (s0, s1), their other corners o0 and o1 making the quad
  // s0, o0, s1, o1, which must be convex.
  for (std::uint32_t t : triangles)
    if (t >= 4) return std::nullopt;
  const std::uint32_t* first = triangles.data();
  const std::uint32_t* second = triangles.data() + 3;
  std::array<std::uint32_t, 3> shared{}, other{};
  std::size_t sharedCount = 0, otherCount = 0;
  for (int i = 0; i < 3; ++i)
    if (std::find(second, second + 3, first[i]) != second + 3 &&
        std::find(shared.begin(), shared.begin() + sharedCount, first[i]) == shared.begin() + sharedCount)
      shared[sharedCount++] = first[i];
  if (sharedCount != 2) return std::nullopt;
  for (const std::uint32_t* tri : {first, second})
    for (int i = 0; i < 3; ++i)
      if (tri[i] != shared[0] && tri[i] != shared[1]) {
        if (otherCount == other.size()) return std::nullopt;
        other[otherCount++] = tri[i];
      }
  if (otherCount != 2 || other[0] == other[1]) return std::nullopt;
  ScreenQuad quad = {ndc[shared[0]], ndc[other[0]], ndc[shared[1]], ndc[other[1]]};
  float turn = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float s = Side(quad[i], quad[(i + 1) % 4], quad[(i + 2) % 4]);
    if (s == 0.0f || (turn != 0.0f && (s > 0.0f) != (turn > 0.0f))) return std::nullopt;
    turn = s;
  }
  if (turn < 0.0f) std::swap(quad[1], quad[3]);  // counter-clockwise
  return quad;
}

bool QuadsCoverViewport(const std::vector<ScreenQuad>& quads) {
  ViewportCover cover;
  return cover.Covered(quads);
}

bool ViewportCover::Covered(const std::vector<ScreenQuad>& quads) {
  // What no quad covered yet, as convex pieces: each quad takes itself out of every piece, which
  // leaves the parts outside its edges (each again convex).
  points_.assign({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  open_.assign(1, Piece{0, 4});
  // A piece this small (in NDC units, a tiny fraction of a pixel) is rounding, not a gap.
  const float kNoArea = 1e-9f;
  for (const ScreenQuad& q : quads) {
    nextPoints_.clear();
    next_.clear();
    for (const Piece& p : open_) {
      piece_.assign(points_.begin() + static_cast<std::ptrdiff_t>(p.first),
                    points_.begin() + static_cast<std::ptrdiff_t>(p.first + p.count));
      for (int i = 0; i < 4 && !piece_.empty(); ++i) {
        Clip(piece_, q[i], q[(i + 1) % 4], false, outside_);
        if (outside_.size() >= 3 && Area(outside_) > kNoArea) {
          next_.push_back(Piece{nextPoints_.size(), outside_.size()});
          nextPoints_.insert(nextPoints_.end(), outside_.begin(), outside_.end());
        }
        Clip(piece_, q[i], q[(i + 1) % 4], true, inside_);
        piece_.swap(inside_);
      }
    }
    points_.swap(nextPoints_);
    open_.swap(next_);
    if (open_.empty()) return true;
  }
  return open_.empty();
}

}  // namespace plat::render
