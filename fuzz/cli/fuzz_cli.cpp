// The command line fed arbitrary arguments (the input split at NUL bytes): it either runs the
// game with options inside their documented ranges, or ends with 0 (--help, --version) or 64
// after its message; it never throws, crashes or leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::ostringstream sink;
  static bool quiet = [] {
    // CLI11 prints help and errors to the standard streams; thousands a second would swamp the log.
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    return true;
  }();
  (void)quiet;
  sink.str("");
  std::vector<std::string> args{"snarlix"};
  std::string cur;
  for (std::size_t i = 0; i < size && args.size() < 24; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  if (!cur.empty() && args.size() < 24) args.push_back(cur);
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  snarlix_app::Options o;
  auto code = snarlix_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
  if (code) {
    if (*code != 0 && *code != snarlix_app::kUsageError) std::abort();
    return 0;
  }
  if (o.frames < 0 || o.autoplay < 0 || o.renderScale < 0.25f || o.renderScale > 1.0f) std::abort();
  if (o.quality != "auto" && o.quality != "low" && o.quality != "high") std::abort();
  if (o.host != "sim" && o.host != "ios" && o.host.rfind("pipe:", 0) != 0) std::abort();
  if ((!o.script.empty() || o.autoplay > 0) && !o.headless) std::abort();
  return 0;
}
