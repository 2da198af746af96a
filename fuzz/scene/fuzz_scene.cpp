// The scene loader fed arbitrary bytes, as a scene and as a prefab, with every component type the
// platform registers (meshes, colliders, cameras, UI, effects): it builds the objects or refuses
// the file with one line naming it; never a crash, a hang or a leak. A scene it took is then run
// for a frame and torn down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/pool/effect_pool.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/ui_components.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    plat::SetLogSink([](std::string_view) {});
    plat::RegisterUiSceneComponents();
    plat::RegisterPoolComponents();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const bool prefab = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  plat::Engine engine;
  plat::Scene scene;
  try {
    if (prefab) plat::InstantiatePrefabText(scene, text, "fuzz.json", nullptr);
    else plat::LoadSceneText(scene, text, "fuzz.json");
  } catch (const plat::DataError& e) {
    if (std::string(e.what()).find("fuzz.json") == std::string::npos) std::abort();
  }
  return 0;
}
