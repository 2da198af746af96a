// The script parser fed arbitrary bytes: it accepts a script or refuses it with one line that
// names the origin and the line; never a crash, a hang or a leak. Accepted commands keep the
// ranges the driver relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const auto& c : snarlix_app::ParseScript(text, "fuzz.script")) {
      if (c.line < 1) std::abort();
      if (c.point < 0 || c.point >= snarlix_app::kScriptPointCount) std::abort();
      if (c.toPoint < 0 || c.toPoint >= snarlix_app::kScriptPointCount) std::abort();
      if (c.frameCount < 0 || c.seconds < 0) std::abort();
    }
  } catch (const snarlix_app::ScriptError& e) {
    if (std::string(e.what()).rfind("fuzz.script:", 0) != 0) std::abort();
  }
  return 0;
}
