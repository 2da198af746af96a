// A damaged or edited save: stored skin numbers and levels the game has no data for start the
// game with a log line and a playable board, never a stop and never an empty board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/handle_pin.h"
#include "board/pin.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "game/gang.h"
#include "rules/level_rows.h"
#include "game/my_game_manager.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"
#include "platform/rope/rope.h"
#include "platform/scene/game_object.h"
#include "platform/scene/material.h"
#include "platform/scene/renderer.h"
#include "player/my_game_info.h"
#include "tests/board/board_world.h"

namespace {

namespace fs = std::filesystem;
using boardtest::BoardWorld;

// A world whose save holds `key` = `value` before the board is set up.
struct SavedWorld : BoardWorld {
  SavedWorld(const char* key, int value, int currLevel = 1) {
    // The base world is already built here but Start has not run, so the value is in the store by
    // the time the board is set up.
    plat::PrefStore::Current().SetInt(key, value);
    Start(currLevel);
  }
};

std::string RopeLook(int skin) { return plat::Material::Load(RuntimeRope::MaterialPath(skin)).look; }

// Each stored number gets a fresh world. Case{1, 1} is the control: stored equals shown, so the
// log line must be absent, while 5, 99 and -1 must each log it exactly once and show skin 0.
TEST(BadSaveTest, ARopeSkinWithoutAMaterialShowsSkin0) {
  ASSERT_NE(RopeLook(0), RopeLook(1)) << "skins 0 and 1 must look different for this test to mean anything";
  struct Case {
    int stored;
    int shown;
  };
  for (Case c : {Case{5, 0}, Case{99, 0}, Case{-1, 0}, Case{1, 1}}) {
    // The capture has to exist before the world, because the line is logged while the constructor
    // runs Start.
    plat::ScopedLogCapture log;
    SavedWorld w("currSkin", c.stored);
    const std::string line = "MyGameManager: no rope skin " + std::to_string(c.stored) + "; showing skin 0";
    EXPECT_EQ(log.CountLines(line), c.shown == c.stored ? 0 : 1) << log.Text();
    // Goes over indexes 0 to 3 rather than currRopes, so the look is checked whether or not the
    // level uses that rope.
    for (int k = 0; k < 4; ++k) {
      RuntimeRope& r = w.Rope(k);
      EXPECT_EQ(r.gameObject().GetComponent<plat::MeshRenderer>()->GetMaterial().look, RopeLook(c.shown))
          << "stored " << c.stored << " rope " << k;
      EXPECT_EQ(w.Control().heads[static_cast<std::size_t>(k)]->GetComponentInChildren<plat::MeshRenderer>()->GetMaterial().look, RopeLook(c.shown))
          << "stored " << c.stored << " head " << k;
    }
    EXPECT_TRUE(w.Rope(0).rope->HasBlueprint()) << "the level's board is set up";
  }
}

// The real assets plus a rope skin 5 whose material file is there but unreadable.
class BrokenSkinAssets {
 public:
  // The process id keeps test processes running side by side out of each other's directory;
  // remove_all then clears what an earlier run with the same id may have left.
  BrokenSkinAssets() : dir_(fs::temp_directory_path() / ("snarlix_broken_skin_" + std::to_string(::getpid()))) {
    const fs::path real = fs::path(SNARLIX_SOURCE_DIR) / "assets";
    fs::remove_all(dir_);
    // Materials and Materials/Rope are real directories, not links, so that the broken file lands
    // in the temporary tree. Through a directory link it would be written into the real assets.
    fs::create_directories(dir_ / "Materials/Rope");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "Materials") fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "Materials"))
      if (e.path().filename() != "Rope") fs::create_symlink(e.path(), dir_ / "Materials" / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "Materials/Rope"))
      fs::create_symlink(e.path(), dir_ / "Materials/Rope" / e.path().filename());
    // The JSON stops after its first key, so the file exists but cannot be parsed. The temporary
    // stream closes at the end of the statement, so the text is on disk before a world reads it.
    // The real assets must have no Rope5.json, or this would write through its link.
    std::ofstream(dir_ / "Materials/Rope/Rope5.json") << "{ \"look\": ";
  }
  // Removes the links and not what they point to. The error_code overload keeps a failed removal
  // from throwing out of the destructor.
  ~BrokenSkinAssets() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// Counterpart of the missing material above: skin 5 without a file falls back to skin 0, but with
// an unreadable file Start must throw a DataError that names it. The assets are declared before
// the world, so the directory outlasts it.
TEST(BadSaveTest, ARopeMaterialThatExistsButIsBrokenIsStillBadData) {
  BrokenSkinAssets assets;
  BoardWorld w(assets.Dir());
  plat::PrefStore::Current().SetInt("currSkin", 5);
  try {
    w.Start();
    ADD_FAILURE() << "a broken material file must stop the game";
  } catch (const plat::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Materials/Rope/Rope5.json"), std::string::npos) << e.what();
  }
}

// The list has six parts, indexes 0 to 5, so 6 is the first number past its end and -1 the first
// before it. The line is expected once for the whole board, although each rope end has its own
// HandlePin.
TEST(BadSaveTest, APinSkinOutsideTheListShowsTheBaseAlone) {
  for (int stored : {6, -1}) {
    plat::ScopedLogCapture log;
    SavedWorld w("currPin", stored);
    EXPECT_EQ(log.CountLines("RopeHandleControl: no pin skin " + std::to_string(stored) + "; showing skin 0"), 1)
        << log.Text();
    for (plat::GameObject* end : w.Control().ends) {
      auto* pin = end->GetComponent<HandlePin>();
      ASSERT_EQ(pin->pins.size(), 6u);
      EXPECT_EQ(pin->CurrentPin(), 0);
      for (std::size_t i = 0; i < pin->pins.size(); ++i)
        EXPECT_EQ(pin->pins[i]->gameObject().ActiveSelf(), i == 0) << "stored " << stored << " part " << i;
    }
  }
}

// Unlike rope and pin skins, a bad bar skin has no fallback to 0: no bar is active at all, and the
// ropes are still set up.
TEST(BadSaveTest, ABarSkinOutsideTheListHidesEveryBar) {
  plat::ScopedLogCapture log;
  SavedWorld w("currGang", 42);
  EXPECT_EQ(log.CountLines("Gang: no bar skin 42"), 1) << log.Text();
  auto* g = w.scene.Find("Gang")->GetComponent<Gang>();
  EXPECT_TRUE(std::none_of(g->gangs.begin(), g->gangs.end(), [](auto* o) { return o->ActiveSelf(); }));
  EXPECT_TRUE(w.Rope(0).rope->HasBlueprint());
}

TEST(BadSaveTest, AStoredLevelWithoutARowLoadsLevel1) {
  for (int stored : {0, -3}) {
    plat::ScopedLogCapture log;
    BoardWorld w;
    w.Start(stored);
    MyGameManager& gm = MyGameManager::Instance();
    EXPECT_EQ(log.CountLines("MyGameManager: no level row " + std::to_string(stored) + "; loading level 1"), 1)
        << log.Text();
    ASSERT_TRUE(gm.levelConfig);
    EXPECT_EQ(gm.levelConfig->level(), 1);
    EXPECT_EQ(MyGameInfo::Instance().currLevel(), 1) << "the fallback is stored, so a restart keeps it";
    // One entry per rope of the fallback row, so an empty board cannot pass the loop below
    // unnoticed.
    EXPECT_EQ(gm.currRopes.size(), static_cast<std::size_t>(gm.levelConfig->ropeNumber()));
    for (int k : gm.currRopes) EXPECT_TRUE(w.Rope(k).rope->HasBlueprint()) << "stored " << stored << " rope " << k;
  }
}

TEST(BadSaveTest, AChallengeWithoutARowLeavesTheBoardAsItIs) {
  BoardWorld w;
  w.Start(1);
  MyGameManager& gm = MyGameManager::Instance();
  gm.LoadChallengeLevel(3);
  // Copies taken while challenge 3 is loaded, to compare with after the failed load. The log
  // capture starts later still, so it holds only what the load of 99 writes.
  auto row = gm.challengeLevelConfig;
  auto ropes = gm.currRopes;
  plat::ScopedLogCapture log;
  gm.LoadChallengeLevel(99);
  EXPECT_EQ(log.CountLines("MyGameManager: no challenge row 99; board unchanged"), 1) << log.Text();
  EXPECT_EQ(gm.challengeLevelConfig, row) << "a restart still rebuilds the challenge being played";
  EXPECT_EQ(gm.curChallengeLevel, 3);
  EXPECT_TRUE(gm.isChallengeLevel);
  EXPECT_EQ(gm.currRopes, ropes);
  for (int k : gm.currRopes) EXPECT_TRUE(w.Rope(k).rope->HasBlueprint());
}

}  // namespace
