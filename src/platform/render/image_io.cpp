/*
 * Writes and reads 8-bit RGBA PNG files through the stb single-header libraries, whose
 * implementations are compiled into this source file with internal linkage.
 */
#include "platform/render/image_io.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace plat::render {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The casts come before the multiplication, so a large image cannot overflow int. A 2 x 2 image
  // needs 16 bytes, and a longer buffer is accepted.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!data) return false;
  rgba.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace plat::render
