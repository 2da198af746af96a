#include "tools/levelgen/rest_shape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

#include <nlohmann/json.hpp>

#include "rules/board_rules.h"

namespace levelgen {

namespace {

constexpr float kBlueprintRadius = 0.045f;
constexpr float kShortThickness = 1.5f;
constexpr float kLongThickness = 1.3f;
constexpr double kParticleSpacing = 0.06;
constexpr double kFloorParticleZ = BoardLayout::kFloorParticleZ;
constexpr int kCurveSamples = 4096;
// Room for the cursor to grow the rope to its playing length (4 short, 6 long) and a little more.
constexpr double kShortPlayLength = 4.0;
constexpr double kLongPlayLength = 6.0;
constexpr double kCapacitySlack = 1.15;

struct Vec3d {
  double x, y, z;
};

double Distance(const Vec3d& a, const Vec3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// 1 over most of the rope, falling to 0 at both ends. A high even power (8) keeps the bow nearly
// full wherever two ropes can cross (a crossing lies between about 30% and 90% of the height),
// and a polynomial keeps the shapes bit-identical on every machine, unlike a sine.
double BowProfile(double t) {
  const double u = 2.0 * t - 1.0;
  const double u2 = u * u;
  const double u4 = u2 * u2;
  return 1.0 - u4 * u4;
}

double Round4(double v) {
  const double r = std::round(v * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

// Closest distance between segments p0-p1 and q0-q1 (after Ericson, Real-Time Collision
// Detection, 5.1.9), in double so the check itself adds no doubt.
double SegmentDistance(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& q0, const glm::vec3& q1) {
  const Vec3d d1{double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
  const Vec3d d2{double(q1.x) - q0.x, double(q1.y) - q0.y, double(q1.z) - q0.z};
  const Vec3d r{double(p0.x) - q0.x, double(p0.y) - q0.y, double(p0.z) - q0.z};
  auto dot = [](const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  double s = 0.0, t = 0.0;
  constexpr double kTiny = 1e-12;
  if (a <= kTiny && e <= kTiny) {
    s = t = 0.0;
  } else if (a <= kTiny) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = dot(d1, d2);
      const double denom = a * e - b * b;
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  const Vec3d cp{p0.x + d1.x * s, p0.y + d1.y * s, p0.z + d1.z * s};
  const Vec3d cq{q0.x + d2.x * t, q0.y + d2.y * t, q0.z + d2.z * t};
  return Distance(cp, cq);
}

}  // namespace

std::string RestShapeKey::ResourcePath() const {
  return std::string("Blueprints/") + (type == 1 ? "Long" : "Short") + "/Rope" + std::to_string(rope + 1) + "/" +
         std::to_string(Number());
}

bool RestShapeKey::operator<(const RestShapeKey& o) const {
  return std::tie(type, rope, ropeCount, point, layer) < std::tie(o.type, o.rope, o.ropeCount, o.point, o.layer);
}

bool DecodeRestShape(int type, int rope, int number, RestShapeKey& key) {
  if (number < 0) return false;
  key.type = type == 1 ? 1 : 0;
  key.rope = rope;
  key.point = number % 10;
  key.layer = (number / 10) % 10;
  key.ropeCount = number / 100 + 2;
  return key.point < BoardRules::kPointCount && key.layer < kLayerCount && key.ropeCount <= BoardRules::kMaxRopes &&
         rope >= 0 && rope < key.ropeCount;
}

float RopeRadius(int type) { return kBlueprintRadius * (type == 1 ? kLongThickness : kShortThickness); }

float LayerBow(int layer) { return 0.05f + 0.26f * static_cast<float>(layer); }

plat::RopeBlueprint BuildRestShape(const RestShapeKey& key) {
  const glm::vec3 point = BoardLayout::PointPosition(key.point);
  const glm::vec3 head = BoardLayout::HeadPosition(key.rope, key.ropeCount, key.type);
  const Vec3d start{point.x, point.y + RopeRadius(key.type), kFloorParticleZ};
  // The bar depth at the four decimals the files keep, not the float's binary expansion.
  const Vec3d end{head.x, head.y, Round4(head.z)};
  const double bow = LayerBow(key.layer);
  auto curve = [&](double t) {
    return Vec3d{start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t,
                 start.z + (end.z - start.z) * t - bow * BowProfile(t)};
  };

  // Arc length table, then particles at equal arc length so the rope starts unstretched.
  std::vector<Vec3d> samples(kCurveSamples + 1);
  std::vector<double> arc(kCurveSamples + 1, 0.0);
  for (int i = 0; i <= kCurveSamples; ++i) {
    samples[std::size_t(i)] = curve(double(i) / kCurveSamples);
    if (i > 0) arc[std::size_t(i)] = arc[std::size_t(i - 1)] + Distance(samples[std::size_t(i - 1)], samples[std::size_t(i)]);
  }
  const double length = arc.back();
  const int active = std::max(2, int(std::lround(length / kParticleSpacing)) + 1);
  const double spacing = length / (active - 1);

  plat::RopeBlueprint bp;
  bp.activeCount = active;
  bp.radius = kBlueprintRadius;
  bp.spacing = static_cast<float>(spacing);
  std::size_t seg = 0;
  for (int k = 0; k < active; ++k) {
    const double want = k == active - 1 ? length : spacing * k;
    while (seg + 1 < arc.size() - 1 && arc[seg + 1] < want) ++seg;
    const double span = arc[seg + 1] - arc[seg];
    const double f = span > 0.0 ? std::clamp((want - arc[seg]) / span, 0.0, 1.0) : 0.0;
    const Vec3d& a = samples[seg];
    const Vec3d& b = samples[seg + 1];
    bp.positions.emplace_back(float(Round4(a.x + (b.x - a.x) * f)), float(Round4(a.y + (b.y - a.y) * f)),
                              float(Round4(a.z + (b.z - a.z) * f)));
  }
  // The ends exactly where the board expects them, whatever the resampling did.
  bp.positions.front() = glm::vec3(float(Round4(start.x)), float(Round4(start.y)), float(kFloorParticleZ));
  bp.positions.back() = glm::vec3(float(Round4(end.x)), float(Round4(end.y)), float(end.z));

  const double playLength = key.type == 1 ? kLongPlayLength : kShortPlayLength;
  bp.capacity = std::max(active, int(std::ceil(playLength * kCapacitySlack / spacing)) + 1);
  bp.groups = {{"end", {0}}, {"head", {active - 1}}};
  return bp;
}

std::string RestShapeJson(const plat::RopeBlueprint& bp) {
  using nlohmann::json;
  std::string out = "{\n";
  out += "  \"capacity\": " + std::to_string(bp.capacity) + ",\n";
  out += "  \"activeCount\": " + std::to_string(bp.activeCount) + ",\n";
  out += "  \"radius\": " + json(Round4(bp.radius)).dump() + ",\n";
  out += "  \"positions\": [\n";
  for (std::size_t i = 0; i < bp.positions.size(); ++i) {
    const glm::vec3& p = bp.positions[i];
    out += "    " + json::array({Round4(p.x), Round4(p.y), Round4(p.z)}).dump();
    out += i + 1 < bp.positions.size() ? ",\n" : "\n";
  }
  out += "  ],\n  \"groups\": [\n";
  for (std::size_t g = 0; g < bp.groups.size(); ++g) {
    out += "    " + json{{"name", bp.groups[g].name}, {"particles", bp.groups[g].particles}}.dump();
    out += g + 1 < bp.groups.size() ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

float MinDistance(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
  double best = 1e30;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    for (std::size_t j = 0; j + 1 < b.size(); ++j) best = std::min(best, SegmentDistance(a[i], a[i + 1], b[j], b[j + 1]));
  }
  return float(best);
}

}  // namespace levelgen
