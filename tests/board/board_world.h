// The board as the tests play it: the real scene file, the real components, the real input path
// and the runtime's frame loop, with progress in a fresh data folder. Optionally on a temporary
// assets folder whose level tables hold boards a test describes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script_driver.h"
#include "platform/engine/engine.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

class RopeHandleControl;
class RuntimeRope;

namespace boardtest {

// How one row of the test level tables sets its board up: rope k's end starts on points[k]; ropes
// that cross must lie in different depth layers (layers[k], default k) so that they bow apart.
struct BoardSetup {
  int level = 1;
  int type = 0;
  std::vector<int> points;
  std::vector<int> layers;
  // Ropes that start wound round each other: partners[k] is rope k's partner (-1 or missing: none;
  // a partner lies one layer above or below), every pair turned with the same twist (+2 or -2).
  std::vector<int> partners;
  int winding = -2;
  int challengeType = 1;  // challenges only
  int steps = 3;
  float time = 30.0f;
};

// A new empty folder under the system's temporary folder, its name unique to this process.
std::filesystem::path FreshTempDir(const char* what);

// The runtime of a headless test world on its own data folder and assets folder (empty: the real one).
plat::RuntimeDef HeadlessDef(const std::filesystem::path& dataDir, const std::string& assetsDir);

// The rest-shape numbers of a board's ropes, as a level row lists them.
std::vector<int> ShapeNumbers(const BoardSetup& b);

// A temporary assets folder: the real scene, materials, prefabs, effects and sounds, plus level
// tables and rest shapes for the given boards. Every table row not given repeats the first board.
class TestAssets {
 public:
  TestAssets(const std::vector<BoardSetup>& levels, const std::vector<BoardSetup>& challenges = {});
  ~TestAssets();
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

class BoardWorld {
 public:
  // Empty assetsDir: the real assets folder.
  explicit BoardWorld(const std::string& assetsDir = "");
  ~BoardWorld();

  // Stores the player's level, loads the scene, runs the first frame and sets the board up the
  // way start-up does.
  void Start(int currLevel = 1);
  void Frame();
  void Frames(int n);
  // Real time per frame (1/60 s unless a test plays a slower or faster machine).
  float frameTime = 1.0f / 60.0f;

  snarlix_app::ScriptDriver& Driver() { return *driver_; }
  RopeHandleControl& Control() const;
  RuntimeRope& Rope(int id) const;
  // The ropes the level manager has on the board now, a mask by rope id.
  unsigned RopesOnBoard() const;

  // The driver's event lines so far, and just their names.
  std::vector<nlohmann::json> events;
  std::vector<std::string> Names() const;
  int Count(const std::string& name) const;
  void ClearEvents() { events.clear(); }

  std::filesystem::path dataDir;
 private:
  std::string previousAssets_;

 public:
  plat::Runtime runtime;
  plat::Engine& engine;
  plat::Input& input;
  plat::Scene& scene;
  plat::TweenManager& tweens;
  plat::HostBridge& host;

 private:
  std::unique_ptr<snarlix_app::ScriptDriver> driver_;
};

}  // namespace boardtest
