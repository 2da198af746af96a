// The base of everything that lives on a scene object.
//
// Hooks, in the order the scene runs them:
//   Awake        once, when the component exists on an object that is active in the hierarchy
//                (at once for such an object, else at the object's first activation)
//   OnEnable     after Awake, and on every later activation
//   Start        once, at the beginning of the first frame in which the component is active
//   Update       every frame while active and enabled, ordered by UpdateOrder(), then by creation
//   FixedUpdate  every fixed step (60 Hz) while active and enabled
//   OnDisable    when the object leaves the active hierarchy or the component is disabled
//   OnDestroy    when the object or component is destroyed (after OnDisable)
//   OnApplicationPause(paused) when the application goes to the background and comes back
// Components of inactive objects run no Update.
#pragma once

#include <string>

namespace plat {

class GameObject;
class Transform;
class Scene;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Lower runs earlier in the frame. The board uses: start-up -100, handle controller -50,
  // ropes 0, everything else 0.
  virtual int UpdateOrder() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate(float /*dt*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  long sequence_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;   // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
};

}  // namespace plat
