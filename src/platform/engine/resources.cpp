#include "platform/engine/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/fatal.h"

namespace plat {

namespace fs = std::filesystem;

namespace {
std::string& Dir() {
  static std::string dir = [] {
    if (const char* env = std::getenv("SNARLIX_ASSETS"); env && *env) return std::string(env);
    return std::string(SNARLIX_SOURCE_DIR) + "/assets";
  }();
  return dir;
}

bool SafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

void SetAssetsDir(std::string dir) { Dir() = std::move(dir); }
const std::string& AssetsDir() { return Dir(); }

std::optional<std::string> ResolveResource(std::string_view path, std::string_view extension) {
  if (!SafeRelative(path)) return std::nullopt;
  fs::path base = fs::path(Dir()) / fs::path(path);
  std::error_code ec;
  if (!extension.empty()) {
    fs::path withExt = base;
    withExt += std::string(extension);
    if (fs::is_regular_file(withExt, ec)) return withExt.string();
  }
  if (fs::is_regular_file(base, ec)) return base.string();
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& fsPath, std::string* whyNot) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (whyNot) *whyNot = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  if (fs::is_directory(fsPath, ec)) return fail("is a folder, not a file");
  std::ifstream in(fsPath, std::ios::binary);
  if (!in) return fail("cannot be read");
  // Read in pieces rather than trusting a size: pipes and devices have none.
  std::string out;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<std::size_t>(in.gcount()));
    if (out.size() > kMaxReadFileBytes)
      return fail("is larger than " + std::to_string(kMaxReadFileBytes >> 20) + " MiB, more than any data file may be");
  }
  if (in.bad()) return fail("cannot be read");
  return out;
}

std::string ReadDataFile(const std::string& fsPath) {
  std::string why;
  auto bytes = ReadFile(fsPath, &why);
  if (!bytes) throw DataError(fsPath + ": " + why);
  return std::move(*bytes);
}

std::optional<std::string> ReadResource(std::string_view path, std::string_view extension) {
  auto p = ResolveResource(path, extension);
  if (!p) return std::nullopt;
  return ReadFile(*p);
}

}  // namespace plat
