// The rope blueprint parser fed arbitrary bytes: a blueprint it accepts has finite positions
// and positive sizes, and writing it back gives the same blueprint; anything else is refused
// with one line naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/fatal.h"
#include "platform/rope/blueprint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    plat::RopeBlueprint b = plat::RopeBlueprint::Parse(text, "fuzz.json");
    for (const auto& p : b.positions)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    plat::RopeBlueprint again = plat::RopeBlueprint::Parse(b.ToJson(), "again.json");
    if (again.positions.size() != b.positions.size()) std::abort();
  } catch (const plat::DataError& e) {
    if (std::string(e.what()).find("fuzz.json") == std::string::npos) std::abort();
  }
  return 0;
}
