// Turns generated content into the files the game loads: the two level sheets, the solutions for
// the autoplay and the tests, and every rest shape the sheets name.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/levelgen/level_design.h"

namespace levelgen {

// Path below the assets folder -> file text.
using AssetFiles = std::map<std::string, std::string>;

AssetFiles RenderAssets(const Content& content);

// Writes the files under assetsDir and removes rest shapes the sheets no longer name (only
// *.json files inside Blueprints/{Short,Long}/Rope1..4 are ever removed).
void WriteAssets(const AssetFiles& files, const std::filesystem::path& assetsDir);

}  // namespace levelgen
