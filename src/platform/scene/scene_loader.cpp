/*
 * Turns JSON text into objects in a Scene and reports bad data as DataError. The entry points
 * parse the text, check its outer form and hand the root definitions to LoadTree, which builds the
 * objects, then runs a factory from the registry for each listed component, and last applies the
 * active flags. Factories read their fields through one LoadContext, which Begin points at the
 * current object and its JSON before each call. The parsed document has to outlive LoadTree,
 * because the pending list and the context hold pointers into it.
 */
#include "platform/scene/scene_loader.h"

#include <map>
#include <vector>

#include "platform/engine/fatal.h"
#include "platform/engine/json_float.h"
#include "platform/engine/resources.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"
#include "platform/scene/renderer.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene.h"

namespace plat {

using nlohmann::json;

namespace {

std::map<std::string, ComponentFactory>& Registry();

// Fail never returns, so the first check that does not hold ends the whole load, and the last line
// needs no return after it.
std::shared_ptr<Mesh> ReadMesh(const json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
    ctx.Fail("mesh", "must be an object with a \"shape\" text");
  std::string shape = j["shape"].get<std::string>();
  // Both readers test contains first, since operator[] on a const json with a missing key is
  // undefined. A missing member takes the fallback: { "shape": "cone", "height": 3 } gives radius
  // 0.5 and height 3.
  auto num = [&](const char* k, float fb) {
    if (!j.contains(k)) return fb;
    if (!IsJsonFloat(j[k])) ctx.Fail("mesh", std::string("\"") + k + "\" must be a number a float can hold");
    return j[k].get<float>();
  };
  auto vec = [&](const char* k, glm::vec3 fb) {
    if (!j.contains(k)) return fb;
    const json& a = j[k];
    if (!a.is_array() || a.size() != 3 || !IsJsonFloat(a[0]) || !IsJsonFloat(a[1]) || !IsJsonFloat(a[2]))
      ctx.Fail("mesh", std::string("\"") + k + "\" must be [x, y, z]");
    return glm::vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
  };
  if (shape == "box") return Mesh::Box(vec("size", glm::vec3(1)));
  if (shape == "sphere") return Mesh::Sphere(num("radius", 0.5f));
  if (shape == "cylinder") return Mesh::Cylinder(num("radius", 0.5f), num("height", 1.0f));
  if (shape == "cone") return Mesh::Cone(num("radius", 0.5f), num("height", 1.0f));
  if (shape == "capsule") return Mesh::Capsule(num("radius", 0.5f), num("height", 2.0f));
  if (shape == "torus") return Mesh::Torus(num("radius", 0.5f), num("tube", 0.1f));
  // Only x and z reach the mesh, though y must still be a number: size [4, 0, 6] gives {4, 6}, and
  // no size gives {10, 10}.
  if (shape == "plane") {
    glm::vec3 s = vec("size", glm::vec3(10, 0, 10));
    return Mesh::Plane({s.x, s.z});
  }
  ctx.Fail("mesh", "unknown shape \"" + shape + "\"");
}

// Takes the map as an argument because it runs while Registry() is still initialising its static;
// calling Registry() from here would re-enter that initialisation.
void RegisterBuiltins(std::map<std::string, ComponentFactory>& r) {
  r["MeshRenderer"] = [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* mr = go.AddComponent<MeshRenderer>();
    if (ctx.Has("mesh")) mr->mesh = ReadMesh(ctx.Raw("mesh"), ctx);
    // A text names a material resource, an object is an inline material. The inline form is turned
    // back into text for Parse, with a label made of the file and the object's path.
    if (ctx.Has("material")) {
      const json& m = ctx.Raw("material");
      if (m.is_string()) {
        // A name that leads nowhere is this file's mistake, so this file is the one named.
        if (!ResolveResource(m.get<std::string>(), ".json"))
          ctx.Fail("material", "no material " + m.get<std::string>() + ".json in the assets folder");
        mr->material = Material::Load(m.get<std::string>());
      }
      else if (m.is_object())
        mr->material = Material::Parse(m.dump(), ctx.File() + " (inline material of " + go.Path() + ")");
      else
        ctx.Fail("material", "must be a resource path or an object");
    }
    // Both colors are set after the material, since assigning the material would overwrite
    // anything set on it before.
    if (ctx.Has("color")) mr->material.SetColor(ctx.Color("color", glm::vec4(1)));
    if (ctx.Has("emission")) mr->material.SetColor("_EmissionColor", ctx.Color("emission", glm::vec4(0, 0, 0, 1)));
    mr->castShadows = ctx.Bool("castShadows", true);
    mr->SetEnabled(ctx.Bool("enabled", true));
    return mr;
  };
  r["SphereCollider"] = [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* c = go.AddComponent<SphereCollider>();
    c->center = ctx.Vec3("center", glm::vec3(0));
    c->radius = ctx.Float("radius", 0.5f);
    return c;
  };
  r["BoxCollider"] = [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* c = go.AddComponent<BoxCollider>();
    c->center = ctx.Vec3("center", glm::vec3(0));
    c->size = ctx.Vec3("size", glm::vec3(1));
    return c;
  };
  r["Rigidbody"] = [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* c = go.AddComponent<Rigidbody>();
    // A body whose entry leaves the field out is kinematic.
    c->isKinematic = ctx.Bool("isKinematic", true);
    return c;
  };
  r["Camera"] = [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* c = go.AddComponent<Camera>();
    c->fieldOfView = ctx.Float("fieldOfView", 60.0f);
    c->nearClip = ctx.Float("nearClip", 0.3f);
    c->farClip = ctx.Float("farClip", 1000.0f);
    // The fallback is the value the new component already holds, so a missing field changes
    // nothing.
    c->backgroundColor = ctx.Color("background", c->backgroundColor);
    return c;
  };
}

// The map is built on first use, so a registration made from another file's static initialiser
// still finds it ready. The built-in types are in it before any caller sees it.
std::map<std::string, ComponentFactory>& Registry() {
  static std::map<std::string, ComponentFactory> r = [] {
    std::map<std::string, ComponentFactory> m;
    RegisterBuiltins(m);
    return m;
  }();
  return r;
}

// Counterpart of LoadContext::Vec3 for the object's own fields, which are read before a
// LoadContext exists; the caller passes the start of the message in where.
glm::vec3 ReadVec3(const json& o, const char* k, glm::vec3 fb, const std::string& where) {
  if (!o.contains(k)) return fb;
  const json& a = o[k];
  if (!a.is_array() || a.size() != 3 || !IsJsonFloat(a[0]) || !IsJsonFloat(a[1]) || !IsJsonFloat(a[2]))
    throw DataError(where + ", field \"" + k + "\": must be [x, y, z]");
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// An object whose components and active flag are still to be applied. def points into the parsed
// document, which must not change until LoadTree returns.
struct Pending {
  GameObject* obj;
  const json* def;
};

// Creates one object and, by recursion, its subtree, and queues each of them in pending.
// Components and active flags are left to LoadTree; here only the kind of "components" is checked.
GameObject& BuildObject(Scene& scene, const json& def, GameObject* parent, const std::string& file,
                        std::vector<Pending>& pending) {
  if (!def.is_object()) throw DataError(file + ": an object entry is not a JSON object");
  if (!def.contains("name") || !def["name"].is_string())
    throw DataError(file + ": an object has no \"name\" text" + (parent ? " (under \"" + parent->Path() + "\")" : ""));
  // Created before the remaining fields are read, so that their messages can name the object by
  // its full path.
  GameObject& go = scene.CreateObject(def["name"].get<std::string>(), parent);
  std::string where = file + ": object \"" + go.Path() + "\"";
  if (def.contains("tag")) {
    if (!def["tag"].is_string()) throw DataError(where + ", field \"tag\": must be a text");
    go.SetTag(def["tag"].get<std::string>());
  }
  go.transform().SetLocalPosition(ReadVec3(def, "position", glm::vec3(0), where));
  go.transform().SetLocalEulerAngles(ReadVec3(def, "rotation", glm::vec3(0), where));
  go.transform().SetLocalScale(ReadVec3(def, "scale", glm::vec3(1), where));
  // Checked now so that the component pass can iterate the value without testing its kind again.
  if (def.contains("components") && !def["components"].is_array())
    throw DataError(where + ", field \"components\": must be an array");
  // Queued before the children are visited, so pending is depth first with parents ahead of
  // children: A with children B and C, where B has a child D, gives A, B, D, C.
  pending.push_back({&go, &def});
  if (def.contains("children")) {
    if (!def["children"].is_array()) throw DataError(where + ", field \"children\": must be an array");
    for (auto& ch : def["children"]) BuildObject(scene, ch, &go, file, pending);
  }
  return go;
}

// Nothing wakes while the file is being built (Scene::BeginLoad); once every object exists with
// its components and its file's active flag, EndLoad runs Awake and OnEnable in tree order.
GameObject& LoadTree(Scene& scene, const std::vector<const json*>& roots, GameObject* parent, const std::string& file,
                     bool prefab) {
  // Its destructor also runs when an exception leaves LoadTree. Unless done is set, it ends the
  // load with an empty root list first and then destroys the roots it holds.
  struct LoadGuard {
    Scene& scene;
    std::vector<GameObject*> roots;
    bool done = false;
    ~LoadGuard() {
      if (done) return;
      // A bad file: leave no half-built objects behind.
      scene.EndLoad({});
      for (auto* r : roots) scene.Destroy(*r);
    }
  } guard{scene, {}};
  scene.BeginLoad();
  std::vector<Pending> pending;
  for (auto* r : roots) guard.roots.push_back(&BuildObject(scene, *r, parent, file, pending));
  // Only a prefab has a root for relative paths. A scene passes null, so its paths are looked up
  // from the scene itself.
  LoadContext ctx(scene, file, prefab ? guard.roots.front() : nullptr);
  for (auto& p : pending) {
    if (!p.def->contains("components")) continue;
    for (auto& cdef : (*p.def)["components"]) {
      if (!cdef.is_object() || !cdef.contains("type") || !cdef["type"].is_string())
        throw DataError(file + ": object \"" + p.obj->Path() + "\": a component has no \"type\" text");
      std::string type = cdef["type"].get<std::string>();
      auto it = Registry().find(type);
      if (it == Registry().end())
        throw DataError(file + ": object \"" + p.obj->Path() + "\": unknown component type \"" + type + "\"");
      // Begin has to come before the factory, because the field readers and Fail work on the
      // object, type and JSON it stores. The pointer the factory returns is not used.
      ctx.Begin(*p.obj, type, cdef);
      it->second(*p.obj, ctx);
    }
  }
  // Runs once all components are added. SetActive is not called for an object without the field.
  for (auto& p : pending) {
    if (!p.def->contains("active")) continue;
    if (!(*p.def)["active"].is_boolean())
      throw DataError(file + ": object \"" + p.obj->Path() + "\", field \"active\": must be true or false");
    p.obj->SetActive((*p.def)["active"].get<bool>());
  }
  // Set before EndLoad, so an exception coming out of EndLoad does not make the guard end the load
  // a second time and destroy the roots.
  guard.done = true;
  scene.EndLoad(guard.roots);
  // Needs at least one root: LoadSceneText rejects an empty array, and a prefab passes exactly
  // one.
  return *guard.roots.front();
}

// With exceptions turned off, the parser returns a discarded value for bad input, which becomes a
// DataError naming the origin.
json ParseFile(const std::string& text, const std::string& origin) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw DataError(origin + ": not valid JSON");
  return j;
}

}  // namespace

LoadContext::LoadContext(Scene& scene, std::string file, GameObject* root)
    : scene_(scene), file_(std::move(file)), root_(root) {}

// Keeps the addresses of obj and fields, so both must stay alive while the factory reads.
void LoadContext::Begin(GameObject& obj, const std::string& type, const json& fields) {
  current_ = &obj;
  type_ = type;
  fields_ = &fields;
}

// The object shows as "?" when Begin has not run yet.
void LoadContext::Fail(const char* field, const std::string& what) const {
  throw DataError(file_ + ": object \"" + (current_ ? current_->Path() : std::string("?")) + "\", component " + type_ +
                  ", field \"" + field + "\": " + what);
}

// In a prefab, an empty path or "." is the root itself. A path not found below the root is tried
// again from the scene, so a prefab can also reach objects outside itself.
GameObject& LoadContext::Object(const std::string& path) const {
  GameObject* o = nullptr;
  if (root_) {
    o = path.empty() || path == "." ? root_ : root_->Find(path);
  }
  if (!o) o = scene_.Find(path);
  if (!o) throw DataError(file_ + ": no object at path \"" + path + "\"");
  return *o;
}

// False before the first Begin, so the optional readers then return their fallback. A field
// written as null counts as present and fails the kind check of readers such as Float or Bool.
bool LoadContext::Has(const char* field) const { return fields_ && fields_->contains(field); }

// The result refers into the parsed document, so a factory must not keep it after the load.
const json& LoadContext::Raw(const char* field) const {
  if (!Has(field)) Fail(field, "is missing");
  return (*fields_)[field];
}

float LoadContext::Float(const char* field, float fallback) const {
  if (!Has(field)) return fallback;
  const json& v = (*fields_)[field];
  if (!IsJsonFloat(v)) Fail(field, "must be a number a float can hold");
  return v.get<float>();
}

// A number written with a fraction is refused even if it is whole: 28 passes, 28.0 does not.
int LoadContext::Int(const char* field, int fallback) const {
  if (!Has(field)) return fallback;
  const json& v = (*fields_)[field];
  if (!v.is_number_integer()) Fail(field, "must be an integer");
  return v.get<int>();
}

bool LoadContext::Bool(const char* field, bool fallback) const {
  if (!Has(field)) return fallback;
  const json& v = (*fields_)[field];
  if (!v.is_boolean()) Fail(field, "must be true or false");
  return v.get<bool>();
}

std::string LoadContext::Text(const char* field, const std::string& fallback) const {
  if (!Has(field)) return fallback;
  const json& v = (*fields_)[field];
  if (!v.is_string()) Fail(field, "must be a text");
  return v.get<std::string>();
}

glm::vec3 LoadContext::Vec3(const char* field, glm::vec3 fallback) const {
  if (!Has(field)) return fallback;
  const json& a = (*fields_)[field];
  if (!a.is_array() || a.size() != 3 || !IsJsonFloat(a[0]) || !IsJsonFloat(a[1]) || !IsJsonFloat(a[2]))
    Fail(field, "must be [x, y, z]");
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

glm::vec4 LoadContext::Color(const char* field, glm::vec4 fallback) const {
  if (!Has(field)) return fallback;
  const json& a = (*fields_)[field];
  if (!a.is_array() || a.size() < 3 || a.size() > 4) Fail(field, "must be [r, g, b] or [r, g, b, a]");
  // Starting from ones makes alpha 1 when it is left out: [0.2, 0.4, 0.6] gives (0.2, 0.4, 0.6,
  // 1).
  glm::vec4 c(1.0f);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!IsJsonFloat(a[i])) Fail(field, "must hold numbers a float can hold");
    c[static_cast<int>(i)] = a[i].get<float>();
  }
  return c;
}

// Looks below the prefab root first and then in the scene, like Object, but without its special
// case for an empty path or ".". Failing through Fail adds the component and field to the message.
GameObject& LoadContext::ObjectField(const char* field) const {
  const json& v = Raw(field);
  if (!v.is_string()) Fail(field, "must be an object path");
  GameObject* o = root_ ? root_->Find(v.get<std::string>()) : nullptr;
  if (!o) o = scene_.Find(v.get<std::string>());
  if (!o) Fail(field, "no object at path \"" + v.get<std::string>() + "\"");
  return *o;
}

// Keeps the order and the duplicates of the array; an empty array gives an empty list. The first
// entry that is not a text or leads nowhere ends the load.
std::vector<GameObject*> LoadContext::ObjectList(const char* field) const {
  const json& v = Raw(field);
  if (!v.is_array()) Fail(field, "must be an array of object paths");
  std::vector<GameObject*> out;
  for (auto& e : v) {
    if (!e.is_string()) Fail(field, "must be an array of object paths");
    GameObject* o = root_ ? root_->Find(e.get<std::string>()) : nullptr;
    if (!o) o = scene_.Find(e.get<std::string>());
    if (!o) Fail(field, "no object at path \"" + e.get<std::string>() + "\"");
    out.push_back(o);
  }
  return out;
}

// Registering a name again replaces its factory, built-in names included; files loaded later use
// the new one.
void RegisterComponentType(const std::string& type, ComponentFactory factory) { Registry()[type] = std::move(factory); }
bool IsComponentTypeRegistered(const std::string& type) { return Registry().count(type) > 0; }

void LoadSceneText(Scene& scene, const std::string& text, const std::string& origin) {
  json j = ParseFile(text, origin);
  // The array must not be empty, because LoadTree takes the front of its roots.
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array() || j["objects"].empty())
    throw DataError(origin + ": a scene needs a non-empty \"objects\" array");
  std::vector<const json*> roots;
  // These pointers refer to elements of j, which lives until LoadTree has returned.
  for (auto& o : j["objects"]) roots.push_back(&o);
  LoadTree(scene, roots, nullptr, origin, false);
}

// Passes the resolved file path on as the origin, so later messages name the actual file.
void LoadSceneResource(Scene& scene, const std::string& resourcePath) {
  auto file = ResolveResource(resourcePath, ".json");
  if (!file) throw DataError(resourcePath + ".json: scene not found under " + AssetsDir());
  auto text = ReadDataFile(*file);
  LoadSceneText(scene, text, *file);
}

// The whole document is the single root object; BuildObject rejects it if it is not a JSON object.
GameObject& InstantiatePrefabText(Scene& scene, const std::string& text, const std::string& origin, GameObject* parent) {
  json j = ParseFile(text, origin);
  return LoadTree(scene, {&j}, parent, origin, true);
}

GameObject& InstantiatePrefab(Scene& scene, const std::string& resourcePath, GameObject* parent) {
  auto file = ResolveResource(resourcePath, ".json");
  if (!file) throw DataError(resourcePath + ".json: prefab not found under " + AssetsDir());
  auto text = ReadDataFile(*file);
  return InstantiatePrefabText(scene, text, *file, parent);
}

}  // namespace plat
