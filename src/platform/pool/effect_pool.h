// The effect pool: named particle effects spawned at a position and rotation and returned to the
// pool after a delay. Effects are prefabs under assets/Effects/<name>.json; a despawned effect is
// deactivated and reused by the next spawn of the same name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/event.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

namespace plat {

class GameObject;

class EffectPool : public Component {
 public:
  std::string poolName = "Effects";

  // Finds the pool component on the scene object with this name ("Effects"); nullptr if none.
  static EffectPool* Find(const std::string& poolName);

  // eulerDegrees as for Transform. Returns the effect's object (active, restarted).
  GameObject& Spawn(const std::string& effectName, const glm::vec3& position, const glm::vec3& eulerDegrees = glm::vec3(0));
  // Deactivates the object after `delay` seconds (scaled time) and keeps it for reuse.
  void Despawn(GameObject& effect, float delay);

  std::size_t CreatedCount(const std::string& effectName) const;
  std::size_t FreeCount(const std::string& effectName) const;

  void OnDestroy() override;

 private:
  void Return(GameObject& effect);
  void OnObjectDestroyed(GameObject* obj);

  std::map<std::string, std::vector<GameObject*>> free_;
  std::map<std::string, std::size_t> created_;
  std::map<GameObject*, std::string> names_;   // every effect this pool made, alive
  std::map<GameObject*, TweenPtr> pending_;    // despawn timers still running
  Connection destroyedHook_;  // made at the first spawn
};

// Registers "EffectPool" and "ParticleBurst" with the scene loader; the runtime calls it once.
void RegisterPoolComponents();

}  // namespace plat
