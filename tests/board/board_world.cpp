/*
 * Builds temporary assets folders from described boards and plays the board scene on them in a
 * headless runtime, frame by frame. A BoardSetup becomes one rest-shape key per rope; the keys
 * give the numbers that go into a table row and the shape files behind those numbers. A world is
 * used in two steps: the constructor prepares the runtime and the component types, then Start
 * loads the scene, creates the script driver and sets the level up, so the driver, controller and
 * ropes exist only after Start. The game's singletons and the assets folder setting outlive a
 * world, so its destructor resets or restores them.
 */
#include "tests/board/board_world.h"

#include <atomic>
#include <set>
#include <stdexcept>
#include <unistd.h>

#include "board/register_board_components.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/my_game_manager.h"
#include "game/register_game.h"
#include "platform/audio/audio.h"
#include "platform/engine/resources.h"
#include "platform/pool/effect_pool.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "player/android_helper.h"
#include "player/my_game_info.h"
#include "tests/support/game_services.h"
#include "tools/levelgen/rest_shape.h"
#include "ui/register_ui.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace boardtest {

fs::path FreshTempDir(const char* what) {
  static std::atomic<int> counter{0};
  // The process id keeps test processes running side by side apart, and the counter keeps calls
  // within one process apart.
  fs::path p = fs::temp_directory_path() /
               (std::string("snarlix_") + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Process ids get reused, so a folder of this name may be left from an earlier run; its files
  // must not leak into this one.
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

namespace {

// Creates the parent folders too, so a caller can write Config/LevelsConfig.json straight into an
// empty folder. An existing file is overwritten.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path.string());
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// A rope past the end of layers lies in the layer of its own index: with layers {2}, rope 0 is in
// layer 2 and rope 1 in layer 1.
int Layer(const BoardSetup& b, std::size_t k) { return k < b.layers.size() ? b.layers[k] : static_cast<int>(k); }

// One key per entry of points, in rope order. Points {3, 2} without partners give rope 0 on point
// 3 in layer 0 and rope 1 on point 2 in layer 1, both with a rope count of 2.
std::vector<levelgen::RestShapeKey> ShapeKeys(const BoardSetup& b) {
  std::vector<levelgen::RestShapeKey> out;
  for (std::size_t k = 0; k < b.points.size(); ++k) {
    levelgen::RestShapeKey key;
    key.type = b.type == 1 ? 1 : 0;
    key.rope = static_cast<int>(k);
    key.ropeCount = static_cast<int>(b.points.size());
    key.point = b.points[k];
    key.layer = Layer(b, k);
    // A missing or negative partner leaves the key's partner fields and winding at their defaults,
    // so the board's winding has no effect on an unpaired rope.
    if (k < b.partners.size() && b.partners[k] >= 0) {
      const auto partner = static_cast<std::size_t>(b.partners[k]);
      key.partner = b.partners[k];
      // The checked access throws for a partner that is not on the board; Layer alone would accept
      // it and return its index.
      key.partnerPoint = b.points.at(partner);
      key.partnerLayer = Layer(b, partner);
      key.winding = b.winding;
    }
    out.push_back(key);
  }
  return out;
}

// The rest-shape numbers of a board, writing each shape's file on the way. The table rows repeat
// a few boards: each shape is built once (its settling is most of a test's start).
std::vector<int> Shapes(const BoardSetup& b, const fs::path& dir, std::set<std::string>& written) {
  std::vector<int> out;
  for (const levelgen::RestShapeKey& key : ShapeKeys(b)) {
    const std::string path = key.ResourcePath() + ".json";
    if (written.insert(path).second)
      WriteText(dir / path, levelgen::RestShapeJson(levelgen::BuildRestShape(key)));
    out.push_back(key.Number());
  }
  return out;
}

void RegisterAll() {
  RegisterBoardComponents();
  RegisterGameModule();
  RegisterUiModule();
  plat::RegisterPoolComponents();
  RegisterAndroidHelperComponent();
}

}  // namespace

plat::RuntimeDef HeadlessDef(const fs::path& dataDir, const std::string& assetsDir) {
  plat::RuntimeDef d;
  d.headless = true;
  d.dataDir = dataDir.string();
  d.assetsDir = assetsDir;
  return d;
}

// Gives the same numbers as the table rows but writes no files, so the shapes must come from a
// TestAssets built with the same setup.
std::vector<int> ShapeNumbers(const BoardSetup& b) {
  std::vector<int> out;
  for (const levelgen::RestShapeKey& key : ShapeKeys(b)) out.push_back(key.Number());
  return out;
}

TestAssets::TestAssets(const std::vector<BoardSetup>& levels, const std::vector<BoardSetup>& challenges) {
  fs::path dir = FreshTempDir("assets");
  dir_ = dir.string();
  const fs::path real = fs::path(SNARLIX_SOURCE_DIR) / "assets";
  // Linked rather than copied. Config is left out because the tables written below would otherwise
  // go through the link into the real folder.
  for (const char* sub : {"scenes", "Materials", "Prefabs", "Effects", "Sounds", "Lumo"})
    if (fs::exists(real / sub)) fs::create_directory_symlink(real / sub, dir / sub);
  // Shared by both tables, so a shape used by a level and a challenge is built once.
  std::set<std::string> written;
  json rows = json::array();
  for (int level = 1; level <= 80; ++level) {
    // The first setup fills the rows nobody described: a single setup for level 5 ends up in all
    // 80 rows. If two setups name the same level, the later one wins.
    BoardSetup b = levels.empty() ? BoardSetup{} : levels.front();
    for (const auto& l : levels)
      if (l.level == level) b = l;
    rows.push_back({{"level", level}, {"ropeNumber", b.points.size()}, {"levelConfig", Shapes(b, dir, written)},
                    {"boxProgress", 10}, {"giftProgress", 10}, {"newresult", 10}, {"type", b.type}});
  }
  WriteText(dir / "Config/LevelsConfig.json", json{{"sheet", "LevelsConfig"}, {"rows", rows}}.dump());
  json crows = json::array();
  for (int level = 1; level <= 14; ++level) {
    // Falls back to the first challenge, then the first level, then a default setup, which has no
    // ropes.
    BoardSetup b = challenges.empty() ? (levels.empty() ? BoardSetup{} : levels.front()) : challenges.front();
    for (const auto& c : challenges)
      if (c.level == level) b = c;
    // Only the limit that fits the challenge type is written, the other is zero: the default
    // setup, type 1, gives 3 steps and a time of 0.
    crows.push_back({{"level", level}, {"ropeNumber", b.points.size()}, {"levelConfig", Shapes(b, dir, written)},
                     {"newresult", 100}, {"challengeType", b.challengeType},
                     {"time", b.challengeType == 0 ? b.time : 0.0f}, {"steps", b.challengeType == 1 ? b.steps : 0},
                     {"type", b.type}, {"cost", 10}});
  }
  WriteText(dir / "Config/ChallengeLevelsConfig.json", json{{"sheet", "ChallengeLevelsConfig"}, {"rows", crows}}.dump());
}

TestAssets::~TestAssets() {
  std::error_code ec;
  // Removes the links themselves, not the real folders they point to. The error code keeps a
  // failed removal from throwing out of the destructor.
  fs::remove_all(dir_, ec);
}

// Members are initialised in the order the header declares them: the data folder exists and the
// previous assets folder is noted before the runtime is built with its own.
BoardWorld::BoardWorld(const std::string& assetsDir)
    : dataDir(FreshTempDir("data")),
      previousAssets_(plat::AssetsDir()),
      runtime(HeadlessDef(dataDir, assetsDir)),
      engine(runtime.engine()),
      input(runtime.input()),
      scene(runtime.scene()),
      tweens(runtime.tweens()),
      host(runtime.host()) {
  // The host calls (ads, analytics, vibration) go out only on Android; the tests watch them.
  engine.SetPlatform(plat::PlatformId::Android);
  // Must come before a scene is loaded, since the loader finds components by their type names.
  RegisterAll();
  testsupport::ResetGameServices();
}

BoardWorld::~BoardWorld() {
  // The driver's hooks hold a pointer to this world, so it goes first; the tweens are stopped
  // while the objects they move still exist.
  driver_.reset();
  tweens.KillAll();
  // The services point into this runtime's scene and UI root; the next world builds fresh ones.
  testsupport::ResetGameServices();
  plat::SetAssetsDir(previousAssets_);
  std::error_code ec;
  fs::remove_all(dataDir, ec);
}

void BoardWorld::Start(int currLevel) {
  MyGameInfo& info = MyGameInfo::Instance();
  info.OnInit();
  info.SetCurrLevel(currLevel);
  // The start-up component needs the window framework; these tests do its board part themselves
  // (below), so its object is left out.
  auto text = plat::ReadResource("scenes/board", ".json");
  if (!text) throw std::runtime_error("scenes/board.json not found under " + plat::AssetsDir());
  json j = json::parse(*text);
  auto& objects = j["objects"];
  // erase returns the next element, so the iterator moves on only when nothing was removed.
  for (auto it = objects.begin(); it != objects.end();)
    it = (*it)["name"] == "MainGame" ? objects.erase(it) : it + 1;
  plat::LoadSceneText(scene, j.dump(), "scenes/board.json");
  snarlix_app::DriverHooks hooks;
  // Going through Frame makes the driver's waits use the test's frameTime as well.
  hooks.frame = [this] { Frame(); };
  hooks.sink = [this](const std::string& line) { events.push_back(json::parse(line)); };
  driver_ = std::make_unique<snarlix_app::ScriptDriver>(hooks);
  // The scene runs one frame before the manager sets the level up on it.
  Frame();
  MyGameManager::Instance().OnInit();
  // A static flag, so a value set by an earlier test would carry over.
  MyGameInfo::isVedioing = false;
}

void BoardWorld::Frame() { runtime.Frame(frameTime); }

void BoardWorld::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

RopeHandleControl& BoardWorld::Control() const { return *scene.Find("Floor")->GetComponent<RopeHandleControl>(); }

// Ids count from 0 and object names from 1: id 0 is UluSolver/Rope1.
RuntimeRope& BoardWorld::Rope(int id) const {
  return *scene.Find("UluSolver/Rope" + std::to_string(id + 1))->GetComponent<RuntimeRope>();
}

// Ropes 0 and 2 give 1 + 4 = 5.
unsigned BoardWorld::RopesOnBoard() const {
  unsigned m = 0;
  for (int id : MyGameManager::Instance().currRopes) m |= 1u << id;
  return m;
}

// Keeps the order of the events, so tests can compare whole sequences; lines without an event
// field are skipped.
std::vector<std::string> BoardWorld::Names() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.contains("event")) out.push_back(e["event"].get<std::string>());
  return out;
}

int BoardWorld::Count(const std::string& name) const {
  int n = 0;
  for (const auto& s : Names()) n += s == name;
  return n;
}

}  // namespace boardtest
