/*
 * Owns the objects and drives the life of their components through hooks. Register puts a
 * component into one ordered list, Activate and Deactivate switch it on and off, and the frame
 * methods walk copies of that list. Destruction has two stages: Destroy runs the hooks and sets
 * flags at once, and EndFrame later frees the memory. Each walk checks those flags, because an
 * earlier hook in the same walk may have destroyed or disabled a component.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <typeinfo>

#include "platform/engine/guard.h"

namespace plat {

namespace {

// A hook that throws stops itself, not the frame (see guard.h).
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  RunGuardedDescribed(
      [c, hook] { return std::string(hook) + " of " + typeid(*c).name() + " on \"" + c->gameObject().Path() + "\""; },
      std::forward<F>(f));
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
  // Components may look at other objects while being torn down; destroy everything while the
  // objects still exist, then free them.
  for (auto* r : std::vector<GameObject*>(roots_))
    if (!r->destroyed_) DestroyRecursive(*r);
  components_.clear();
  deadComponents_.clear();
  objects_.clear();
}

Scene& Scene::Current() {
  assert(CurrentInstance<Scene>::Get() && "no Scene exists");
  return *CurrentInstance<Scene>::Get();
}

bool Scene::HasCurrent() { return CurrentInstance<Scene>::Get() != nullptr; }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* o = objects_.back().get();
  // The parent can be set directly, as a new object has no components to wake or put to sleep.
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  return *o;
}

void Scene::Register(Component* c) {
  c->sequence_ = nextSequence_++;
  int order = c->UpdateOrder();
  // upper_bound places a newcomer after those of equal order: with orders 0, 0, 10, another 0 goes
  // in at index 2. The search needs a sorted list, so a component's UpdateOrder must not change
  // once it is registered.
  auto it = std::upper_bound(components_.begin(), components_.end(), c, [order](Component*, Component* b) {
    return order < b->UpdateOrder();
  });
  components_.insert(it, c);
}

void Scene::Activate(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    // Setting the flag before the call stops a nested Activate from running Awake twice.
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or switched its object off, in which case OnEnable
    // must not follow.
    if (c->destroyed_ || !c->owner_->ActiveInHierarchy()) return;
  }
  if (c->enabled_ && !c->running_) {
    c->running_ = true;
    c->OnEnable();
  }
}

void Scene::Deactivate(Component* c) {
  if (!c->running_) return;
  c->running_ = false;
  c->OnDisable();
}

void Scene::EndLoad(const std::vector<GameObject*>& loadedRoots) {
  if (loadDepth_ > 0) --loadDepth_;
  if (loadDepth_ > 0) return;
  struct Walker {
    Scene& scene;
    void Wake(GameObject& o) {
      // An object that is switched off hides its whole subtree, so the walk stops here.
      if (o.destroyed_ || !o.activeSelf_) return;
      for (std::size_t i = 0; i < o.components_.size(); ++i) scene.Activate(o.components_[i].get());
      for (std::size_t i = 0; i < o.children_.size(); ++i) Wake(*o.children_[i]);
    }
  } walker{*this};
  for (GameObject* r : loadedRoots)
    if (r->ActiveInHierarchy()) walker.Wake(*r);
}

void Scene::Destroy(GameObject& obj) {
  if (obj.destroyed_) return;
  DestroyRecursive(obj);
  auto& list = obj.parent_ ? obj.parent_->children_ : roots_;
  // Only the top object is unlinked, after the hooks have run. Its descendants stay attached to
  // the dead tree until EndFrame.
  std::erase(list, &obj);
  dirtyDead_ = true;
}

void Scene::DestroyRecursive(GameObject& obj) {
  OnObjectDestroyed.Invoke(&obj);
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->destroyed_) continue;
    Deactivate(c);
    // OnDisable comes first, then the mark, then OnDestroy, so a Destroy call on this component
    // from within OnDestroy returns at once. A component that never had Awake gets no OnDestroy.
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
  }
  for (std::size_t i = 0; i < obj.children_.size(); ++i) DestroyRecursive(*obj.children_[i]);
  obj.destroyed_ = true;
}

void Scene::Destroy(Component& c) {
  if (c.destroyed_) return;
  Deactivate(&c);
  c.destroyed_ = true;
  if (c.awoken_) c.OnDestroy();
  dirtyDead_ = true;
}

GameObject* Scene::Find(std::string_view path) const {
  // Any slash selects lookup from the roots, so "/Rope1" matches only a root of that name, with an
  // empty rest that returns the root itself.
  if (path.find('/') != std::string_view::npos) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    auto first = path.substr(0, slash);
    auto rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto* r : roots_) {
      if (r->destroyed_ || r->name_ != first) continue;
      // When the rest is not found here, later roots of the same name are still tried.
      if (auto* hit = r->Find(rest)) return hit;
    }
    return nullptr;
  }
  std::deque<GameObject*> queue(roots_.begin(), roots_.end());
  while (!queue.empty()) {
    GameObject* o = queue.front();
    queue.pop_front();
    if (o->destroyed_) continue;
    if (o->name_ == path) return o;
    for (auto* c : o->children_) queue.push_back(c);
  }
  return nullptr;
}

void Scene::RunFrame() {
  // A scratch copy: hooks may add or destroy components while we walk. Reusing the vector keeps
  // steady frames free of allocation.
  static thread_local std::vector<Component*> snapshot;
  snapshot.assign(components_.begin(), components_.end());
  for (Component* c : snapshot) {
    if (c->destroyed_ || !c->running_ || c->started_) continue;
    // Marked before the call, so a Start that throws is not run again next frame.
    c->started_ = true;
    Guarded(c, "Start", [c] { c->Start(); });
  }
  for (Component* c : snapshot) {
    // A component enabled during the Start pass after its turn has not started yet, so its Update
    // waits for the next frame.
    if (c->destroyed_ || !c->running_ || !c->started_) continue;
    Guarded(c, "Update", [c] { c->Update(); });
  }
}

void Scene::RunFixedStep(float dt) {
  static thread_local std::vector<Component*> snapshot;
  snapshot.assign(components_.begin(), components_.end());
  for (Component* c : snapshot) {
    // started_ is not checked here, so FixedUpdate can reach a component before its Start.
    if (c->destroyed_ || !c->running_) continue;
    Guarded(c, "FixedUpdate", [c, dt] { c->FixedUpdate(dt); });
  }
}

void Scene::NotifyApplicationPause(bool paused) {
  std::vector<Component*> snapshot(components_);
  for (Component* c : snapshot) {
    if (c->destroyed_ || !c->running_) continue;
    Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

void Scene::EndFrame() {
  if (!dirtyDead_) return;
  dirtyDead_ = false;
  // The plain pointers must go first, since the test reads the components they point to.
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  for (auto& o : objects_) {
    // Destroyed objects are skipped because their components are freed along with them below.
    if (o->destroyed_) continue;
    for (auto it = o->components_.begin(); it != o->components_.end();) {
      if ((*it)->destroyed_) {
        // Parking the component delays its destructor until the walk over objects and components
        // is over.
        deadComponents_.push_back(std::move(*it));
        it = o->components_.erase(it);
      } else {
        ++it;
      }
    }
  }
  deadComponents_.clear();
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

}  // namespace plat
