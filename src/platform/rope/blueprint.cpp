/*
 * Reads a rope's rest shape from JSON, refuses data that breaks its rules, and writes it back as
 * JSON. Loading resolves a resource path, reads the text and hands it to the parser, which throws
 * a DataError naming the origin at the first broken rule. The checks build on each other: counts
 * come first, positions are matched against them, a stated spacing against the measured length,
 * and group indices against the active count.
 */
#include "platform/rope/blueprint.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"
#include "platform/engine/json_float.h"
#include "platform/engine/resources.h"

namespace plat {

using nlohmann::json;

namespace {

constexpr int kMaxCapacity = 4096;

[[noreturn]] void Fail(const std::string& origin, const std::string& field, const std::string& what) {
  throw DataError(origin + ": field \"" + field + "\": " + what);
}

const json& Required(const json& j, const std::string& origin, const char* field) {
  if (!j.contains(field)) Fail(origin, field, "missing");
  return j[field];
}

int ReadInt(const json& j, const std::string& origin, const char* field) {
  const json& v = Required(j, origin, field);
  if (!v.is_number_integer()) Fail(origin, field, "must be an integer");
  return v.get<int>();
}

// The key must already be known to exist: operator[] on a const json cannot insert, and a missing
// key has no defined result. Callers go through Required or contains first.
float ReadPositive(const json& j, const std::string& origin, const char* field) {
  const json& v = j[field];
  if (!v.is_number()) Fail(origin, field, "must be a number");
  if (!IsJsonFloat(v)) Fail(origin, field, "must be greater than 0");
  float f = v.get<float>();
  if (!std::isfinite(f) || f <= 0.0f) Fail(origin, field, "must be greater than 0");
  return f;
}

}  // namespace

// Sums the straight segments between neighbours; fewer than two points give 0.
float RopeBlueprint::RestLength() const {
  float len = 0.0f;
  for (std::size_t i = 1; i < positions.size(); ++i) len += glm::length(positions[i] - positions[i - 1]);
  return len;
}

RopeBlueprint RopeBlueprint::Parse(const std::string& text, const std::string& origin) {
  // With exceptions off, malformed text comes back as a discarded value, so it can be reported as
  // a DataError like the other failures.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw DataError(origin + ": not a JSON object");
  RopeBlueprint b;
  b.path = origin;
  b.capacity = ReadInt(j, origin, "capacity");
  if (b.capacity < 2 || b.capacity > kMaxCapacity)
    Fail(origin, "capacity", "must be between 2 and " + std::to_string(kMaxCapacity));
  b.activeCount = ReadInt(j, origin, "activeCount");
  // The lower limit of two also keeps the later division by activeCount - 1 from hitting zero.
  if (b.activeCount < 2 || b.activeCount > b.capacity) Fail(origin, "activeCount", "must be between 2 and capacity");
  Required(j, origin, "radius");
  b.radius = ReadPositive(j, origin, "radius");

  const json& pos = Required(j, origin, "positions");
  if (!pos.is_array()) Fail(origin, "positions", "must be an array of [x, y, z]");
  if (static_cast<int>(pos.size()) != b.activeCount)
    Fail(origin, "positions", "has " + std::to_string(pos.size()) + " entries, activeCount is " +
                                  std::to_string(b.activeCount));
  b.positions.reserve(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    const json& p = pos[i];
    std::string field = "positions[" + std::to_string(i) + "]";
    if (!p.is_array() || p.size() != 3) Fail(origin, field, "must be [x, y, z]");
    glm::vec3 v;
    for (int k = 0; k < 3; ++k) {
      if (!p[k].is_number()) Fail(origin, field, "must hold numbers");
      if (!IsJsonFloat(p[k])) Fail(origin, field, "must hold finite numbers");
      v[k] = p[k].get<float>();
      if (!std::isfinite(v[k])) Fail(origin, field, "must hold finite numbers");
    }
    b.positions.push_back(v);
  }
  float rest = b.RestLength();
  if (rest <= 0.0f) Fail(origin, "positions", "all points coincide");
  // Finite points can still lie so far apart that their distances overflow a float.
  if (!std::isfinite(rest)) Fail(origin, "positions", "lie too far apart to measure");
  const float mean = rest / static_cast<float>(b.activeCount - 1);
  // The average gap is the default when the data names no spacing: points at 0, 1 and 3 on a line
  // have length 3 and mean 1.5.
  b.spacing = mean;
  if (j.contains("spacing")) {
    // The tolerance is a quarter of the stated spacing, not of the mean: 0.1 accepts a mean of
    // 0.12 but refuses 0.13.
    b.spacing = ReadPositive(j, origin, "spacing");
    // The solver keeps `spacing` between neighbours; a rest shape drawn at another spacing
    // would be cut or stretched at its head the moment it is set.
    if (std::abs(b.spacing - mean) > 0.25f * b.spacing)
      Fail(origin, "spacing", "is " + std::to_string(b.spacing) + " but the positions are " + std::to_string(mean) +
                                  " apart on average");
  }

  const json& groups = Required(j, origin, "groups");
  if (!groups.is_array() || groups.empty()) Fail(origin, "groups", "must be a non-empty array");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const json& gj = groups[g];
    std::string field = "groups[" + std::to_string(g) + "]";
    if (!gj.is_object()) Fail(origin, field, "must be an object");
    ParticleGroup pg;
    if (gj.contains("name")) {
      if (!gj["name"].is_string()) Fail(origin, field + ".name", "must be a text");
      pg.name = gj["name"].get<std::string>();
    }
    if (!gj.contains("particles") || !gj["particles"].is_array() || gj["particles"].empty())
      Fail(origin, field + ".particles", "must be a non-empty array of particle indices");
    for (auto& idx : gj["particles"]) {
      if (!idx.is_number_integer()) Fail(origin, field + ".particles", "must hold integers");
      int k = idx.get<int>();
      // The bound is activeCount, not capacity: with capacity 10 and activeCount 4, only 0 to 3
      // may be named.
      if (k < 0 || k >= b.activeCount) Fail(origin, field + ".particles", "index " + std::to_string(k) + " is not an active particle");
      pg.particles.push_back(k);
    }
    b.groups.push_back(std::move(pg));
  }
  // The game pins the floor end with the first group and the head with the last one.
  if (b.groups.front().particles.front() != 0) Fail(origin, "groups[0].particles", "must start at particle 0 (the floor end)");
  // The head may sit anywhere in the last group, while particle 0 must be the first entry of the
  // first group. A lone group has to meet both rules.
  const auto& last = b.groups.back().particles;
  bool hasHead = false;
  for (int k : last) hasHead |= k == b.activeCount - 1;
  if (!hasHead)
    Fail(origin, "groups[" + std::to_string(b.groups.size() - 1) + "].particles",
         "must hold the last active particle (the head)");
  return b;
}

std::shared_ptr<const RopeBlueprint> RopeBlueprint::Load(const std::string& resourcePath) {
  auto file = ResolveResource(resourcePath, ".json");
  if (!file) throw DataError(resourcePath + ".json: rope blueprint not found");
  auto text = ReadDataFile(*file);
  auto b = std::make_shared<RopeBlueprint>(Parse(text, *file));
  // Parse was given the resolved file so that its errors name it; from here on the path is the one
  // the caller asked for.
  b->path = resourcePath;
  return b;
}

// Writes the fields Parse reads, but not path. Spacing is written even when it was taken from the
// mean, so it becomes a stated value after a round trip.
std::string RopeBlueprint::ToJson() const {
  json j;
  j["capacity"] = capacity;
  j["activeCount"] = activeCount;
  j["radius"] = radius;
  j["spacing"] = spacing;
  json pos = json::array();
  for (auto& p : positions) pos.push_back({p.x, p.y, p.z});
  j["positions"] = pos;
  json gs = json::array();
  // nlohmann turns a brace list of string-keyed pairs into an object, so this appends one object
  // per group, with the name present even when empty.
  for (auto& g : groups) gs.push_back({{"name", g.name}, {"particles", g.particles}});
  j["groups"] = gs;
  return j.dump();
}

}  // namespace plat
