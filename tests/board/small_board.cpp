#include "tests/board/small_board.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "board/register_board_components.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/pool/effect_pool.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "rules/board_layout.h"
#include "tests/support/game_services.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace boardtest {

namespace {

// The board scene without the game's objects and components: the bar keeps its object (the
// handle controller names it) but not its component, the camera loses its close-ups.
std::string BoardPartOfTheScene() {
  auto text = plat::ReadResource("scenes/board", ".json");
  if (!text) throw std::runtime_error("scenes/board.json not found under " + plat::AssetsDir());
  json j = json::parse(*text);
  json kept = json::array();
  for (json& o : j["objects"]) {
    const std::string name = o["name"];
    if (name == "Gang") {
      kept.push_back({{"name", "Gang"}});
    } else if (name == "Main Camera") {
      json& comps = o["components"];
      for (auto it = comps.begin(); it != comps.end();) it = (*it)["type"] == "CameraManager" ? comps.erase(it) : it + 1;
      kept.push_back(o);
    } else if (name == "Floor" || name == "UluSolver" || name == "Effects") {
      kept.push_back(o);
    }
  }
  j["objects"] = kept;
  return j.dump();
}

}  // namespace

SmallBoard::SmallBoard(const BoardSetup& setup)
    : assets_({setup}),
      dataDir_(FreshTempDir("data")),
      previousAssets_(plat::AssetsDir()),
      previousLinks_(TheBoardLinks()),
      runtime(HeadlessDef(dataDir_, assets_.Dir())),
      scene(runtime.scene()) {
  RegisterBoardComponents();
  plat::RegisterPoolComponents();
  testsupport::ResetGameServices();
  // The board tells whoever registered (the game, in other tests of this process) nothing here.
  TheBoardLinks() = BoardLinks{};
  TheBoardLinks().ropeRemoved = [this](int id) { removed.push_back(id); };
  {
    plat::ScopedLogCapture quiet;  // the bar without its component is named once: expected here
    plat::LoadSceneText(scene, BoardPartOfTheScene(), "scenes/board.json");
  }
  // The bar where a level load places it: its height is the ropes' ceiling (RopeSolver "ceiling").
  scene.Find("Gang")->transform().SetPosition(BoardLayout::BarPosition(setup.type));
  Frame();
  const int count = static_cast<int>(setup.points.size());
  const std::vector<int> shapes = ShapeNumbers(setup);
  RopeHandleControl& control = Control();
  control.pointsPos.clear();
  for (int k = 0; k < count; ++k) control.pointsPos.push_back(BoardLayout::HeadPosition(k, count, setup.type));
  // As a level load does it: the ropes of the board set up in order, the others put away.
  for (int k = 0; k < 4; ++k) {
    RuntimeRope& r = Rope(k);
    r.gameObject().SetActive(k < count);
    if (k < count) r.ReSetRope(shapes[static_cast<std::size_t>(k)], setup.type);
  }
}

SmallBoard::~SmallBoard() {
  runtime.tweens().KillAll();
  TheBoardLinks() = previousLinks_;
  testsupport::ResetGameServices();
  plat::SetAssetsDir(previousAssets_);
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void SmallBoard::Frame() { runtime.Frame(1.0f / 60.0f); }

void SmallBoard::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

RopeHandleControl& SmallBoard::Control() const { return *scene.Find("Floor")->GetComponent<RopeHandleControl>(); }

RuntimeRope& SmallBoard::Rope(int id) const {
  return *scene.Find("UluSolver/Rope" + std::to_string(id + 1))->GetComponent<RuntimeRope>();
}

}  // namespace boardtest
