// Tweens: fire-and-forget animations and timers, advanced once per frame by the runtime.
//
//   auto t = plat::Tweens().Value(0, 1, 0.5f, [](float v) { ... });
//   t->SetEase(plat::Ease::Linear)->OnComplete([] { ... });
//
// A tween starts playing when created and is removed from the manager after it completes or is
// killed. Handles (shared_ptr) may be kept to ask IsPlaying() or to Kill() it later; keeping a
// handle of a finished tween is harmless. Completion actions may create, kill or complete other
// tweens (itself included) safely.
#pragma once

#include "platform/engine/current_instance.h"
#include "platform/engine/event.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace plat {

class GameObject;
class Rigidbody;
class Scene;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack, OutBounce, InOutSine };
float Evaluate(Ease ease, float t);  // t in [0, 1]

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  Tween* SetEase(Ease e);                        // default Ease::OutQuad
  Tween* SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 = infinite
  Tween* SetDelay(float seconds);
  Tween* SetUpdate(bool unscaledTime);           // true: ignores the engine's time scale
  Tween* OnUpdate(std::function<void()> fn);     // after every change of the value
  Tween* OnComplete(std::function<void()> fn);   // once, when the last loop ends
  Tween* SetTarget(const void* target);          // for KillTarget
  // A paused tween keeps its value and its time until it is resumed; it still counts as playing.
  Tween* SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

  bool IsPlaying() const;   // created and neither completed nor killed
  bool IsActive() const { return !finished_; }
  // Stops the tween; with complete=true it first jumps to the end and runs the completion.
  void Kill(bool complete = false);
  // Jumps to the end of the last loop and runs the completion.
  void Complete() { Kill(true); }

  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }
  const void* Target() const { return target_; }
  bool UsesUnscaledTime() const { return unscaled_; }

  // The object whose destruction kills this tween (set for object tweens; may be null).
  const GameObject* BoundObject() const { return object_; }

  // Advances by dt seconds (the manager calls this).
  void Advance(float dt);

 protected:
  explicit Tween(float duration) : duration_(duration) {}
  // Called at the start of every loop (captures "from" values on the first loop) and with the
  // eased progress 0..1.
  virtual void OnStartLoop(int /*loopIndex*/) {}
  virtual void Apply(float easedT) = 0;

 private:
  friend class TweenManager;
  void Finish(bool runCompletion);
  void StartLoop();
  float LoopProgress() const;  // 0..1 of the current loop, reversed on yoyo's backward legs
  void ApplyProgress(float t);

  float duration_;
  float elapsed_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  int loopIndex_ = 0;
  bool loopStarted_ = false;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  bool finished_ = false;
  bool completed_ = false;
  bool completing_ = false;
  bool paused_ = false;
  const void* target_ = nullptr;
  const GameObject* object_ = nullptr;
  std::function<void()> onUpdate_, onComplete_;
};

using TweenPtr = std::shared_ptr<Tween>;

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager& Current();
  static bool HasCurrent();

  // A float from `from` to `to`; `setter` receives each value.
  TweenPtr Value(float from, float to, float duration, std::function<void(float)> setter);
  // Object tweens read their start value when they start (after any delay), have the object
  // (body tweens: the body) as target, and die without completing when the object is destroyed.
  // World position of an object (local=false) or its local position.
  TweenPtr Position(GameObject& obj, glm::vec3 to, float duration, bool local = false);
  // Position of a rigid body (moved through MovePosition).
  TweenPtr BodyPosition(Rigidbody& body, glm::vec3 to, float duration);
  TweenPtr Scale(GameObject& obj, glm::vec3 to, float duration);
  // Along straight segments from the current world position through `waypoints`, the whole path
  // over `duration`, the ease applied to the distance travelled.
  TweenPtr Path(GameObject& obj, std::vector<glm::vec3> waypoints, float duration);
  TweenPtr BodyPath(Rigidbody& body, std::vector<glm::vec3> waypoints, float duration);
  // Any custom tween.
  TweenPtr Add(TweenPtr t);

  // Advances every tween: scaled ones by dt, unscaled ones by unscaledDt.
  void Update(float dt, float unscaledDt);
  void KillTarget(const void* target, bool complete = false);
  void KillAll();
  std::size_t ActiveCount() const;

 private:
  TweenPtr AddBound(TweenPtr t, const GameObject& obj);
  void Hook(Scene& scene);  // kill tweens bound to objects destroyed in this scene
  void OnObjectDestroyed(GameObject* obj);

  std::vector<TweenPtr> tweens_;
  std::vector<TweenPtr> added_;  // created during Update: they start advancing next frame
  bool updating_ = false;
  // Scenes may outlive the manager or die first; their handlers reach us only through this cell,
  // which the destructor empties (a raise under way when we go still runs the handler it began
  // with, even though our connections end with us).
  std::shared_ptr<TweenManager*> self_;
  std::map<const Scene*, Connection> sceneHooks_;
  CurrentInstance<TweenManager> current_{this};  // last: current once built, until torn down
};

// Shorthand for TweenManager::Current().
inline TweenManager& Tweens() { return TweenManager::Current(); }

}  // namespace plat
