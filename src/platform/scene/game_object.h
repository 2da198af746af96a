// A named object of the scene: a transform, a tag, an active flag, children and components.
// Objects are owned by their Scene; pointers to them stay valid until the object is destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace plat {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }

  GameObject* Parent() const { return parent_; }
  // Re-parents, keeping the world position when keepWorld is true.
  void SetParent(GameObject* parent, bool keepWorld = true);
  const std::vector<GameObject*>& Children() const { return children_; }
  // A descendant by relative path ("Pins/1"); nullptr when absent.
  GameObject* Find(std::string_view path) const;
  GameObject* FindChild(std::string_view name) const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first (inactive ones included).
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* ch : children_) ch->GetComponentsInChildren<T>(out);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // "Parent/Child/Name" from the scene root.
  std::string Path() const;

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);

  Scene& scene_;
  std::string name_;
  std::string tag_;
  Transform transform_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace plat
