// The little rasteriser the art recipes draw with: a supersampled canvas that composites shader
// layers, signed distances of the few shapes the pictures need, the board's key light, and the
// rounded card every skin icon sits on.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace uiart {

using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr int kSs = 4;  // supersampling per axis

// A sample's colour (premultiplied alpha) at a point in picture units (0..size, y down).
using Shader = std::function<vec4(vec2)>;

struct Canvas {
  int w, h;
  std::vector<vec4> px;  // premultiplied
  Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), vec4(0)) {}

  // Composites a layer over the canvas: the shader is asked at every subsample.
  void Layer(const Shader& shade) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        vec4 acc(0);
        for (int sy = 0; sy < kSs; ++sy)
          for (int sx = 0; sx < kSs; ++sx)
            acc += shade(vec2(x + (sx + 0.5f) / kSs, y + (sy + 0.5f) / kSs));
        acc /= float(kSs * kSs);
        vec4& d = px[static_cast<std::size_t>(y * w + x)];
        d = acc + d * (1.0f - acc.a);
      }
  }

  // RGBA8, straight alpha, rows top to bottom.
  std::vector<unsigned char> Rgba8() const {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); ++i) {
      vec4 p = px[i];
      vec3 c = p.a > 0 ? vec3(p) / p.a : vec3(0);
      float ch[4] = {c.r, c.g, c.b, p.a};
      for (int k = 0; k < 4; ++k)
        rgba[i * 4 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255.0f));
    }
    return rgba;
  }
};

inline vec4 Pre(vec3 c, float a) { return vec4(c * a, a); }
inline float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }  // d in pixels, inside < 0
inline float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ---- signed distances (pixels)
inline float SdCircle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }
inline float SdRoundBox(vec2 p, vec2 c, vec2 half, float r) {
  vec2 q = glm::abs(p - c) - half + vec2(r);
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float SdSegment(vec2 p, vec2 a, vec2 b, float r, float* t = nullptr) {
  vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  if (t) *t = h;
  return glm::length(pa - ba * h) - r;
}
inline float SdTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
  vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
  vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
  float s = e0.x * e2.y - e0.y * e2.x > 0 ? 1.0f : -1.0f;
  vec2 d = glm::min(glm::min(vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                             vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                    vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}

// ---- lighting: one key light from the upper left, as the board's
struct Surface {
  vec3 color;
  float smoothness = 0.3f;
  float metallic = 0;
};
inline vec3 Lit(const Surface& s, vec3 n) {
  const vec3 light = glm::normalize(vec3(-0.45f, -0.65f, 0.6f));  // y down in pictures
  const vec3 view(0, 0, 1);
  float diff = std::max(glm::dot(n, light), 0.0f);
  vec3 h = glm::normalize(light + view);
  float power = 4.0f + s.smoothness * s.smoothness * 120.0f;
  float specular = std::pow(std::max(glm::dot(n, h), 0.0f), power) * (0.15f + 0.85f * s.smoothness);
  vec3 base = s.color * (0.38f + 0.72f * diff) * (1.0f - 0.35f * s.metallic);
  vec3 specColor = glm::mix(vec3(1), s.color * 1.2f, s.metallic);
  return base + specColor * specular;
}

// A soft round shadow under an object.
inline Shader Shadow(vec2 c, vec2 radii, float alpha) {
  return [=](vec2 p) {
    vec2 q = (p - c) / radii;
    float d = glm::length(q);
    return vec4(0, 0, 0, alpha * (1.0f - Smooth(0.4f, 1.0f, d)));
  };
}

// ---- the icon tile every skin icon sits on: a soft rounded card
inline void Tile(Canvas& cv) {
  const vec2 c(cv.w / 2.0f, cv.h / 2.0f);
  cv.Layer([&](vec2 p) {
    float d = SdRoundBox(p, c, c - vec2(6), 26);
    float t = p.y / float(cv.h);
    vec3 col = glm::mix(vec3(0.99f, 0.97f, 0.93f), vec3(0.90f, 0.86f, 0.80f), t);
    return Pre(col, Cover(d));
  });
}

}  // namespace uiart
