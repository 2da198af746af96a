// The one scene: owns every object, finds them by name or path, and runs the component hooks
// (see component.h) in a fixed order. The runtime calls RunFrame once per frame and
// RunFixedStep once per fixed physics step.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/current_instance.h"
#include "platform/engine/event.h"
#include "platform/scene/game_object.h"

namespace plat {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene made last and not yet destroyed.
  static Scene& Current();
  static bool HasCurrent();

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroys the object, its children and components: OnDisable/OnDestroy run now, memory is
  // released at the end of the frame, so pointers held during this frame stay valid.
  void Destroy(GameObject& obj);
  void Destroy(Component& c);

  // "UluSolver/Rope1": the first root object named UluSolver, then its child Rope1. A single
  // name without '/' finds the first object of that name anywhere (roots first, breadth first).
  // Inactive objects are found too.
  GameObject* Find(std::string_view pathOrName) const;
  const std::vector<GameObject*>& Roots() const { return roots_; }

  template <class T>
  T* FindObjectOfType() const {
    return FindObjectOfType<T>([](const T&) { return true; });
  }
  // The first live component of type T on an active object that `accept` takes; nothing is
  // allocated, so per-frame lookups (the main camera) stay free.
  template <class T, class Accept>
  T* FindObjectOfType(Accept accept) const {
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_ && c->gameObject().ActiveInHierarchy() && accept(*t))
        return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && !c->destroyed_ && (includeInactive || c->gameObject().ActiveInHierarchy()))
        out.push_back(t);
    return out;
  }

  // --- frame hooks, called by the runtime
  void RunFrame();                 // Start for new components, then Update for all
  void RunFixedStep(float dt);     // FixedUpdate for all
  void NotifyApplicationPause(bool paused);
  void EndFrame();                 // frees destroyed objects

  // Raised once per destroyed object, before its components get OnDisable (tweens use it to
  // drop tweens aimed at the object).
  Event<GameObject*> OnObjectDestroyed;

  std::size_t ObjectCount() const { return objects_.size(); }

  // Whether a renderer draws this scene. Components that only prepare pictures (rope tubes) do
  // none of that work when nothing draws: a headless run never builds a mesh.
  bool Drawn() const { return drawn_; }
  void SetDrawn(bool drawn) { drawn_ = drawn; }
  // Whether the renderer draws on its low path (software GL, weak GPUs): meshes built at run
  // time (rope tubes) then use fewer vertices, which such a rasteriser pays for per triangle.
  bool LowDetail() const { return lowDetail_; }
  void SetLowDetail(bool low) { lowDetail_ = low; }

  // Loading: between BeginLoad and EndLoad, added components and changed active flags wake
  // nothing; EndLoad then runs Awake and OnEnable for every component of the given trees that is
  // active in the hierarchy, in tree order, so every object of a file exists and carries its
  // file's active flag before the first Awake looks around.
  void BeginLoad() { ++loadDepth_; }
  void EndLoad(const std::vector<GameObject*>& loadedRoots);
  bool Loading() const { return loadDepth_ > 0; }

 private:
  friend class GameObject;
  friend class Component;
  void Register(Component* c);
  void Activate(Component* c);      // Awake (once) + OnEnable
  void Deactivate(Component* c);    // OnDisable when it had been enabled
  void DestroyRecursive(GameObject& obj);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;   // sorted by (UpdateOrder, sequence)
  std::vector<std::unique_ptr<Component>> deadComponents_;
  long nextSequence_ = 0;
  int loadDepth_ = 0;
  bool dirtyDead_ = false;
  bool drawn_ = true;
  bool lowDetail_ = false;
  CurrentInstance<Scene> current_{this};  // last: current once built, until torn down
};

}  // namespace plat
