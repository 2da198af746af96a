// Materials as data. Each renderer holds its own instance, so colouring one object never
// colours another. Material assets are JSON under assets/Materials/...:
//   { "look": "rope_braided", "color": [1,1,1,1], "emission": [0,0,0,1],
//     "smoothness": 0.4, "metallic": 0.0, "pattern": { ... free-form numbers for the look } }
// "color" is required and no other fields are allowed; numbers must fit a float.
// "look" tells the renderer which shading to use (standard, rope_plain, rope_striped,
// rope_braided, rope_glossy, rope_dotted, floor, unlit, particle ...).
#pragma once

#include <map>
#include <string>

#include <glm/glm.hpp>

namespace plat {

struct Material {
  std::string name;
  std::string look = "standard";
  std::map<std::string, glm::vec4> colors{{"_Color", glm::vec4(1.0f)}, {"_EmissionColor", glm::vec4(0, 0, 0, 1)}};
  std::map<std::string, float> floats{{"_Smoothness", 0.3f}, {"_Metallic", 0.0f}};

  glm::vec4 Color() const { return GetColor("_Color"); }
  void SetColor(const glm::vec4& c) { colors["_Color"] = c; }
  glm::vec4 GetColor(const std::string& prop) const;
  void SetColor(const std::string& prop, const glm::vec4& c) { colors[prop] = c; }
  float GetFloat(const std::string& prop, float fallback = 0.0f) const;
  void SetFloat(const std::string& prop, float v) { floats[prop] = v; }

  // Loads "Materials/Rope/Rope3" (+ ".json"); throws DataError naming the file and field.
  static Material Load(const std::string& resourcePath);
  // Parses the JSON text; `origin` names the file in error messages.
  static Material Parse(const std::string& text, const std::string& origin);
};

}  // namespace plat
