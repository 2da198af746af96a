/*
 * Keeps the object tree and turns changes to it into component wake-ups and sleeps. An object
 * counts as active only while its own flag and those of all its ancestors are on. SetActive and
 * SetParent therefore note that state before the change and hand it to PropagateActive, which
 * passes a real change down the tree to the Scene's Activate and Deactivate. The Scene owns the
 * objects, while each object owns its components and holds plain pointers to its parent and
 * children.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/scene.h"

namespace plat {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is stored even when no hook may run yet, since Activate reads it once the object
  // becomes active.
  if (!owner_ || destroyed_ || !owner_->ActiveInHierarchy()) return;
  if (enabled)
    owner_->scene().Activate(this);
  else
    owner_->scene().Deactivate(this);
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return !destroyed_;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_ || destroyed_) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  if (scene_.Loading()) return;  // EndLoad wakes what is active once the file is in place
  PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
  bool now = ActiveInHierarchy();
  // Switching a flag under an inactive parent changes nothing in the hierarchy, so no hook runs.
  if (now == wasActive) return;
  // Only this object and the descendants whose own flag is on change state.
  struct Walker {
    Scene& scene;
    bool now;
    void Apply(GameObject& o) {
      // Indexing with a fresh size check survives hooks that add components or children, where a
      // reallocation would invalidate iterators.
      for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (now)
          scene.Activate(c);
        else
          scene.Deactivate(c);
      }
      for (std::size_t i = 0; i < o.children_.size(); ++i)
        if (o.children_[i]->activeSelf_) Apply(*o.children_[i]);
    }
  } walker{scene_, now};
  walker.Apply(*this);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  // The world pose must be read before the parent changes, because afterwards it would be worked
  // out against the new one.
  glm::vec3 worldPos = transform_.Position();
  glm::quat worldRot = transform_.Rotation();
  bool was = ActiveInHierarchy();
  auto& fromList = parent_ ? parent_->children_ : scene_.roots_;
  std::erase(fromList, this);
  parent_ = parent;
  (parent_ ? parent_->children_ : scene_.roots_).push_back(this);
  if (keepWorld) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
  }
  PropagateActive(was);
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (!c->destroyed_ && c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    // "Pins/1" gives "Pins" and leaves "1", then gives "1" and leaves nothing. Empty parts are
    // skipped, so an empty path returns this object itself.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    cur = cur->FindChild(part);
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  // The owner is set and the component registered before Activate, so Awake can already reach its
  // object and be found by scene searches.
  scene_.Register(raw);
  if (ActiveInHierarchy() && !scene_.Loading()) scene_.Activate(raw);
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

}  // namespace plat
