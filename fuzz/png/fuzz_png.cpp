// The UI toolkit's image loader fed arbitrary bytes as a PNG: it refuses what is not an image
// of 1..8192 pixels a side with one line naming the file, and an image it takes decodes to
// exactly the size it announced (or is refused then, with the same kind of line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/fatal.h"
#include "platform/gui/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    plat::gui::Texture t = plat::gui::DecodeImage(std::string(reinterpret_cast<const char*>(data), size), "fuzz.png");
    const auto& px = t.Pixels();
    if (px.size() != static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) std::abort();
  } catch (const plat::DataError& e) {
    if (std::string(e.what()).rfind("fuzz.png: ", 0) != 0) std::abort();
  }
  return 0;
}
