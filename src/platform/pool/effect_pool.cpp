#include "platform/pool/effect_pool.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"

namespace plat {

EffectPool* EffectPool::Find(const std::string& poolName) {
  if (!Scene::HasCurrent()) return nullptr;
  Scene& scene = Scene::Current();
  if (auto* obj = scene.Find(poolName))
    if (auto* pool = obj->GetComponent<EffectPool>()) return pool;
  for (auto* pool : scene.FindObjectsOfType<EffectPool>(true))
    if (pool->poolName == poolName) return pool;
  return nullptr;
}

GameObject& EffectPool::Spawn(const std::string& effectName, const glm::vec3& position, const glm::vec3& eulerDegrees) {
  if (!destroyedHook_.Connected()) {
    // Somebody else (a UI holder showing the effect) may destroy an effect we lent out; the
    // lists must not keep its pointer.
    destroyedHook_ = scene().OnObjectDestroyed.Connect(this, &EffectPool::OnObjectDestroyed);
  }
  GameObject* obj = nullptr;
  auto& freeList = free_[effectName];
  if (!freeList.empty()) {
    obj = freeList.back();
    freeList.pop_back();
  } else {
    obj = &InstantiatePrefab(scene(), "Effects/" + effectName, &gameObject());
    names_[obj] = effectName;
    ++created_[effectName];
  }
  obj->transform().SetPosition(position);
  obj->transform().SetEulerAngles(eulerDegrees);
  // A reused effect was inactive: activation restarts its bursts. A new one was enabled at the
  // origin a moment ago, which is fine, as nothing is emitted before its first Update.
  obj->SetActive(true);
  return *obj;
}

void EffectPool::Despawn(GameObject& effect, float delay) {
  if (!names_.count(&effect)) {
    Log("EffectPool " + poolName + ": despawn of \"" + effect.Name() + "\", which this pool did not spawn; ignored");
    return;
  }
  if (auto it = pending_.find(&effect); it != pending_.end()) {
    it->second->Kill();  // the later request decides when it goes
    pending_.erase(it);
  }
  if (delay <= 0) {
    Return(effect);
    return;
  }
  GameObject* obj = &effect;
  auto timer = Tweens().Value(0, 1, delay, nullptr);
  timer->SetEase(Ease::Linear)->SetTarget(this)->OnComplete([this, obj] {
    pending_.erase(obj);
    Return(*obj);
  });
  pending_[obj] = timer;
}

void EffectPool::Return(GameObject& effect) {
  effect.SetActive(false);
  if (effect.Parent() != &gameObject()) effect.SetParent(&gameObject(), false);
  auto& list = free_[names_[&effect]];
  if (std::find(list.begin(), list.end(), &effect) == list.end()) list.push_back(&effect);
}

std::size_t EffectPool::CreatedCount(const std::string& effectName) const {
  auto it = created_.find(effectName);
  return it == created_.end() ? 0 : it->second;
}

std::size_t EffectPool::FreeCount(const std::string& effectName) const {
  auto it = free_.find(effectName);
  return it == free_.end() ? 0 : it->second.size();
}

void EffectPool::OnObjectDestroyed(GameObject* obj) {
  auto named = names_.find(obj);
  if (named == names_.end()) return;
  std::erase(free_[named->second], obj);
  if (auto it = pending_.find(obj); it != pending_.end()) {
    it->second->Kill();
    pending_.erase(it);
  }
  names_.erase(named);
}

void EffectPool::OnDestroy() {
  for (auto& [obj, timer] : pending_) timer->Kill();
  pending_.clear();
  destroyedHook_.Disconnect();
}

}  // namespace plat
