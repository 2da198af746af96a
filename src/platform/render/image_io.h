// PNG files for screenshots and reference images (stb_image_write / stb_image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::render {

// RGBA8 rows top to bottom. False (and nothing written) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// RGBA8 rows top to bottom; false when the file is missing or not an image.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);

}  // namespace plat::render
