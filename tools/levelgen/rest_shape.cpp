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

// Cosine and sine by their series about pi (|error| < 1e-10 on [0, 2 pi]): like the bow, only
// additions and multiplications, so the wound shapes too are bit-identical on every machine.
struct CosSin {
  double c, s;
};
CosSin Turn(double phi) {
  constexpr double kPi = 3.14159265358979323846;
  const double x = phi - kPi;
  double term = 1.0, c = 0.0, s = 0.0;
  for (int n = 0; n < 26; ++n) {
    if (n % 2 == 0)
      c += (n / 2 % 2 == 0 ? term : -term);
    else
      s += ((n - 1) / 2 % 2 == 0 ? term : -term);
    term *= x / double(n + 1);
  }
  return {-c, -s};  // cos(x + pi) = -cos x, sin(x + pi) = -sin x
}

// Where along a wound rope (0 at the floor end, 1 at the head) the pair makes its one turn: the
// middle of the height, clear of the floor and the bar, where a player sees it.
constexpr double kTurnFrom = 0.25;
constexpr double kTurnTo = 0.8;
// How far the two strands of a wound pair stand apart in depth where they cross: more than two
// radii, so the shapes start apart, and enough that the crossing reads at a glance.
constexpr double kTurnDepth = 0.1;

// The pair's turn so far at t, 0 .. 2 pi, easing in and out so the strands bend smoothly.
double TurnPhase(double t) {
  constexpr double kTwoPi = 6.28318530717958647692;
  const double u = std::clamp((t - kTurnFrom) / (kTurnTo - kTurnFrom), 0.0, 1.0);
  return kTwoPi * u * u * (3.0 - 2.0 * u);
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

int RestShapeKey::Number() const {
  const int wound = partner < 0 ? 0 : 1 + partner + 4 * partnerPoint + 24 * (partnerLayer > layer) + 48 * (winding > 0);
  return point + 10 * layer + 100 * (ropeCount - 2) + 1000 * wound;
}

bool RestShapeKey::operator<(const RestShapeKey& o) const {
  return std::tie(type, rope, ropeCount, point, layer, partner, partnerPoint, partnerLayer, winding) <
         std::tie(o.type, o.rope, o.ropeCount, o.point, o.layer, o.partner, o.partnerPoint, o.partnerLayer, o.winding);
}

bool DecodeRestShape(int type, int rope, int number, RestShapeKey& key) {
  if (number < 0) return false;
  key.type = type == 1 ? 1 : 0;
  key.rope = rope;
  key.point = number % 10;
  key.layer = (number / 10) % 10;
  key.ropeCount = (number / 100) % 10 + 2;
  const int wound = number / 1000;
  key.partner = -1;
  key.partnerPoint = key.partnerLayer = key.winding = 0;
  if (wound > 96) return false;
  if (wound > 0) {
    key.partner = (wound - 1) % 4;
    key.partnerPoint = (wound - 1) / 4 % 6;
    key.partnerLayer = key.layer + ((wound - 1) / 24 % 2 == 1 ? 1 : -1);
    key.winding = (wound - 1) / 48 == 1 ? 2 : -2;
    if (key.partner == rope || key.partner >= key.ropeCount || key.partnerPoint == key.point || key.partnerLayer < 0 ||
        key.partnerLayer >= kLayerCount)
      return false;
  }
  return key.point < BoardRules::kPointCount && key.layer < kLayerCount && key.ropeCount <= BoardRules::kMaxRopes &&
         rope >= 0 && rope < key.ropeCount;
}

float RopeRadius(int type) { return kBlueprintRadius * (type == 1 ? kLongThickness : kShortThickness); }

float LayerBow(int layer) { return 0.05f + 0.26f * static_cast<float>(layer); }

namespace {

// The straight rope from a floor point to its head, bowed towards the camera by `bow`.
struct StraightCurve {
  Vec3d start, end;
  double bow;
  Vec3d At(double t) const {
    return {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t,
            start.z + (end.z - start.z) * t - bow * BowProfile(t)};
  }
};

StraightCurve Straight(int type, int rope, int ropeCount, int point, double bow) {
  const glm::vec3 p = BoardLayout::PointPosition(point);
  const glm::vec3 head = BoardLayout::HeadPosition(rope, ropeCount, type);
  // The bar depth at the four decimals the files keep, not the float's binary expansion.
  return {{p.x, p.y + RopeRadius(type), kFloorParticleZ}, {head.x, head.y, Round4(head.z)}, bow};
}

}  // namespace

plat::RopeBlueprint BuildRestShape(const RestShapeKey& key) {
  const bool wound = key.partner >= 0;
  // A wound pair shares one depth, halfway between its two layers.
  const double bow = wound ? 0.5 * (double(LayerBow(key.layer)) + double(LayerBow(key.partnerLayer))) : LayerBow(key.layer);
  const StraightCurve self = Straight(key.type, key.rope, key.ropeCount, key.point, bow);
  const StraightCurve other = Straight(key.type, wound ? key.partner : key.rope, key.ropeCount, key.partnerPoint, bow);
  const Vec3d start = self.start, end = self.end;
  // Both strands turn once round the line halfway between them: in x they swap sides and come
  // back, in z they pass each other kTurnDepth apart. The twist's sign says which strand is in
  // front at the upper crossing: the lower id's for +2 (as carrying its end over the other's, then
  // the other's back over it, leaves them).
  const double depthSign = (key.winding > 0 ? 1.0 : -1.0) * (key.rope < key.partner ? 1.0 : -1.0);
  auto curve = [&](double t) {
    const Vec3d a = self.At(t);
    if (!wound) return a;
    const Vec3d b = other.At(t);
    const CosSin turn = Turn(TurnPhase(t));
    const Vec3d mid{0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)};
    const Vec3d half{0.5 * (b.x - a.x), 0.5 * (b.y - a.y), 0.5 * (b.z - a.z)};
    return Vec3d{mid.x - turn.c * half.x, mid.y - turn.c * half.y,
                 mid.z - turn.c * half.z + depthSign * kTurnDepth * turn.s};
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
