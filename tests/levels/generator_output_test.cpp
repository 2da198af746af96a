// The committed level content is the generator's output, byte for byte: the generator is run
// again, with the same physics check it was made with (every board's solution played through the
// game), into a scratch folder, and every file it owns is compared.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "platform/engine/resources.h"
#include "tools/fairness/solution_check.h"
#include "tools/levelgen/asset_writer.h"
#include "tools/levelgen/level_design.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(SNARLIX_SOURCE_DIR) / "assets";
constexpr const char* kRegenerate = "regenerate with: cmake --build <build dir> --target levelgen_assets";

std::string Read(const fs::path& path) {
  auto text = plat::ReadFile(path.string());
  return text ? *text : std::string();
}

// Every file the generator owns under an assets folder, by relative path.
std::map<std::string, std::string> GeneratedTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const char* sheet : {"Config/LevelsConfig.json", "Config/ChallengeLevelsConfig.json", "Config/Solutions.json"})
    if (fs::exists(root / sheet)) files[sheet] = Read(root / sheet);
  if (fs::is_directory(root / "Blueprints"))
    for (const auto& e : fs::recursive_directory_iterator(root / "Blueprints"))
      if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = Read(e.path());
  return files;
}

TEST(LevelAssets, CommittedFilesAreTheGeneratorOutput) {
  const fs::path temp = fs::temp_directory_path() /
                        ("snarlix_levelgen_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fairness::SolutionCheck physics;
  const levelgen::BoardCheck check = [&](const levelgen::Board& b, const std::vector<BoardMove>& s) {
    return physics.PlaysThrough(b, s);
  };
  levelgen::WriteAssets(levelgen::RenderAssets(levelgen::Generate(levelgen::kDefaultSeed, check)), temp);
  const auto fresh = GeneratedTree(temp);
  const auto committed = GeneratedTree(kAssets);
  fs::remove_all(temp);

  for (const auto& [path, text] : fresh) {
    auto it = committed.find(path);
    if (it == committed.end()) {
      ADD_FAILURE() << path << " is missing; " << kRegenerate;
    } else {
      EXPECT_TRUE(it->second == text) << path << " differs from the generator output; " << kRegenerate;
    }
  }
  for (const auto& [path, text] : committed)
    EXPECT_TRUE(fresh.contains(path)) << path << " is not generated (stale or hand-made); " << kRegenerate;
}

}  // namespace
