#include "platform/tween/tween.h"

#include "platform/engine/guard.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "platform/scene/game_object.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene.h"

namespace plat {

namespace {


// Frame times are summed in floats: thirty steps of 1/60 s land a hair short of 0.5 s. A timer
// that fires one frame late because of rounding is a visible bug, a tenth of a millisecond is not.
constexpr float kTimeSlack = 1e-4f;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Exact at both ends, so a finished tween sits exactly on its target.
template <class T>
T Lerp(const T& a, const T& b, float t) {
  if (t == 1.0f) return b;
  return a + (b - a) * t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::OutBack: {
      constexpr float s = 1.70158f;
      float u = t - 1;
      return 1 + u * u * ((s + 1) * u + s);
    }
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(std::numbers::pi_v<float> * t));
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// Tween

Tween* Tween::SetEase(Ease e) {
  ease_ = e;
  return this;
}
Tween* Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : std::max(loops, 1);
  loopType_ = type;
  return this;
}
Tween* Tween::SetDelay(float seconds) {
  delay_ = std::max(seconds, 0.0f);
  return this;
}
Tween* Tween::SetUpdate(bool unscaledTime) {
  unscaled_ = unscaledTime;
  return this;
}
Tween* Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return this;
}
Tween* Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return this;
}
Tween* Tween::SetTarget(const void* target) {
  target_ = target;
  return this;
}

bool Tween::IsPlaying() const { return !finished_; }

void Tween::StartLoop() {
  loopStarted_ = true;
  OnStartLoop(loopIndex_);
}

float Tween::LoopProgress() const {
  float t = duration_ > 0 ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
  bool backwards = loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1;
  return backwards ? 1 - t : t;
}

void Tween::ApplyProgress(float t) {
  Apply(Evaluate(ease_, t));
  if (onUpdate_ && !finished_) onUpdate_();
}

Tween* Tween::SetPaused(bool paused) {
  paused_ = paused;
  return this;
}

void Tween::Advance(float dt) {
  if (finished_ || paused_) return;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > kTimeSlack) return;
    dt = std::max(-delay_, 0.0f);
    delay_ = 0;
  }
  if (!loopStarted_) StartLoop();
  elapsed_ += dt;
  for (;;) {
    if (elapsed_ + kTimeSlack < duration_) {
      ApplyProgress(LoopProgress());
      return;
    }
    float over = std::max(elapsed_ - duration_, 0.0f);
    elapsed_ = duration_;
    ApplyProgress(LoopProgress());
    if (finished_) return;  // the update action killed or completed it
    if (loops_ != -1 && loopIndex_ + 1 >= loops_) {
      Finish(true);
      return;
    }
    ++loopIndex_;
    elapsed_ = 0;
    StartLoop();
    // A zero-length tween shows its end value once per loop and frame, so an endless
    // zero-length loop cannot spin here forever.
    if (duration_ <= 0) return;
    // The rest of the frame runs into the next loop; whole loops skipped by a long frame of an
    // endless tween are dropped rather than replayed one by one.
    elapsed_ = loops_ == -1 ? std::fmod(over, duration_) : over;
  }
}

void Tween::Kill(bool complete) {
  if (finished_ || (complete && completing_)) return;
  if (complete) {
    // Guarded: an update action that completes this tween again must not recurse.
    completing_ = true;
    delay_ = 0;
    if (!loopStarted_) StartLoop();
    if (loops_ != -1) loopIndex_ = loops_ - 1;
    elapsed_ = duration_;
    // The end of the last loop: for yoyo with an even count that is back at the start.
    ApplyProgress(LoopProgress());
    completing_ = false;
  }
  Finish(complete);
}

void Tween::Finish(bool runCompletion) {
  if (finished_) return;
  finished_ = true;
  completed_ = runCompletion;
  // Marked finished before the action runs: an action that completes or kills this tween again
  // is a harmless no-op.
  if (runCompletion && onComplete_) {
    auto fn = std::move(onComplete_);
    onComplete_ = nullptr;
    fn();
  }
  // onUpdate_ stays: this may run inside it. The manager drops it when it lets the tween go.
}

// ---------------------------------------------------------------------------------------------
// Concrete tweens

namespace {

class ValueTween final : public Tween {
 public:
  ValueTween(float from, float to, float duration, std::function<void(float)> setter)
      : Tween(duration), from_(from), to_(to), setter_(std::move(setter)) {}

 protected:
  void Apply(float e) override {
    if (setter_) setter_(Lerp(from_, to_, e));
  }

 private:
  float from_, to_;
  std::function<void(float)> setter_;
};

// Reads and writes one vec3 of something; the start value is read when the tween starts.
struct Vec3Access {
  enum class Kind { WorldPosition, LocalPosition, Scale, Body } kind;
  GameObject* obj = nullptr;
  Rigidbody* body = nullptr;

  glm::vec3 Get() const {
    switch (kind) {
      case Kind::WorldPosition: return obj->transform().Position();
      case Kind::LocalPosition: return obj->transform().LocalPosition();
      case Kind::Scale: return obj->transform().LocalScale();
      case Kind::Body: return body->Position();
    }
    return glm::vec3(0);
  }
  void Set(const glm::vec3& v) const {
    switch (kind) {
      case Kind::WorldPosition: obj->transform().SetPosition(v); break;
      case Kind::LocalPosition: obj->transform().SetLocalPosition(v); break;
      case Kind::Scale: obj->transform().SetLocalScale(v); break;
      case Kind::Body: body->MovePosition(v); break;
    }
  }
  // Belt and braces beside the scene's destroy event: never write to a destroyed object.
  bool Alive() const { return !obj->IsDestroyed(); }
};

class Vec3Tween final : public Tween {
 public:
  Vec3Tween(Vec3Access access, glm::vec3 to, float duration) : Tween(duration), access_(access), to_(to) {}

 protected:
  void OnStartLoop(int loopIndex) override {
    if (loopIndex == 0) from_ = access_.Get();
  }
  void Apply(float e) override {
    if (access_.Alive()) access_.Set(Lerp(from_, to_, e));
  }

 private:
  Vec3Access access_;
  glm::vec3 from_{0}, to_;
};

class PathTween final : public Tween {
 public:
  PathTween(Vec3Access access, std::vector<glm::vec3> waypoints, float duration)
      : Tween(duration), access_(access), points_(std::move(waypoints)) {
    points_.insert(points_.begin(), glm::vec3(0));  // the start, filled in when the tween starts
    lengths_.resize(points_.size(), 0.0f);
  }

 protected:
  void OnStartLoop(int loopIndex) override {
    if (loopIndex != 0) return;
    points_[0] = access_.Get();
    for (std::size_t i = 1; i < points_.size(); ++i)
      lengths_[i] = lengths_[i - 1] + glm::length(points_[i] - points_[i - 1]);
  }
  void Apply(float e) override {
    if (access_.Alive()) access_.Set(PointAt(e * lengths_.back()));
  }

 private:
  // Distances outside the path (an overshooting ease) run on along the first or last segment.
  glm::vec3 PointAt(float d) const {
    if (points_.size() == 1 || lengths_.back() <= 0) return points_.back();
    std::size_t i = 1;
    while (i + 1 < points_.size() && d > lengths_[i]) ++i;
    float seg = lengths_[i] - lengths_[i - 1];
    if (seg <= 0) return points_[i];
    float u = (d - lengths_[i - 1]) / seg;
    if (i + 1 == points_.size() && d == lengths_.back()) return points_[i];
    return points_[i - 1] + (points_[i] - points_[i - 1]) * u;
  }

  Vec3Access access_;
  std::vector<glm::vec3> points_;
  std::vector<float> lengths_;  // distance from the start to each point
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TweenManager

TweenManager::TweenManager() : self_(std::make_shared<TweenManager*>(this)) {
  if (Scene::HasCurrent()) Hook(Scene::Current());
}

TweenManager::~TweenManager() { *self_ = nullptr; }

TweenManager& TweenManager::Current() {
  assert(CurrentInstance<TweenManager>::Get() && "no TweenManager exists");
  return *CurrentInstance<TweenManager>::Get();
}

bool TweenManager::HasCurrent() { return CurrentInstance<TweenManager>::Get() != nullptr; }

void TweenManager::Hook(Scene& scene) {
  Connection& hook = sceneHooks_[&scene];
  if (hook.Connected()) return;  // a scene gone and another made at its address is hooked anew
  hook = scene.OnObjectDestroyed.Connect([cell = self_](GameObject* obj) {
    if (*cell) (*cell)->OnObjectDestroyed(obj);
  });
}

void TweenManager::OnObjectDestroyed(GameObject* obj) {
  auto kill = [obj](std::vector<TweenPtr>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      Tween& t = *list[i];
      if (t.object_ == obj || t.target_ == obj) t.Kill(false);
    }
  };
  kill(tweens_);
  kill(added_);
}

TweenPtr TweenManager::Add(TweenPtr t) {
  assert(t);
  (updating_ ? added_ : tweens_).push_back(t);
  return t;
}

TweenPtr TweenManager::AddBound(TweenPtr t, const GameObject& obj) {
  t->object_ = &obj;
  t->target_ = &obj;
  Hook(obj.scene());
  return Add(std::move(t));
}

TweenPtr TweenManager::Value(float from, float to, float duration, std::function<void(float)> setter) {
  return Add(std::make_shared<ValueTween>(from, to, duration, std::move(setter)));
}

TweenPtr TweenManager::Position(GameObject& obj, glm::vec3 to, float duration, bool local) {
  Vec3Access a{local ? Vec3Access::Kind::LocalPosition : Vec3Access::Kind::WorldPosition, &obj};
  return AddBound(std::make_shared<Vec3Tween>(a, to, duration), obj);
}

TweenPtr TweenManager::BodyPosition(Rigidbody& body, glm::vec3 to, float duration) {
  Vec3Access a{Vec3Access::Kind::Body, &body.gameObject(), &body};
  auto t = AddBound(std::make_shared<Vec3Tween>(a, to, duration), body.gameObject());
  t->SetTarget(&body);
  return t;
}

TweenPtr TweenManager::Scale(GameObject& obj, glm::vec3 to, float duration) {
  Vec3Access a{Vec3Access::Kind::Scale, &obj};
  return AddBound(std::make_shared<Vec3Tween>(a, to, duration), obj);
}

TweenPtr TweenManager::Path(GameObject& obj, std::vector<glm::vec3> waypoints, float duration) {
  Vec3Access a{Vec3Access::Kind::WorldPosition, &obj};
  return AddBound(std::make_shared<PathTween>(a, std::move(waypoints), duration), obj);
}

TweenPtr TweenManager::BodyPath(Rigidbody& body, std::vector<glm::vec3> waypoints, float duration) {
  Vec3Access a{Vec3Access::Kind::Body, &body.gameObject(), &body};
  auto t = AddBound(std::make_shared<PathTween>(a, std::move(waypoints), duration), body.gameObject());
  t->SetTarget(&body);
  return t;
}

void TweenManager::Update(float dt, float unscaledDt) {
  assert(!updating_ && "TweenManager::Update re-entered");
  updating_ = true;
  // Indexing, not iterators: actions may append to added_ but never to tweens_ while we run.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.finished_) continue;
    // An action that throws ends its own tween only (guard.h).
    if (!RunGuarded("a tween action", [&] { t.Advance(t.unscaled_ ? unscaledDt : dt); })) t.finished_ = true;
  }
  updating_ = false;
  std::erase_if(tweens_, [](const TweenPtr& t) {
    if (!t->finished_) return false;
    // A closure holding its own handle would otherwise never be freed.
    t->onUpdate_ = nullptr;
    t->onComplete_ = nullptr;
    return true;
  });
  for (auto& t : added_)
    if (!t->finished_) tweens_.push_back(std::move(t));
  added_.clear();
}

void TweenManager::KillTarget(const void* target, bool complete) {
  if (!target) return;
  // Completions may add tweens (to added_ while updating, else to tweens_), so index and re-check
  // the size every step.
  auto kill = [&](std::vector<TweenPtr>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      TweenPtr t = list[i];
      if (t->target_ == target) t->Kill(complete);
    }
  };
  kill(tweens_);
  kill(added_);
}

void TweenManager::KillAll() {
  for (auto& t : tweens_) t->Kill(false);
  for (auto& t : added_) t->Kill(false);
  if (!updating_) {
    tweens_.clear();
    added_.clear();
  }
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (auto& t : tweens_) n += !t->finished_;
  for (auto& t : added_) n += !t->finished_;
  return n;
}

}  // namespace plat
