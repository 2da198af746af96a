/*
 * Turns JSON text into a Material and answers lookups of its properties by name. Load finds and
 * reads the file, then Parse checks each field before storing it, so bad input ends in a DataError
 * and not in a half-filled material. Fields of the file become shader-style keys such as "_Color"
 * in two maps, one for colours and one for floats.
 */
#include "platform/scene/material.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"
#include "platform/engine/json_float.h"
#include "platform/engine/resources.h"

namespace plat {

glm::vec4 Material::GetColor(const std::string& prop) const {
  auto it = colors.find(prop);
  // An unknown property reads as opaque black, and the map is left without a new entry.
  return it == colors.end() ? glm::vec4(0, 0, 0, 1) : it->second;
}

float Material::GetFloat(const std::string& prop, float fallback) const {
  auto it = floats.find(prop);
  return it == floats.end() ? fallback : it->second;
}

namespace {
glm::vec4 ReadColor(const nlohmann::json& j, const std::string& origin, const char* field) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4)
    throw DataError(origin + ": field \"" + field + "\" must be an array of 3 or 4 numbers");
  // Starting from ones makes a missing alpha opaque: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1).
  glm::vec4 c(1.0f);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!IsJsonFloat(j[i])) throw DataError(origin + ": field \"" + field + "\" must hold numbers a float can hold");
    c[static_cast<int>(i)] = j[i].get<float>();
  }
  return c;
}
}  // namespace

Material Material::Parse(const std::string& text, const std::string& origin) {
  // With exceptions turned off, malformed text yields a discarded value, which the next line
  // reports together with the origin.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw DataError(origin + ": not a JSON object");
  // A renamed or misspelt field would otherwise be a material that silently looks wrong.
  for (auto& [key, value] : j.items()) {
    static const char* const kFields[] = {"look", "color", "emission", "smoothness", "metallic", "pattern"};
    if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields))
      throw DataError(origin + ": unknown field \"" + key + "\" (a material has look, color, emission, smoothness, metallic, pattern)");
  }
  if (!j.contains("color")) throw DataError(origin + ": field \"color\" is missing");
  // Optional fields that are absent keep the defaults of the struct, for example a smoothness of
  // 0.3.
  Material m;
  m.name = origin;
  if (j.contains("look")) {
    if (!j["look"].is_string()) throw DataError(origin + ": field \"look\" must be a text");
    m.look = j["look"].get<std::string>();
  }
  m.colors["_Color"] = ReadColor(j["color"], origin, "color");
  if (j.contains("emission")) m.colors["_EmissionColor"] = ReadColor(j["emission"], origin, "emission");
  for (const char* f : {"smoothness", "metallic"}) {
    if (!j.contains(f)) continue;
    if (!IsJsonFloat(j[f])) throw DataError(origin + ": field \"" + f + "\" must be a number a float can hold");
    // "smoothness" becomes "_Smoothness": an underscore, the first letter in upper case, then the
    // rest from f + 1. This relies on the names starting with a lower-case ASCII letter.
    std::string key = std::string("_") + static_cast<char>(f[0] - 'a' + 'A') + (f + 1);
    m.floats[key] = j[f].get<float>();
  }
  if (j.contains("pattern")) {
    if (!j["pattern"].is_object()) throw DataError(origin + ": field \"pattern\" must be an object");
    for (auto& [k, v] : j["pattern"].items()) {
      if (!IsJsonFloat(v)) throw DataError(origin + ": field \"pattern." + k + "\" must be a number a float can hold");
      // Pattern keys go in unchanged and last, so one spelled "_Metallic" would replace the value
      // set above.
      m.floats[k] = v.get<float>();
    }
  }
  return m;
}

Material Material::Load(const std::string& resourcePath) {
  auto file = ResolveResource(resourcePath, ".json");
  if (!file) throw DataError(resourcePath + ".json: material not found");
  auto text = ReadDataFile(*file);
  Material m = Parse(text, *file);
  // Errors inside Parse name the file, but the finished material carries the resource path.
  m.name = resourcePath;
  return m;
}

}  // namespace plat
