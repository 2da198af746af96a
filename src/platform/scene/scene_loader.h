// Scenes and prefabs as data.
//
// A scene file is { "objects": [ OBJECT, ... ] }, a prefab file is one OBJECT:
//   OBJECT = { "name": "Floor", "tag": "Handle", "active": true,
//              "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//              "components": [ { "type": "MeshRenderer", ...fields }, ... ],
//              "children": [ OBJECT, ... ] }
// Loading happens in two passes: every object is created first, then the components are added
// in file order, so a component's fields may refer to any object of the file by path. Awake and
// OnEnable run after the whole file is in place.
//
// Component types are registered by name with a factory that reads the component's fields.
// Built-in types (MeshRenderer, SphereCollider, BoxCollider, Rigidbody, Camera) are registered
// by the scene module; other modules register theirs (RegisterSceneComponents in each module).
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace plat {

class Component;
class GameObject;
class Scene;

// What a component factory can ask while reading its fields. Every failure throws DataError with
// "<file>: object \"<path>\", component <type>, field \"<name>\": <what is wrong>".
class LoadContext {
 public:
  LoadContext(Scene& scene, std::string file, GameObject* root);

  Scene& scene() const { return scene_; }
  const std::string& File() const { return file_; }

  // The object at `path`: relative to the root of the prefab being loaded when there is one,
  // otherwise a scene path ("UluSolver/Rope1").
  GameObject& Object(const std::string& path) const;

  // Field readers for the component being loaded (set by the loader before each factory call).
  bool Has(const char* field) const;
  float Float(const char* field, float fallback) const;
  int Int(const char* field, int fallback) const;
  bool Bool(const char* field, bool fallback) const;
  std::string Text(const char* field, const std::string& fallback) const;
  glm::vec3 Vec3(const char* field, glm::vec3 fallback) const;
  glm::vec4 Color(const char* field, glm::vec4 fallback) const;
  GameObject& ObjectField(const char* field) const;                    // required
  std::vector<GameObject*> ObjectList(const char* field) const;        // required array of paths
  const nlohmann::json& Raw(const char* field) const;                  // required
  [[noreturn]] void Fail(const char* field, const std::string& what) const;

  // Loader internals.
  void Begin(GameObject& obj, const std::string& type, const nlohmann::json& fields);

 private:
  Scene& scene_;
  std::string file_;
  GameObject* root_;
  GameObject* current_ = nullptr;
  std::string type_;
  const nlohmann::json* fields_ = nullptr;
};

using ComponentFactory = std::function<Component*(GameObject&, LoadContext&)>;
void RegisterComponentType(const std::string& type, ComponentFactory factory);
bool IsComponentTypeRegistered(const std::string& type);

// Loads "scenes/board" (+ ".json") into the scene. Throws DataError on any problem.
void LoadSceneResource(Scene& scene, const std::string& resourcePath);
void LoadSceneText(Scene& scene, const std::string& text, const std::string& origin);
// Creates an object tree from a prefab resource ("Prefabs/Hint"); returns its root.
GameObject& InstantiatePrefab(Scene& scene, const std::string& resourcePath, GameObject* parent = nullptr);
GameObject& InstantiatePrefabText(Scene& scene, const std::string& text, const std::string& origin,
                                  GameObject* parent = nullptr);

}  // namespace plat
