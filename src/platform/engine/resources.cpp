#include "platform/engine/resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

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

std::optional<std::string> ReadFile(const std::string& fsPath) {
  std::ifstream in(fsPath, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size > 0 && in.seekg(0)) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) return bytes;
    in.clear();  // the file changed under us: read it again as a stream
  }
  in.clear();
  in.seekg(0);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<MappedFile> MappedFile::Open(const std::string& fsPath) {
  MappedFile f;
  const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        f.map_ = p;
        f.size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
    if (f.map_) return f;
  }
  auto bytes = ReadFile(fsPath);
  if (!bytes) return std::nullopt;
  f.copy_ = std::move(*bytes);
  return f;
}

MappedFile::MappedFile(MappedFile&& o) noexcept
    : map_(std::exchange(o.map_, nullptr)), size_(std::exchange(o.size_, 0)), copy_(std::move(o.copy_)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  std::swap(map_, o.map_);
  std::swap(size_, o.size_);
  std::swap(copy_, o.copy_);
  return *this;
}

MappedFile::~MappedFile() {
  if (map_) ::munmap(map_, size_);
}

std::optional<std::string> ReadResource(std::string_view path, std::string_view extension) {
  auto p = ResolveResource(path, extension);
  if (!p) return std::nullopt;
  return ReadFile(*p);
}

}  // namespace plat
